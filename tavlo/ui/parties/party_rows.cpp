/*
 * Works out what a party owes from its period row, filters such rows, and turns them into grid
 * columns, labels and a summary line. The functions keep no state between calls. filtered() cleans
 * the search text once and then asks matches(), passes() and idle() about each row, and a row must
 * satisfy all three. Filters and limits work on the raw sign of balance(). shownBefore() and
 * shownBalance() flip it for suppliers, and only for display.
 */
#include "tavlo/ui/parties/party_rows.h"

#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/party_texts.h"

namespace tavlo::PartyRows {

namespace PartyRowsT = PartyTexts;

double balance(const db::PartyPeriodRow& row)
{
    return row.before + row.debit - row.credit;
}

bool overLimit(const db::PartyPeriodRow& row)
{
    // The band keeps rounding noise from counting as a breach: with a limit of 100, a balance of
    // 100.004 is still within it and 100.01 is over. A limit of 0 or less means that no limit is
    // set.
    const db::Party& p = row.party;
    return p.mType == 1 && p.maxBalance > 0 && balance(row) > p.maxBalance + balanceBand;
}

bool passes(PartyStatus status, const db::PartyPeriodRow& row)
{
    const double b = balance(row);
    // The three balance cases share one band, so a finite balance falls into exactly one of them:
    // 0.004 is zero, 0.01 is owesUs, -0.01 is weOwe. The raw sign counts here, also for suppliers,
    // whose balances the grid shows negated.
    switch (status) {
    case PartyStatus::all:
        return true;
    case PartyStatus::owesUs:
        return b > balanceBand;
    case PartyStatus::weOwe:
        return b < -balanceBand;
    case PartyStatus::zero:
        return b >= -balanceBand && b <= balanceBand;
    case PartyStatus::overLimit:
        return overLimit(row);
    }
    // Reached only by a value outside the enum; the row then stays in the list.
    return true;
}

bool matches(const db::PartyPeriodRow& row, const QString& search)
{
    if (search.isEmpty())
        return true;
    const db::Party& p = row.party;
    return p.aNa.contains(search, Qt::CaseInsensitive) || p.eNa.contains(search, Qt::CaseInsensitive)
        || p.tel.contains(search, Qt::CaseInsensitive) || p.taxNum.contains(search, Qt::CaseInsensitive);
}

bool idle(const db::PartyPeriodRow& row, int days, const QDateTime& now)
{
    // A party without any activity counts as idle for every positive count. Days are spans of 24
    // hours back from `now`, and activity exactly on the cutoff still passes: 30 days before 31
    // March 12:00 UTC is 1 March 12:00 UTC. The cast to qint64 comes before the multiplication, as
    // an int would overflow above 24855 days.
    if (days <= 0)
        return true;
    const std::optional<QDateTime> last = row.lastActivity();
    return !last || *last <= now.addSecs(-qint64(days) * 24 * 3600);
}

std::vector<db::PartyPeriodRow> filtered(
    const std::vector<db::PartyPeriodRow>& rows, const PartyFilter& filter, const QDateTime& now)
{
    const QString search = filter.search.trimmed().toLower();
    std::vector<db::PartyPeriodRow> out;
    out.reserve(rows.size());
    for (const db::PartyPeriodRow& row : rows) {
        if (matches(row, search) && passes(filter.status, row) && idle(row, filter.inactiveDays, now))
            out.push_back(row);
    }
    return out;
}

QList<PartyStatus> statuses(int kind)
{
    QList<PartyStatus> list { PartyStatus::all, PartyStatus::owesUs, PartyStatus::weOwe, PartyStatus::zero };
    // overLimit() is false for parties of another kind, so elsewhere this choice could only give
    // an empty list.
    if (kind == 1)
        list << PartyStatus::overLimit;
    return list;
}

QString statusLabel(const L& l, PartyStatus status)
{
    switch (status) {
    case PartyStatus::all:
        return PartyRowsT::allBalances.of(l);
    case PartyStatus::owesUs:
        return PartyRowsT::owesUs.of(l);
    case PartyStatus::weOwe:
        return PartyRowsT::weOwe.of(l);
    case PartyStatus::zero:
        return PartyRowsT::zeroBalance.of(l);
    case PartyStatus::overLimit:
        return PartyRowsT::overLimit.of(l);
    }
    return {};
}

const QList<int>& inactivityChoices()
{
    // Static, so the returned reference stays valid after the call.
    static const QList<int> days { 0, 30, 60, 90, 180, 365 };
    return days;
}

QString inactivityLabel(const L& l, int days)
{
    if (days <= 0)
        return PartyRowsT::anyActivity.of(l);
    return PartyRowsT::noActivity.of(l, { QString::number(days) });
}

double shownBefore(const db::PartyPeriodRow& row)
{
    return row.party.mType == 1 ? row.before : -row.before;
}

double shownBalance(const db::PartyPeriodRow& row)
{
    const double b = balance(row);
    return row.party.mType == 1 ? b : -b;
}

std::vector<GridCol<db::PartyPeriodRow>> columns(const L& l, int kind)
{
    using Col = GridCol<db::PartyPeriodRow>;
    using Row = db::PartyPeriodRow;
    std::vector<Col> cols;
    // The footer's lambda keeps its own copy of this template, so it does not need `l` after this
    // call.
    const QString totalText = PartyRowsT::total.pick(l).toString();
    cols.push_back(Col::text(
        PartyRowsT::name.of(l), [](const Row& r) { return r.party.aNa; }, 180,
        [totalText](
            const std::vector<Row>& rows) { return fillArgs(totalText, { QString::number(rows.size()) }); }));
    // The number travels as a double like the other numeric columns, and the format turns it back
    // into a whole number without decimals.
    cols.push_back(Col::number(PartyRowsT::number.of(l), [](const Row& r) { return double(r.party.mid); },
        { .format = [](double v) { return QString::number(qint64(v)); }, .width = 70 }));
    cols.push_back(Col::text(
        PartyRowsT::phone.of(l), [](const Row& r) { return r.party.tel; }, 120));
    cols.push_back(Col::text(
        PartyRowsT::taxNumber.of(l), [](const Row& r) { return r.party.taxNum; }, 120));
    cols.push_back(Col::number(
        PartyRowsT::previousBalance.of(l), shownBefore, { .signColor = true, .sum = true, .width = 120 }));
    cols.push_back(Col::number(
        PartyRowsT::debit.of(l), [](const Row& r) { return r.debit; }, { .blankZero = true, .sum = true }));
    cols.push_back(Col::number(
        PartyRowsT::credit.of(l), [](const Row& r) { return r.credit; }, { .blankZero = true, .sum = true }));
    cols.push_back(Col::number(PartyRowsT::balance.of(l), shownBalance,
        { .color = [](const Row& r, const quv::QuvColorScheme& scheme) -> std::optional<QColor> {
             // The error colour marks a customer over the limit or a negative shown amount. A
             // supplier with a raw balance of 50 shows as -50 and is marked, since here the
             // supplier owes the shop.
             if (overLimit(r) || shownBalance(r) < -balanceBand)
                 return scheme.error;
             return std::nullopt;
         },
            .sum = true,
            .width = 120 }));
    if (kind == 1) {
        cols.push_back(Col::number(PartyRowsT::creditLimit.of(l),
            [](const Row& r) { return r.party.maxBalance; }, { .blankZero = true }));
    }
    cols.push_back(Col::date(PartyRowsT::lastInvoice.of(l), [](const Row& r) { return r.lastInvoice; }));
    cols.push_back(Col::date(PartyRowsT::lastVoucher.of(l), [](const Row& r) { return r.lastVoucher; }));
    return cols;
}

QString summary(const L& l, const QDateTime& from, const QDateTime& to, const PartyFilter& filter)
{
    QStringList parts { Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to) };
    // Quoted in the case it was typed in. A search of blanks only is left out, just as filtered()
    // treats it as no search.
    const QString search = filter.search.trimmed();
    if (!search.isEmpty())
        parts << QLatin1Char('"') + search + QLatin1Char('"');
    if (filter.status != PartyStatus::all)
        parts << statusLabel(l, filter.status);
    if (filter.inactiveDays > 0)
        parts << inactivityLabel(l, filter.inactiveDays);
    return parts.join(QStringLiteral("  \u00B7  "));
}

} // namespace tavlo::PartyRows
