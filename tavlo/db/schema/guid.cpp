/*
 * Draws 128 random bits, splits them into bytes and formats them as a UUID.
 */
#include "tavlo/db/schema/guid.h"

#include <QRandomGenerator>

namespace tavlo::db {

QString guidFromBytes(std::array<quint8, 16> bytes)
{
    // Only the high four bits change: 0xff becomes 0x4f, so the third group starts with 4.
    bytes[6] = quint8((bytes[6] & 0x0f) | 0x40);
    // Keeps the low six bits: 0xff becomes 0xbf.
    bytes[8] = quint8((bytes[8] & 0x3f) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(digits[bytes[size_t(i)] >> 4]);
        text += QLatin1Char(digits[bytes[size_t(i)] & 0x0f]);
    }
    return text;
}

QString newGuid()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> bytes;
    // Takes each word's low byte first: byte 5 is word 1 shifted right by 8.
    for (size_t i = 0; i < 16; ++i)
        bytes[i] = quint8(words[i / 4] >> ((i % 4) * 8));
    return guidFromBytes(bytes);
}

} // namespace tavlo::db
