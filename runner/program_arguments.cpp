/*
 * Turns one raw argument into text: UTF-8 is decoded first, then both forms share one check and
 * cut.
 */
#include "runner/program_arguments.h"

#include <QStringDecoder>

namespace tavlo::runner {

QString argumentFromUtf8(QByteArrayView bytes)
{
    // Stateless, so a sequence broken off at the end counts as an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return argumentFromUtf16(text);
}

QString argumentFromUtf16(QStringView units)
{
    const std::size_t kept = argumentUnitsKept(units.utf16(), std::size_t(units.size()));
    if (kept == invalidArgument)
        return {};
    return units.first(qsizetype(kept)).toString();
}

} // namespace tavlo::runner
