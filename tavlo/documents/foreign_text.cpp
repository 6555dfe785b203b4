/*
 * Turns a document's currency and rate into display texts and conversion factors. The note and the
 * printed rows pass the same test first, so they appear together or not at all. The conversion
 * rate follows its own rules and falls back to 1 instead of to nothing.
 */
#include "tavlo/documents/foreign_text.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"

namespace tavlo {

namespace {

bool foreignShown(const std::optional<db::Currency>& currency, double rate)
{
    return currency && currency->isMain != 1 && rate > 0;
}

} // namespace

std::optional<QString> foreignText(
    const std::optional<db::Currency>& currency, const QString& mainSym, double rate)
{
    if (!foreignShown(currency, rate))
        return std::nullopt;
    return Money::docRateText(Money::symbol(currency, mainSym), mainSym, rate);
}

QList<QPair<QString, QString>> foreignPrintRows(
    const L& l, const std::optional<db::Currency>& currency, const QString& mainSym, double rate)
{
    if (!foreignShown(currency, rate))
        return {};
    const QString sym = Money::symbol(currency, mainSym);
    // A rate of 0.0004 is turned round: `a` becomes the main symbol, `b` the foreign one and `r`
    // 2500. The inversion cannot divide by zero, because foreignShown has already refused a rate
    // of 0.
    const bool direct = rate >= 1;
    const QString& a = direct ? sym : mainSym;
    const QString& b = direct ? mainSym : sym;
    const double r = direct ? rate : 1 / rate;
    return {
        { MoneyTexts::currency.of(l), currencyName(l, *currency) },
        { MoneyTexts::rateOf.of(l, { a }), Fmt::qty(r) + u' ' + b },
    };
}

QString currencyName(const L& l, const db::Currency& currency)
{
    // A name of blanks alone counts as missing.
    if (l.localeCode() != QLatin1String("ar") && !currency.eNa.trimmed().isEmpty())
        return currency.eNa;
    return currency.aNa;
}

double rateIn(const std::optional<db::Currency>& currency, const std::optional<db::Currency>& docCurrency,
    double docRate)
{
    if (!currency)
        return 1;
    // Tested before the list price, since a document may carry a rate that differs from the list.
    if (docCurrency && docCurrency->cid == currency->cid)
        return docRate;
    return currency->price > 0 ? currency->price : 1;
}

} // namespace tavlo
