#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tavlo {

// The one place where numbers and dates become text and typed text becomes a number. The output
// never depends on the interface language: Western digits, "," groups, "." decimals, "-" sign,
// and a 24-hour clock in local time.
//
// Shown values are rounded as r2 and roundWeight round: the double times 10^decimals, rounded
// half away from zero, so a shown amount is always the text of its rounded value.
class Fmt {
public:
    Fmt() = delete;

    // The no-break space between a value and its unit.
    static inline const QString nbsp = QStringLiteral("\u00A0");

    // Exactly 2 decimals: 1,234,567.89.
    static QString money(double value);
    // Up to 4 decimals, trailing zeros and a bare point dropped: 1,234.5679; 12.3; 2.
    static QString qty(double value);
    // `decimals` (clamped to 0..4) fixed decimals; the point is always written: "5." for 0.
    static QString weight(double value, int decimals);
    static QString qtyOf(double value, bool weighed, int decimals);
    // round(x * 10^decimals) / 10^decimals (decimals clamped to 0..4), halves away from zero.
    static double roundWeight(int decimals, double x);

    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm" in local time; the empty text for an invalid value.
    static QString date(const QDateTime& value);
    static QString date(const QDate& value);
    static QString dateTime(const QDateTime& value);
    // "HH:mm", or the empty text at midnight (any seconds): such a value stands for a bare date.
    static QString time(const QDateTime& value);

    // "2.5" + no-break space + "kg"; the text alone when the unit is empty.
    static QString withUnit(const QString& text, const QString& unit);

    // The number of a typed text, or none. Accepts Arabic-Indic and Persian digits and the
    // Arabic decimal and thousands marks; a comma is only ever a thousands separator.
    static std::optional<double> parse(const QString& text);
    // None for a blank text or a number; otherwise "comma" (a comma was typed) or "bad".
    static std::optional<QString> parseProblem(const QString& text);

private:
    // Arabic-Indic (U+0660..) and Extended Arabic-Indic (U+06F0..) digits as 0-9.
    static QString _toWesternDigits(const QString& text);
};

// round(x * 100) / 100 in double precision, halves away from zero. The product decides, not the
// decimal text: r2(2.675) is 2.68 but r2(1.005) is 1.0 (its product lies just below the half).
double r2(double x);

} // namespace tavlo
