// The pole display's text rules and command sets: pure functions of their arguments.
#include "tavlo/devices/pole_display.h"

#include <QStringList>

#include <algorithm>

namespace tavlo {

namespace {

// One byte per UTF-16 code unit, its low 8 bits.
void poleAppendBytes(QByteArray& frame, QStringView text)
{
    for (const QChar c : text)
        frame.append(char(c.unicode() & 0xff));
}

// The line made exactly `cols` long (cut, or filled on the right with blanks), as bytes.
void poleAppendFit(QByteArray& frame, const QString& text, int cols)
{
    // A negative width counts as zero. `left` never returns more than the width, so the fill count
    // below cannot go negative.
    const qsizetype width = std::max(cols, 0);
    const QStringView kept = QStringView(text).left(width);
    poleAppendBytes(frame, kept);
    frame.append(width - kept.size(), ' ');
}

// `ledNumber` asks with '0' whether there is a digit at all, and with '1' whether a digit other
// than zero remains.
bool poleHasDigit(const QString& text, QChar low)
{
    return std::any_of(text.begin(), text.end(), [low](QChar c) { return c >= low && c <= u'9'; });
}

// The unsigned decimal `digits` ("123", ".", "45") rounded to `decimals` places, halves away from
// zero, worked on the digits themselves so that no binary fraction moves a half.
std::pair<QString, QString> poleRound(const QString& whole, const QString& fraction, int decimals)
{
    // Whole part and kept decimals form one digit string, so a carry crosses the point without
    // special care: "99" and "96" at one decimal become "999" with a 6 left over, which rounds up.
    QString digits = whole + fraction.left(decimals).leftJustified(decimals, u'0');
    const bool up = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
                continue;
            }
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        // The carry ran off the front, so every digit was 9 and is now 0: "999" became "000" and
        // gets its leading 1, "1000", which splits into "100" and "0".
        if (i < 0)
            digits.prepend(u'1');
    }
    QString intPart = digits.left(digits.size() - decimals);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    return { intPart, digits.right(decimals) };
}

} // namespace

QString PoleDisplay::_ascii(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character above the range: both halves go.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.unicode() >= 32 && c.unicode() <= 126)
            out.append(c);
    }
    return out;
}

QString PoleDisplay::_itemName(const QString& a, const QString& b, const QString& c)
{
    // The trim comes after the filter because a name in another script can leave only the blanks
    // between its words; such a name counts as empty and the next one is tried.
    for (const QString* text : { &a, &b, &c }) {
        const QString name = _ascii(*text).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("ITEM");
}

// A blank ends the number only once a digit was seen, so "SAR 12.50" and "12.50 SAR" both give
// "12.50". Commas stay in; `ledNumber` takes them out itself.
QString PoleDisplay::_num(const QString& amount)
{
    QString out;
    bool digitSeen = false;
    for (const QChar c : amount) {
        if (c >= u'0' && c <= u'9') {
            out.append(c);
            digitSeen = true;
        } else if (c == u',' || c == u'.' || c == u'-') {
            out.append(c);
        } else if (c.isSpace() && digitSeen) {
            break;
        }
    }
    return out;
}

// The label gets what the value leaves over: with 20 columns and "12.50" the room is 20 - 5 - 1 =
// 14, so the label is cut or filled to 14, then come one blank and the value. A value longer than
// the line keeps its right end.
QString PoleDisplay::_pair(const QString& label, const QString& value, int cols)
{
    const int width = std::max(cols, 0);
    QStringView right = QStringView(value).trimmed();
    if (right.size() > width)
        right = right.right(width);
    // A value that fills the whole line keeps every character: there is no room for the blank.
    const int room = width - int(right.size()) - (right.isEmpty() ? 0 : 1);
    // Room is -1 when the value takes the full width; the label is dropped then. One character
    // less gives room 0, a blank and the value.
    if (room < 0)
        return right.toString();
    // Built in place: a sale event makes two of these.
    const QStringView left = QStringView(label).left(room);
    QString line;
    line.reserve(width);
    line.append(left);
    line.resize(room, u' ');
    if (!right.isEmpty()) {
        line.append(u' ');
        line.append(right);
    }
    return line;
}

QString PoleDisplay::centred(const QString& text, int width)
{
    // An odd remainder falls to the right: 2 characters in 7 columns get (7 - 2) / 2 = 2 blanks in
    // front. No blanks follow the text here; the encoder fills the line.
    if (text.size() < width)
        return QString((width - int(text.size())) / 2, u' ') + text;
    return text.left(std::max(width, 0));
}

// Precision is given up in steps, each only if the digits still do not fit: trailing zeros of the
// fraction go first, then the fraction is rounded, and a whole part that is too long becomes eight
// dashes.
QString PoleDisplay::ledNumber(const QString& text)
{
    QString number = _num(text).remove(u',');
    const bool negative = number.startsWith(u'-');
    number.remove(u'-');
    if (!poleHasDigit(number, u'0'))
        return {};

    const qsizetype point = number.indexOf(u'.');
    QString whole = point < 0 ? number : number.left(point);
    // Any further points are dropped, so that `poleRound` gets digits only.
    QString fraction = point < 0 ? QString() : number.mid(point + 1).remove(u'.');
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");

    // A minus takes one of the eight positions. The point takes none, which is why `length` counts
    // digits alone.
    const int room = negative ? 7 : 8;
    const auto length = [&] { return int(whole.size() + fraction.size()); };
    if (length() > room) {
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
    }
    if (length() > room) {
        // "1234567.895" has seven whole digits, so 8 - 7 = 1 decimal is left and the result is
        // "1234567.9". A whole part longer than the room gives a negative count, taken as 0.
        const int decimals = room - int(whole.size());
        std::tie(whole, fraction) = poleRound(whole, fraction, std::max(decimals, 0));
        // Rounding can add a whole digit: "9999999.96" becomes "10000000" and "0", nine digits.
        // The fraction is all zeros after such a carry, so dropping it loses nothing.
        if (length() > room)
            fraction.clear();
    }
    if (whole.size() > room)
        return QString(8, u'-');

    QString result = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // No minus before a zero: "-0.00" shows as "0.00".
    if (negative && poleHasDigit(result, u'1'))
        result.prepend(u'-');
    return result;
}

QByteArray PoleDisplay::encodeWith(
    int protocol, int cols, const QString& line1, const QString& line2, bool reset)
{
    // One buffer for the whole frame: it is built on the UI thread for every sale event.
    QByteArray frame;
    // 16 bytes cover the control bytes of every command set, at most 10 around two full lines, so
    // the buffer need not grow.
    frame.reserve(16 + 2 * std::max(qsizetype(cols), line1.size()));
    switch (protocol) {
    case 1:
        if (reset)
            frame.append("\x1b\x40", 2);
        frame.append("\x1b\x51\x41", 3);
        poleAppendFit(frame, line1, cols);
        frame.append("\r\x1b\x51\x42", 4);
        poleAppendFit(frame, line2, cols);
        frame.append('\r');
        return frame;
    case 2:
        // AEDEX knows no reset.
        frame.append("!#1", 3);
        poleAppendFit(frame, line1, cols);
        frame.append("\r!#2", 4);
        poleAppendFit(frame, line2, cols);
        frame.append('\r');
        return frame;
    case 3: {
        if (reset)
            frame.append("\x1b\x40", 2);
        const auto isDigit = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; };
        const bool hasDigits = std::any_of(line1.begin(), line1.end(), isDigit);
        static const QStringList lamps { QStringLiteral("PRICE"), QStringLiteral("TOTAL"),
            QStringLiteral("COLLECT"), QStringLiteral("CHANGE") };
        const qsizetype lamp = lamps.indexOf(line2);
        frame.append("\x1b\x73", 2);
        frame.append(char(lamp < 0 || !hasDigits ? '0' : '1' + int(lamp)));
        if (!hasDigits) {
            frame.append('\x0c');
            return frame;
        }
        frame.append("\x1b\x51\x41", 3);
        for (const QChar c : line1) {
            if (isDigit(c))
                frame.append(char(c.unicode()));
        }
        frame.append('\r');
        return frame;
    }
    default:
        if (reset)
            frame.append("\x1b\x40", 2);
        frame.append("\x1f\x24\x01\x01", 4);
        poleAppendFit(frame, line1, cols);
        frame.append("\x1f\x24\x01\x02", 4);
        poleAppendFit(frame, line2, cols);
        return frame;
    }
}

} // namespace tavlo
