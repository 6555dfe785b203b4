#pragma once

#include "tavlo/core/format.h"
#include "tavlo/db/ledger_types.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
}

// Every document amount is rounded by this one rule: round(x * 100) / 100 on the double as
// computed, halves away from zero, no decimal correction (1.005 * 100 is 100.49999999999999, so
// round2(1.005) is 1.0). It is the formatting code's r2.
inline double round2(double x)
{
    return r2(x);
}

// Two rates count as the same when they differ by at most this.
inline constexpr double rateTolerance = 1e-9;

// The money rules the document screens share: symbols, rate texts and the currency of a new
// document. A rate is the number of main-currency units one unit of a currency is worth.
class Money {
public:
    Money() = delete;

    // The currency's Code, else its Arabic name; the fallback without a currency.
    static QString symbol(const std::optional<db::Currency>& currency, const QString& fallback);
    // Brings the setting "currency" in line with the symbol of the live main currency; without a
    // main currency nothing changes. Read errors reach the caller. UI thread.
    static QFuture<void> syncSymbol(db::AppDatabase& database, Settings& settings);
    // "$ 1,234.50".
    static QString withSym(const QString& sym, double amount);
    // "$ 120.00 @ 13,000".
    static QString atRate(const QString& sym, double amount, double rate);
    // "13,000" for a rate of 1 or more, "1/2,500" below 1, empty for a rate not above 0.
    static QString rateText(double rate);
    // One unit of the dearer currency in the other, as an isolated run followed by a no-break
    // space and the symbol of the cheaper one; empty for a rate not above 0.
    static QString rateQuote(const QString& sym, const QString& mainSym, double rate);
    // rateQuote, led by the currency's symbol when the rate is below 1.
    static QString docRateText(const QString& sym, const QString& mainSym, double rate);
    // The currency of a new document: the party's, then the type's default setting, each only
    // when it exists and is live, else the main currency (none when there is none).
    static QFuture<std::optional<db::Currency>> defaultFor(db::AppDatabase& database,
        const Settings& settings, int docType, const std::optional<db::Party>& party = std::nullopt);
};

} // namespace tavlo
