#pragma once

#include <QString>

#include <optional>

namespace tavlo {

// The discount operations of the document screens: a discount is either a percent of a base or
// an amount.
class Discount {
public:
    Discount() = delete;

    // The amount of a percent discount: round(((base x pct) / 100) x 100) / 100, halves away
    // from zero, in exactly this order.
    static double toAmount(double base, double pct);
    // The percent with up to six decimals, no grouping: 12.5, 3.333333, 1000.
    static QString percentText(double pct);
    // Not negative, and at most 100 as a percent or the base (with half a cent to spare) as an
    // amount. No number is never valid.
    static bool valid(bool isPct, double base, std::optional<double> value);
    // The text of a discount field after switching it to percent (`isPct`) or to an amount,
    // keeping the same discount; a text that is no number or 0 stays as it is, a discount that
    // comes to 0 empties the field.
    static QString flip(const QString& text, bool isPct, double base);
};

} // namespace tavlo
