#include "runner/program_arguments.h"

#include <QStringDecoder>

namespace tavlo::runner {

namespace {

QString cutAtLimit(QString text)
{
    if (text.size() <= argumentLimit)
        return text;
    qsizetype keep = argumentLimit;
    // Half a surrogate pair is not text; the cut goes before the whole character.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return text;
}

} // namespace

QString argumentFromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return cutAtLimit(std::move(text));
}

QString argumentFromUtf16(QStringView units)
{
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QChar c = units.at(i);
        if (c.isHighSurrogate() && i + 1 < units.size() && units.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return {};
    }
    return cutAtLimit(units.toString());
}

} // namespace tavlo::runner
