// The scale reply parsers: text lines (protocols 0 to 3) and Aclas frames (protocol 4). They keep
// nothing and never throw for any input; every problem is a reading's code.
#include "tavlo/devices/scale_device.h"

#include "tavlo/core/format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavlo {

namespace {

// The fixed part of a frame by offset: 0x01 0x02 at 0 and 1, status at 2, sign at 3, weight at 4
// to 9, unit at 10 and 11, check byte at 12, 0x03 0x04 at 13 and 14.
constexpr qsizetype aclasShortest = 15;

bool scaleParseDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The pieces between runs of CR and LF, trimmed, the empty ones dropped: only the last is wanted.
QString scaleParseLastLine(const QString& text)
{
    qsizetype end = text.size();
    // Walks backwards, so "1.0 kg\r\n2.0 kg\r\n" first meets an empty piece after the last break,
    // then returns "2.0 kg" without looking at the first line.
    while (end > 0) {
        qsizetype start = end;
        while (start > 0 && text[start - 1] != u'\r' && text[start - 1] != u'\n')
            --start;
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty())
            return piece;
        end = start;
        // Stepping over the breaks is what moves the walk on: with `end` left just after a break,
        // the next piece would be empty again and the loop would not finish.
        while (end > 0 && (text[end - 1] == u'\r' || text[end - 1] == u'\n'))
            --end;
    }
    return {};
}

// An "M" with white space or the line's edge on both sides.
bool scaleParseLoneM(const QString& upper)
{
    for (qsizetype i = 0; i < upper.size(); ++i) {
        if (upper[i] != u'M')
            continue;
        const bool before = i == 0 || upper[i - 1].isSpace();
        const bool after = i + 1 == upper.size() || upper[i + 1].isSpace();
        if (before && after)
            return true;
    }
    return false;
}

QString scaleParseUnit(const QString& upper)
{
    if (upper.contains(QLatin1String("KG")))
        return QStringLiteral("kg");
    if (upper.contains(QLatin1String("LB")))
        return QStringLiteral("lb");
    if (upper.contains(QLatin1String("OZ")))
        return QStringLiteral("oz");
    // A lone "G" has to come last, since "KG" contains it too and a word elsewhere in the line
    // may: "GROSS 2 LB" is pounds.
    if (upper.contains(u'G'))
        return QStringLiteral("g");
    return {};
}

// The number walk: a leading "-" is taken while nothing else is; digits and points start the
// number; anything else ends it once it started and is skipped before.
QString scaleParseNumberText(const QString& line)
{
    // "- 1.250kg" gives "-1.250": the blank after the sign is skipped because no digit has come
    // yet, and the "k" ends the walk. A line without digits gives an empty text or a bare "-",
    // which the decimal conversion then refuses, as it does "1.2.3".
    QString number;
    bool started = false;
    for (const QChar c : line) {
        if (c == u'-' && number.isEmpty()) {
            number.append(c);
        } else if (scaleParseDigit(c) || c == u'.') {
            number.append(c);
            started = true;
        } else if (started) {
            break;
        }
    }
    return number;
}

// A decimal text as a finite number; a run of digits too long for a double is no number either.
std::optional<double> scaleParseDecimal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString scaleParseHexByte(uchar byte)
{
    return ScaleDevice::hex(QByteArray(1, char(byte)));
}

// Both halves of the byte must be decimal digits: 0x45 passes, 0x4A does not.
bool scaleParseBcd(uchar byte)
{
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// Bytes 10 and 11 as the unit the conversion knows, by the first letter that names one.
QString scaleParseFrameUnit(const QString& text)
{
    const QString unit = text.trimmed().toLower();
    if (unit == u"kg" || unit == u"g" || unit == u"lb" || unit == u"oz")
        return unit;
    // "k" is asked before "g", so that a damaged "kg" with only one clear letter is not taken for
    // grams when that letter is the "k".
    if (unit.contains(u'k'))
        return QStringLiteral("kg");
    if (unit.contains(u'g'))
        return QStringLiteral("g");
    if (unit.contains(u'l'))
        return QStringLiteral("lb");
    if (unit.contains(u'o'))
        return QStringLiteral("oz");
    // An unknown or empty unit goes back as it is; `converted` then applies no factor to the
    // value.
    return unit;
}

QString scaleParseLatin1(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(uchar(bytes[i]));
    return text;
}

} // namespace

double ScaleDevice::converted(double value, const QString& unit, const ScaleDeviceConfig& config)
{
    // Small units are first brought to the large one of their system, so only one factor between
    // kg and lb is needed. With `unitLb` off, 8 oz becomes 0.5 lb and then 0.22679619 kg before
    // rounding.
    QString u = unit;
    if (u == u"g") {
        value /= 1000;
        u = QStringLiteral("kg");
    } else if (u == u"oz") {
        value /= 16;
        u = QStringLiteral("lb");
    }
    if (!config.unitLb && u == u"lb")
        value *= 0.45359237;
    else if (config.unitLb && u == u"kg")
        value /= 0.45359237;
    return Fmt::roundWeight(std::clamp(config.decimals, 0, 4), value);
}

// Reads the text the caller put into `raw` and fills the same reading. `ok` is set only at the
// very end; each earlier return leaves a code instead.
void ScaleDevice::parse(ScaleRead& reading, const ScaleDeviceConfig& config)
{
    QString text = reading.raw;
    // These control bytes are not white space to Qt, so `trimmed` would keep them and an "M" next
    // to one would not count as standing alone. As blanks they do neither harm.
    for (QChar& c : text) {
        if (c == QChar(0x02) || c == QChar(0x03) || c == QChar(0x05) || c == QChar(0x06))
            c = u' ';
    }
    const QString line = scaleParseLastLine(text);
    if (line.isEmpty()) {
        reading.code = QStringLiteral("empty");
        return;
    }
    const QString upper = line.toUpper();
    const bool moving = upper.contains(QLatin1String("MOTION")) || upper.contains(QLatin1String("US"))
        || scaleParseLoneM(upper);
    // Set before the number is read, so an unreadable line still tells whether the scale was
    // moving; a "?" overrides it below.
    reading.stable = !moving;
    if (upper.contains(u'?')) {
        reading.code = QStringLiteral("scale error");
        reading.stable = false;
        return;
    }
    reading.unit = scaleParseUnit(upper);
    const std::optional<double> value = scaleParseDecimal(scaleParseNumberText(line));
    if (!value) {
        reading.code = QStringLiteral("unreadable");
        return;
    }
    // A moving weight is still a good reading here: only `stable` tells it apart, while
    // `parseAclas` gives an unstable frame a code and no `ok`.
    reading.weight = converted(*value, reading.unit, config);
    reading.ok = true;
}

// Finds frames by their four mark bytes alone; the check byte is left to `parseAclas`. With
// `consume`, everything up to the end of the last frame goes, noise before it included, and the
// bytes after it stay for the next call.
QList<QByteArray> ScaleDevice::extractAclasFrames(QByteArray& bytes, bool consume)
{
    QList<QByteArray> frames;
    const auto at = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    qsizetype pos = 0;
    qsizetype end = 0;
    while (bytes.size() - pos >= aclasShortest) {
        if (at(pos) == 0x01 && at(pos + 1) == 0x02 && at(pos + 13) == 0x03 && at(pos + 14) == 0x04) {
            qsizetype length = aclasShortest;
            // The optional second flag byte: whatever follows, unless it opens the next frame.
            if (pos + aclasShortest < bytes.size() && at(pos + aclasShortest) != 0x01)
                length = aclasShortest + 1;
            frames.append(bytes.mid(pos, length));
            pos += length;
            end = pos;
        } else {
            // One byte at a time, because a real start may follow directly after a stray 0x01.
            ++pos;
        }
    }
    if (consume && end > 0)
        bytes.remove(0, end);
    return frames;
}

void ScaleDevice::parseAclas(ScaleRead& reading, const QByteArray& frame, const ScaleDeviceConfig& config)
{
    reading.raw = hex(frame);
    const auto at = [&frame](qsizetype i) { return uchar(frame[i]); };
    // The size is tested first, as the offsets after it are only valid in a frame of at least 15
    // bytes. "bad frame" is the detail here, not the code, so the live loop passes this on as a
    // reading.
    if (frame.size() < aclasShortest || at(0) != 0x01 || at(1) != 0x02 || at(13) != 0x03 || at(14) != 0x04) {
        reading.code = QStringLiteral("unreadable");
        reading.detail = QStringLiteral("bad frame");
        return;
    }
    QStringList notes;
    uchar xorred = 0;
    uint sum = 0;
    // Both checks run over bytes 0 to 11, the two start marks included. Their outcome goes into
    // the detail only; the weight is read either way.
    for (qsizetype i = 0; i < 12; ++i) {
        xorred ^= at(i);
        sum += at(i);
    }
    const uchar check = at(12);
    if (check == xorred)
        notes.append(QStringLiteral("checksum xor ok"));
    else if (check == uchar(sum & 0xFF))
        notes.append(QStringLiteral("checksum sum ok"));
    else
        notes.append(QStringLiteral("checksum mismatch (got %1, xor %2, sum %3)")
                         .arg(scaleParseHexByte(check), scaleParseHexByte(xorred),
                             scaleParseHexByte(uchar(sum & 0xFF))));

    const QByteArray weightBytes = frame.mid(4, 6);
    const int decimals = std::clamp(config.decimals, 0, 4);
    const double scale = std::pow(10.0, decimals);
    std::optional<double> number;
    // Text must be tried before BCD, because ASCII digits are valid BCD as well: "001250" is 0x30
    // 0x30 0x31 0x32 0x35 0x30 and would read as 303031323530.
    const bool text = std::all_of(weightBytes.begin(), weightBytes.end(),
        [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.'; });
    if (text) {
        // The sign is byte 3's alone: a "-" among the weight bytes is dropped with the blanks.
        QString rest;
        for (const char c : weightBytes) {
            if (c != ' ' && c != '-')
                rest.append(QLatin1Char(c));
        }
        // A written point settles the scale, so "01.250" is 1.25 whatever `decimals` says, while
        // "001250" with 3 decimals is 1250 / 1000. Six blanks leave `number` unset, which ends as
        // "unreadable".
        if (rest.contains(u'.')) {
            number = scaleParseDecimal(rest);
            notes.append(QStringLiteral("weight text \"%1\"").arg(rest));
        } else if (!rest.isEmpty()) {
            number = rest.toLongLong() / scale;
            notes.append(
                QStringLiteral("weight text \"%1\" scaled by %2 decimals").arg(rest).arg(config.decimals));
        }
    } else if (std::all_of(
                   weightBytes.begin(), weightBytes.end(), [](char c) { return scaleParseBcd(uchar(c)); })) {
        // Two digits a byte: 00 00 00 00 12 50 gives 1250, or 1.25 with 3 decimals. Twelve digits
        // fit both qint64 and a double exactly.
        qint64 whole = 0;
        for (const char c : weightBytes)
            whole = whole * 100 + (uchar(c) >> 4) * 10 + (uchar(c) & 0x0F);
        number = double(whole) / scale;
        notes.append(QStringLiteral("weight BCD %1 scaled by %2 decimals").arg(whole).arg(config.decimals));
    } else {
        notes.append(QStringLiteral("weight bytes %1 not text, not BCD").arg(hex(weightBytes)));
    }
    const QChar status(at(2));
    const QString unitText = scaleParseLatin1(frame.mid(10, 2));
    QString flags = QStringLiteral("flag %1, unit \"%2\"").arg(QString(status), unitText);
    if (frame.size() > aclasShortest)
        flags += QStringLiteral(", flag2 ") + scaleParseHexByte(at(15));
    notes.append(flags);
    // Joined before the number is checked, so an unreadable frame keeps its explanation.
    reading.detail = notes.join(QStringLiteral(" \u00B7 "));

    if (!number) {
        reading.code = QStringLiteral("unreadable");
        return;
    }
    const double value = at(3) == '-' ? -*number : *number;
    reading.unit = scaleParseFrameUnit(unitText);
    reading.weight = converted(value, reading.unit, config);
    // "F" and "U" carry the weight and unit but no `ok`. Any status other than "S", "F" and "U"
    // gives an `ok` reading that is not stable.
    reading.stable = status == u'S';
    if (status == u'F')
        reading.code = QStringLiteral("not zeroed");
    else if (status == u'U')
        reading.code = QStringLiteral("unstable");
    else
        reading.ok = true;
}

QString ScaleDevice::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace tavlo
