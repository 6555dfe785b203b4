#pragma once

#include "tavlo/db/ledger_types.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tavlo {

class L;

// The note of a document in a foreign currency ("$ · 1 ل.س = 2,500 $" style rate text); none for
// no currency, the main one or a rate not above 0.
std::optional<QString> foreignText(
    const std::optional<db::Currency>& currency, const QString& mainSym, double rate);

// The extra rows of a printed document in a foreign currency: its name, and its rate read the
// way round that gives 1 or more; none for no currency, the main one or a rate not above 0.
QList<QPair<QString, QString>> foreignPrintRows(
    const L& l, const std::optional<db::Currency>& currency, const QString& mainSym, double rate);

// The English name outside Arabic when there is one, else the Arabic name.
QString currencyName(const L& l, const db::Currency& currency);

// The rate at which an amount in `currency` counts on a document: the document's rate for its
// own currency, 1 for none, else the list rate (1 when not above 0).
double rateIn(const std::optional<db::Currency>& currency, const std::optional<db::Currency>& docCurrency,
    double docRate);

} // namespace tavlo
