/*
 * Converts discounts between percent and amount, checks them and writes percents as text. flip
 * combines the rest: it parses the field, converts the value and formats it for the new kind.
 */
#include "tavlo/core/discount.h"

#include "tavlo/core/format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tavlo {

double Discount::toAmount(double base, double pct)
{
    return r2((base * pct) / 100);
}

QString Discount::percentText(double pct)
{
    if (!std::isfinite(pct))
        return QString::number(pct);
    // Six decimals, halves away from zero, then the trailing zeros and a bare point dropped.
    const double scaled = std::round(pct * 1e6);
    // Below 2^53 the rounded value is an exact integer that fits a long long.
    if (std::abs(scaled) < 9007199254740992.0) {
        const auto whole = static_cast<long long>(scaled);
        const unsigned long long mag = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                                 : static_cast<unsigned long long>(whole);
        std::string digits = std::to_string(mag);
        // Seven digits leave one before the point: 0.5 scales to 500000, is padded to 0500000 and
        // ends as "0.5".
        if (digits.size() < 7)
            digits.insert(0, 7 - digits.size(), '0');
        std::string text = (whole < 0 ? "-" : "") + digits.substr(0, digits.size() - 6) + '.'
            + digits.substr(digits.size() - 6);
        // The point stops this loop, so 1000.000000 keeps its whole zeros and becomes "1000".
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        return QString::fromLatin1(text.c_str());
    }
    // Beyond 2^53 millionths every double is whole: its exact digits serve.
    char buf[400];
    // The largest double has 309 whole digits; with sign, point and six decimals that fits the
    // buffer.
    const std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, pct, std::chars_format::fixed, 6);
    std::string text(buf, res.ptr);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return QString::fromLatin1(text.c_str());
}

bool Discount::valid(bool isPct, double base, std::optional<double> value)
{
    if (!value || std::isnan(*value) || *value < 0)
        return false;
    // With a base of 10, an amount of 10.004 passes and 10.01 does not.
    return isPct ? *value <= 100 : *value <= base + 0.005;
}

QString Discount::flip(const QString& text, bool isPct, double base)
{
    const std::optional<double> v = Fmt::parse(text);
    if (!v || *v == 0)
        return text;
    // isPct names the new kind, so the parsed value is still of the old one: amount 10 on base 30
    // becomes 33.333333 percent. A base of 0 or less gives 0 and empties the field.
    double r = 0;
    if (isPct)
        r = base > 0 ? std::round(*v / base * 100 * 1e6) / 1e6 : 0;
    else
        r = toAmount(base, *v);
    if (r == 0)
        return {};
    return isPct ? percentText(r) : Fmt::qty(r);
}

} // namespace tavlo
