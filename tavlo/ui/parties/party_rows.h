#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/services/grid_col.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

namespace tavlo {

class L;

// The balance filter of the customers and suppliers list, in the order of its drop-down.
enum class PartyStatus { all, owesUs, weOwe, zero, overLimit };

// What the list's filter row holds; the search as typed.
struct PartyFilter {
    QString search;
    PartyStatus status = PartyStatus::all;
    // 0: off.
    int inactiveDays = 0;
};

// The rows of the customers and suppliers list: their balance, the filters over them, the grid's
// columns and the filter section's summary. Balances count as zero within 0.005 either way.
namespace PartyRows {

inline constexpr double balanceBand = 0.005;

// Previous balance + debit - credit: above 0 the party owes the shop, whatever its kind.
double balance(const db::PartyPeriodRow& row);
// A customer with a credit limit whose balance is over it by more than the band.
bool overLimit(const db::PartyPeriodRow& row);
bool passes(PartyStatus status, const db::PartyPeriodRow& row);
// `search` trimmed and in lower case; the names, the phone and the tax number are compared
// without regard to case.
bool matches(const db::PartyPeriodRow& row, const QString& search);
// The party had no invoice or voucher after `now` less `days` whole days (0: always).
bool idle(const db::PartyPeriodRow& row, int days, const QDateTime& now);
// The rows passing the search, the balance and the inactivity filter, in their order.
std::vector<db::PartyPeriodRow> filtered(
    const std::vector<db::PartyPeriodRow>& rows, const PartyFilter& filter, const QDateTime& now);

// The balance filters of a tab: suppliers have no credit limit.
QList<PartyStatus> statuses(int kind);
QString statusLabel(const L& l, PartyStatus status);
// 0, then the day counts of the inactivity drop-down.
const QList<int>& inactivityChoices();
QString inactivityLabel(const L& l, int days);

// The amounts as the grid shows them: suppliers' previous balance and balance negated, so that a
// positive amount on their tab is what the shop owes.
double shownBefore(const db::PartyPeriodRow& row);
double shownBalance(const db::PartyPeriodRow& row);

// The grid's columns of a tab (1 customers, 2 suppliers), also those of the export.
std::vector<GridCol<db::PartyPeriodRow>> columns(const L& l, int kind);

// The period, then the search, the balance filter and the inactivity filter when set, joined by
// "  ·  ".
QString summary(const L& l, const QDateTime& from, const QDateTime& to, const PartyFilter& filter);

} // namespace PartyRows

} // namespace tavlo
