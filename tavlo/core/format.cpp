#include "tavlo/core/format.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tavlo {

namespace {

// A value rounded to a fixed number of decimals, as digit texts.
struct Rounded {
    bool negative = false;
    std::string integer; // no leading zeros, at least one digit
    std::string fraction; // exactly the asked number of digits
};

// Every double at or above 2^52 is a whole number: there is nothing left to round.
constexpr double kWholeFrom = 4503599627370496.0;

double powerOfTen(int decimals)
{
    static constexpr double powers[] = { 1, 10, 100, 1000, 10000 };
    return powers[decimals];
}

// round(x * f) / f on the double as computed, halves away from zero: the product decides, so
// 1.005 (stored just below the half) gives 1.0 and 2.675 gives 2.68.
double roundProduct(double x, int decimals)
{
    if (!std::isfinite(x) || std::fabs(x) >= kWholeFrom)
        return x;
    const double f = powerOfTen(decimals);
    return std::round(x * f) / f;
}

// The same rounding as digit texts for display: the whole number round(|x| * f), whose last
// `decimals` digits are the fraction. Shown and computed amounts so never differ.
Rounded roundDecimal(double x, int decimals)
{
    const double magnitude = std::fabs(x);
    // At 2^52 and above the value is already whole and its fraction all zeros.
    const bool whole = magnitude >= kWholeFrom;
    const double scaled = whole ? magnitude : std::round(magnitude * powerOfTen(decimals));

    // A whole double prints exactly in fixed notation with no decimals (at most 309 digits).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::fixed, 0);
    std::string digits(buf, res.ptr);
    if (whole)
        digits += std::string(size_t(decimals), '0');
    if (digits.size() < size_t(decimals) + 1)
        digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');

    Rounded r;
    r.integer = digits.substr(0, digits.size() - size_t(decimals));
    r.fraction = digits.substr(digits.size() - size_t(decimals));
    // A value that rounds to zero shows no sign.
    r.negative = std::signbit(x) && scaled != 0;
    return r;
}

QString grouped(const std::string& integer)
{
    QString out;
    out.reserve(qsizetype(integer.size() + integer.size() / 3));
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += QLatin1Char(integer[i]);
    }
    return out;
}

// The text of a value that is not a finite number; such a value has no decimals to show.
QString nonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    return x < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

// "#,##0" followed by the decimals; with `pointAlways` the point stays even with no
// decimals, and `trimZeros` drops trailing zeros of the fraction (and then a bare point).
QString formatFixed(double x, int decimals, bool trimZeros, bool pointAlways)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    Rounded r = roundDecimal(x, decimals);
    if (trimZeros) {
        while (!r.fraction.empty() && r.fraction.back() == '0')
            r.fraction.pop_back();
    }
    QString out = r.negative ? QStringLiteral("-") : QString();
    out += grouped(r.integer);
    if (!r.fraction.empty() || pointAlways)
        out += QLatin1Char('.');
    out += QLatin1String(r.fraction.data(), qsizetype(r.fraction.size()));
    return out;
}

int clampDecimals(int decimals)
{
    return std::clamp(decimals, 0, 4);
}

// The White_Space characters of Unicode, and the byte order mark.
bool isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

QString trimmedWhiteSpace(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// Both match the whole text; \d is ASCII only (no Unicode properties asked for).
const QRegularExpression& plainNumber()
{
    static const QRegularExpression re(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re;
}

const QRegularExpression& groupedNumber()
{
    static const QRegularExpression re(QStringLiteral("^[-+]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    return re;
}

constexpr char16_t arabicThousands = 0x066C;
constexpr char16_t arabicDecimal = 0x066B;

} // namespace

QString Fmt::money(double value)
{
    return formatFixed(value, 2, false, false);
}

QString Fmt::qty(double value)
{
    return formatFixed(value, 4, true, false);
}

QString Fmt::weight(double value, int decimals)
{
    return formatFixed(value, clampDecimals(decimals), false, true);
}

QString Fmt::qtyOf(double value, bool weighed, int decimals)
{
    return weighed ? weight(value, decimals) : qty(value);
}

double Fmt::roundWeight(int decimals, double x)
{
    return roundProduct(x, clampDecimals(decimals));
}

QString Fmt::date(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    return date(value.toLocalTime().date());
}

QString Fmt::date(const QDate& value)
{
    if (!value.isValid())
        return {};
    // Qt formats with the C locale here: Western digits whatever the interface language.
    return value.toString(u"yyyy-MM-dd");
}

QString Fmt::dateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    return value.toLocalTime().toString(u"yyyy-MM-dd HH:mm");
}

QString Fmt::time(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime t = value.toLocalTime().time();
    if (t.hour() == 0 && t.minute() == 0)
        return {};
    return t.toString(u"HH:mm");
}

QString Fmt::withUnit(const QString& text, const QString& unit)
{
    if (unit.isEmpty())
        return text;
    return text + nbsp + unit;
}

QString Fmt::_toWesternDigits(const QString& text)
{
    // The digits of both blocks lie in the Basic Multilingual Plane, so a surrogate half is
    // never one of them and passes through unchanged.
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return out;
}

std::optional<double> Fmt::parse(const QString& text)
{
    QString t = _toWesternDigits(trimmedWhiteSpace(text));
    t.replace(QChar(arabicThousands), QLatin1Char(','));
    t.replace(QChar(arabicDecimal), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QLatin1Char(','))) {
        if (!groupedNumber().match(t).hasMatch())
            return std::nullopt;
        t.remove(QLatin1Char(','));
    }
    if (!plainNumber().match(t).hasMatch())
        return std::nullopt;

    // Only ASCII is left; from_chars reads it without the process's C locale.
    const QByteArray ascii = t.toLatin1();
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    const bool negative = *begin == '-';
    if (*begin == '+' || *begin == '-')
        ++begin;
    double value = 0;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too many digits before the point overflow; a long run of zeros after it is just 0.
        const bool overflow = std::any_of(begin, end, [](char c) { return c >= '1' && c <= '9'; })
            && std::find_if(begin, end, [](char c) { return c >= '1' && c <= '9'; })
                < std::find(begin, end, '.');
        if (overflow)
            return std::nullopt;
        value = 0;
    } else if (res.ec != std::errc() || res.ptr != end) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QString> Fmt::parseProblem(const QString& text)
{
    if (trimmedWhiteSpace(text).isEmpty())
        return std::nullopt;
    if (parse(text))
        return std::nullopt;
    if (text.contains(QLatin1Char(',')) || text.contains(QChar(arabicThousands)))
        return QStringLiteral("comma");
    return QStringLiteral("bad");
}

double r2(double x)
{
    return roundProduct(x, 2);
}

} // namespace tavlo
