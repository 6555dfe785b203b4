/*
 * Builds the currency and rate texts of documents and picks a new document's currency. Rates below
 * 1 are shown through their reciprocal, so small fractions never appear as such. The two functions
 * that read the ledger return futures, and syncSymbol goes back to the application's thread before
 * it touches Settings.
 */
#include "tavlo/services/money.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QPointer>

namespace tavlo {

QString Money::symbol(const std::optional<db::Currency>& currency, const QString& fallback)
{
    if (!currency)
        return fallback;
    return currency->code.isEmpty() ? currency->aNa : currency->code;
}

QFuture<void> Money::syncSymbol(db::AppDatabase& database, Settings& settings)
{
    QPointer<Settings> keep(&settings);
    return thenOn(database.ledger().currenciesKeptRead(), QCoreApplication::instance(),
        [keep](db::LedgerDb::CurrencyList list) {
            // Settings may be gone by the time the read ends.
            if (!list || !keep)
                return;
            for (const db::Currency& c : *list) {
                if (c.isMain != 1)
                    continue;
                const QString sym = symbol(c, keep->currency());
                if (sym != keep->currency())
                    keep->setCurrency(sym);
                // The first main currency decides; later ones are not looked at.
                return;
            }
        });
}

QString Money::withSym(const QString& sym, double amount)
{
    return sym + u' ' + Fmt::money(amount);
}

QString Money::atRate(const QString& sym, double amount, double rate)
{
    return sym + u' ' + Fmt::money(amount) + QStringLiteral(" @ ") + rateText(rate);
}

QString Money::rateText(double rate)
{
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0))
        return {};
    if (rate >= 1)
        return Fmt::qty(rate);
    // A rate of 0.0004 gives 1 / 0.0004 = 2500, shown as "1/2,500".
    return QStringLiteral("1/") + Fmt::qty(1 / rate);
}

QString Money::rateQuote(const QString& sym, const QString& mainSym, double rate)
{
    if (!(rate > 0))
        return {};
    // At 13000 the quote reads 1 `sym` = 13,000 `mainSym`; at 0.0004 the sides swap to 1 `mainSym`
    // = 2,500 `sym`.
    const bool direct = rate >= 1;
    const QString& one = direct ? sym : mainSym;
    const QString& other = direct ? mainSym : sym;
    // The isolate marks keep the equation in order inside right-to-left text.
    return QStringLiteral("\u20681 ") + one + QStringLiteral(" = ") + Fmt::qty(direct ? rate : 1 / rate)
        + QStringLiteral("\u2069\u00A0") + other;
}

QString Money::docRateText(const QString& sym, const QString& mainSym, double rate)
{
    const QString quote = rateQuote(sym, mainSym, rate);
    if (rate >= 1)
        return quote;
    return sym + QStringLiteral(" · ") + quote;
}

QFuture<std::optional<db::Currency>> Money::defaultFor(
    db::AppDatabase& database, const Settings& settings, int docType, const std::optional<db::Party>& party)
{
    // The order is the preference: the party's currency goes before the type's default, and ids of
    // 0 or less are left out.
    std::vector<qint64> candidates;
    if (party && party->cid > 0)
        candidates.push_back(party->cid);
    const qint64 byType = settings.defaultCurrency(docType);
    if (byType > 0)
        candidates.push_back(byType);
    return database.ledger().firstLiveCurrency(std::move(candidates));
}

} // namespace tavlo
