/*
 * Looks for broken surrogate pairs in UTF-16 text and encodes it only when there are none; the
 * error carries the index of the first broken unit.
 */
#include "tavlo/core/strict_utf8.h"

namespace tavlo {

BrokenTextError::BrokenTextError(qsizetype position)
    : AppError(QStringLiteral("text holds a lone surrogate at %1").arg(position))
    , _position(position)
{
}

qsizetype loneSurrogateAt(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

QByteArray strictUtf8(QStringView text)
{
    // Index 0 is a valid position, so only -1 means the text is whole.
    if (const qsizetype at = loneSurrogateAt(text); at >= 0)
        throw BrokenTextError(at);
    return text.toUtf8();
}

} // namespace tavlo
