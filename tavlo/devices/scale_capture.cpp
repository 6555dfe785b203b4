/*
 * Turns the raw bytes read from a scale into a text report: the time and port settings, a hex
 * dump, and the ACLAS frames found with the reading of each. `text` builds it all from its
 * arguments and keeps no state; `ScaleDevice` cuts and parses the frames. Nothing is saved here,
 * `fileName` only makes a name.
 */
#include "tavlo/devices/scale_capture.h"

#include "tavlo/devices/scale_device.h"

#include <charconv>
#include <cmath>

namespace tavlo {

namespace {

constexpr int bytesPerLine = 16;
// Two digits and a blank a byte, 48 in all. The last byte has no blank, so a full line is 47 long
// and padded by one.
constexpr int hexColumnWidth = bytesPerLine * 3;

// The offset comes first, in hex: the second line starts with "000010". A short last line is
// padded, so its characters stay in their column.
void appendHexLine(QString& out, const QByteArray& bytes, qsizetype from)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype to = std::min(bytes.size(), from + bytesPerLine);
    out += QStringLiteral("%1").arg(from, 6, 16, QLatin1Char('0'));
    out += QLatin1String("  ");
    QString hex;
    hex.reserve(hexColumnWidth);
    QString chars;
    chars.reserve(bytesPerLine);
    for (qsizetype i = from; i < to; ++i) {
        // Plain `char` may be signed; a byte from 0x80 up would then index before the table.
        const uchar b = uchar(bytes[i]);
        if (i > from)
            hex += QLatin1Char(' ');
        hex += QLatin1Char(digits[b >> 4]);
        hex += QLatin1Char(digits[b & 0xF]);
        chars += b >= 32 && b <= 126 ? QLatin1Char(char(b)) : QLatin1Char('.');
    }
    out += hex.leftJustified(hexColumnWidth, QLatin1Char(' '));
    out += QLatin1String("  ");
    out += chars;
    out += QLatin1Char('\n');
}

} // namespace

QString ScaleCapture::weightText(double weight)
{
    // Infinity and NaN have no point and would get ".0" added below.
    if (!std::isfinite(weight))
        return QString::number(weight);
    char buffer[64];
    // Gives the fewest digits that read back as the same value, without an exponent: 1.25 stays
    // "1.25", and 2 gets its ".0" below. A number too long for the buffer falls back to six
    // decimals.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, weight, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(weight, 'f');
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

QString ScaleCapture::readingText(const ScaleRead& reading)
{
    return reading.ok ? weightText(reading.weight) : reading.code;
}

QString ScaleCapture::fileName(qint64 msSinceEpoch)
{
    return QStringLiteral("scale-capture-") + QString::number(msSinceEpoch) + QStringLiteral(".txt");
}

QString ScaleCapture::text(const QByteArray& bytes, const ScaleDeviceConfig& config, const QDateTime& at)
{
    QString out;
    // About 4.4 characters of dump a byte.
    out.reserve(256 + bytes.size() * 5);
    // A QDateTime holds milliseconds: its microseconds are always zero, and so left out.
    out += QStringLiteral("Tavlo scale capture ") + at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QLatin1Char('\n');
    out += QStringLiteral("port %1 baud %2 protocol %3 decimals %4\n")
               .arg(config.port)
               .arg(config.baud)
               .arg(config.protocol)
               .arg(config.decimals);
    out += QStringLiteral("bytes ") + QString::number(bytes.size()) + QLatin1Char('\n');
    out += QLatin1Char('\n');
    out += QStringLiteral("HEX:\n");
    for (qsizetype from = 0; from < bytes.size(); from += bytesPerLine)
        appendHexLine(out, bytes, from);
    out += QLatin1Char('\n');
    out += QStringLiteral("FRAMES (ACLAS parse attempt):\n");
    // The frames are cut from a copy, so the caller's bytes stay as they are.
    QByteArray copy = bytes;
    const QList<QByteArray> frames = ScaleDevice::extractAclasFrames(copy, false);
    // The cap limits only this list; the dump above holds every byte.
    for (qsizetype i = 0; i < std::min<qsizetype>(frames.size(), maxFrames); ++i) {
        // A fresh reading for each frame, preset to not ok, so nothing carries over from the frame
        // before.
        ScaleRead reading;
        reading.ok = false;
        reading.weight = 0;
        reading.unit.clear();
        reading.stable = true;
        ScaleDevice::parseAclas(reading, frames[i], config);
        out += ScaleDevice::hex(frames[i]) + QStringLiteral("  =>  ") + readingText(reading)
            + QStringLiteral(" · ") + reading.detail + QLatin1Char('\n');
    }
    return out;
}

} // namespace tavlo
