// The pole display's text rules and command sets: pure functions of their arguments.
#include "tavlo/devices/pole_display.h"

#include <QStringList>

#include <algorithm>

namespace tavlo {

namespace {

// A line made exactly `cols` long: cut, or filled on the right with blanks.
QString poleFit(const QString& text, int cols)
{
    const int width = std::max(cols, 0);
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// One byte per UTF-16 code unit, its low 8 bits.
QByteArray poleBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return bytes;
}

bool poleHasDigit(const QString& text, QChar low)
{
    return std::any_of(text.begin(), text.end(), [low](QChar c) { return c >= low && c <= u'9'; });
}

// The unsigned decimal `digits` ("123", ".", "45") rounded to `decimals` places, halves away from
// zero, worked on the digits themselves so that no binary fraction moves a half.
std::pair<QString, QString> poleRound(const QString& whole, const QString& fraction, int decimals)
{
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
    for (const QString* text : { &a, &b, &c }) {
        const QString name = _ascii(*text).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("ITEM");
}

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

QString PoleDisplay::_pair(const QString& label, const QString& value, int cols)
{
    const int width = std::max(cols, 0);
    QString right = value.trimmed();
    if (right.size() > width)
        right = right.right(width);
    const int room = width - int(right.size()) - (right.isEmpty() ? 0 : 1);
    const QString left = label.left(std::max(room, 0)).leftJustified(std::max(room, 0), u' ');
    if (right.isEmpty())
        return left;
    // A value that fills the whole line keeps every character: there is no room for the blank.
    if (room < 0)
        return right;
    return left + u' ' + right;
}

QString PoleDisplay::centred(const QString& text, int width)
{
    if (text.size() < width)
        return QString((width - int(text.size())) / 2, u' ') + text;
    return text.left(std::max(width, 0));
}

QString PoleDisplay::ledNumber(const QString& text)
{
    QString number = _num(text).remove(u',');
    const bool negative = number.startsWith(u'-');
    number.remove(u'-');
    if (!poleHasDigit(number, u'0'))
        return {};

    const qsizetype point = number.indexOf(u'.');
    QString whole = point < 0 ? number : number.left(point);
    QString fraction = point < 0 ? QString() : number.mid(point + 1).remove(u'.');
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");

    const int room = negative ? 7 : 8;
    const auto length = [&] { return int(whole.size() + fraction.size()); };
    if (length() > room) {
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
    }
    if (length() > room) {
        const int decimals = room - int(whole.size());
        std::tie(whole, fraction) = poleRound(whole, fraction, std::max(decimals, 0));
        if (length() > room)
            fraction.clear();
    }
    if (whole.size() > room)
        return QString(8, u'-');

    QString result = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (negative && poleHasDigit(result, u'1'))
        result.prepend(u'-');
    return result;
}

QByteArray PoleDisplay::encodeWith(
    int protocol, int cols, const QString& line1, const QString& line2, bool reset)
{
    static const QByteArray initialise("\x1b\x40", 2);
    QByteArray frame;
    switch (protocol) {
    case 1:
        if (reset)
            frame += initialise;
        frame += QByteArray("\x1b\x51\x41", 3) + poleBytes(poleFit(line1, cols)) + '\r';
        frame += QByteArray("\x1b\x51\x42", 3) + poleBytes(poleFit(line2, cols)) + '\r';
        return frame;
    case 2:
        // AEDEX knows no reset.
        frame += QByteArray("!#1") + poleBytes(poleFit(line1, cols)) + '\r';
        frame += QByteArray("!#2") + poleBytes(poleFit(line2, cols)) + '\r';
        return frame;
    case 3: {
        if (reset)
            frame += initialise;
        QString digits;
        for (const QChar c : line1) {
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')
                digits.append(c);
        }
        static const QStringList lamps { QStringLiteral("PRICE"), QStringLiteral("TOTAL"),
            QStringLiteral("COLLECT"), QStringLiteral("CHANGE") };
        const qsizetype lamp = lamps.indexOf(line2);
        frame += QByteArray("\x1b\x73", 2) + char(lamp < 0 || digits.isEmpty() ? '0' : '1' + int(lamp));
        if (digits.isEmpty())
            frame += '\x0c';
        else
            frame += QByteArray("\x1b\x51\x41", 3) + poleBytes(digits) + '\r';
        return frame;
    }
    default:
        if (reset)
            frame += initialise;
        frame += QByteArray("\x1f\x24\x01\x01", 4) + poleBytes(poleFit(line1, cols));
        frame += QByteArray("\x1f\x24\x01\x02", 4) + poleBytes(poleFit(line2, cols));
        return frame;
    }
}

} // namespace tavlo
