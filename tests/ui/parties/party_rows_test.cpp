/*
 * Checks the rules behind the party lists on rows built in memory, with no page or database. A
 * row's balance is the amount before the period plus debit minus credit, and a positive one means
 * the party owes the shop, for customers (kind 1) and suppliers (kind 2) alike. The status bands,
 * the credit limit check, the inactivity cut-off and the search each decide whether a row passes.
 * The columns turn the same row into text, colour and footer totals, with the sign turned round
 * for suppliers.
 */
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/parties/party_rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavlo::test {
namespace {

// The parts add up to the wanted balance: for 250 the row gets 240 before, 30 debit and 20 credit,
// and 240 + 30 - 20 = 250. Tests that need exact figures overwrite all three amounts. The id is
// fixed at 1, so a test that tells rows apart by id must change it on one of them.
db::PartyPeriodRow partyRow(int mType, double balance, const QString& aNa = QStringLiteral("طرف"))
{
    db::PartyPeriodRow row;
    row.party.mid = 1;
    row.party.mType = mType;
    row.party.aNa = aNa;
    // Split over the three amounts, as a period gives them.
    row.before = balance - 10;
    row.debit = 30;
    row.credit = 20;
    return row;
}

const quv::QuvColorScheme& partyScheme()
{
    return quv::tavloTheme().scheme;
}

TEST(PartyRows, EveryBalancePassesExactlyOneOfTheThreeBands)
{
    struct Case {
        double balance;
        PartyStatus band;
    };
    // The zero band includes both of its edges: 0.005 and -0.005 still count as zero, while 0.0051
    // and -0.0051 fall outside. The sign is read the same way for both kinds, so a supplier at 250
    // also owes the shop.
    const Case cases[] = {
        { 0.004, PartyStatus::zero },
        { 0.005, PartyStatus::zero },
        { 0.0051, PartyStatus::owesUs },
        { 0.006, PartyStatus::owesUs },
        { 0.0, PartyStatus::zero },
        { -0.004, PartyStatus::zero },
        { -0.005, PartyStatus::zero },
        { -0.0051, PartyStatus::weOwe },
        { -100, PartyStatus::weOwe },
        { 250, PartyStatus::owesUs },
    };
    for (int kind : { 1, 2 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", balance " << c.balance);
            db::PartyPeriodRow row = partyRow(kind, 0);
            // The exact value, not one a sum of three rounds.
            row.before = c.balance;
            row.debit = 0;
            row.credit = 0;
            // Comparing passes() with s == c.band catches both mistakes: a row missing from its
            // own band and a row that also turns up in another.
            for (PartyStatus s : { PartyStatus::owesUs, PartyStatus::weOwe, PartyStatus::zero })
                EXPECT_EQ(PartyRows::passes(s, row), s == c.band) << int(s);
            EXPECT_TRUE(PartyRows::passes(PartyStatus::all, row));
        }
    }
}

TEST(PartyRows, OverTheCreditLimitOnlyForCustomersBeyondTheBand)
{
    struct Case {
        const char* what;
        int mType;
        double limit;
        double balance;
        bool over;
    };
    // A limit of 0 means no limit, so even a balance of 1e6 is not over it. Otherwise the balance
    // must exceed the limit by more than the 0.005 band: 1000.005 against 1000 is not over,
    // 1000.01 is. A supplier is not over even at 5000 against a stored limit of 1000.
    const Case cases[] = {
        { "no limit", 1, 0, 1e6, false },
        { "within the band above the limit", 1, 1000, 1000.004, false },
        { "at the limit and the band", 1, 1000, 1000.005, false },
        { "past the band", 1, 1000, 1000.01, true },
        { "under the limit", 1, 1000, 999, false },
        { "a supplier never", 2, 1000, 5000, false },
    };
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const auto cols = PartyRows::columns(*en, 1);
    // Columns are addressed by position; the title check below stops the test if their order
    // changes.
    const auto& balanceCol = cols[7];
    ASSERT_EQ(balanceCol.title, QStringLiteral("Balance"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::PartyPeriodRow row = partyRow(c.mType, 0);
        row.before = c.balance;
        row.debit = 0;
        row.credit = 0;
        row.party.maxBalance = c.limit;
        EXPECT_EQ(PartyRows::overLimit(row), c.over);
        EXPECT_EQ(PartyRows::passes(PartyStatus::overLimit, row), c.over);
        // The columns were built for customers, so the supplier row is left out here. The balances
        // are all positive, which means a colour can come only from the exceeded limit and not
        // from a negative amount.
        if (c.mType == 1) {
            const std::optional<QColor> colour = balanceCol.color(row, partyScheme());
            EXPECT_EQ(colour.has_value(), c.over);
        }
    }
}

// For suppliers the previous balance and the balance are shown with the sign turned, while debit
// and credit keep theirs. Red follows the shown sign, whereas the band follows the stored one.
TEST(PartyRows, SuppliersShowTheirAmountsNegatedWithTheColoursThatFollow)
{
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const QColor error = partyScheme().error;
    struct Case {
        const char* what;
        int mType;
        double before;
        double debit;
        double credit;
        QString beforeText;
        bool beforeRed;
        QString debitText;
        QString balanceText;
        bool balanceRed;
        PartyStatus band;
    };
    // In the third case -50 + 30 - 10 gives -30, shown as 30.00 because the shop owes it; the
    // previous -50 shows as 50.00 and the debit stays 30.00. A zero debit shows as blank, but a
    // zero previous balance as 0.00. In the last case the balance is 0 - 0.004, negative but
    // inside the zero band, so it is not red.
    const Case cases[] = {
        { "a supplier the shop owes 100", 2, -100, 0, 0, QStringLiteral("100.00"), false, QString(),
            QStringLiteral("100.00"), false, PartyStatus::weOwe },
        { "a supplier who owes the shop 20", 2, 20, 0, 0, QStringLiteral("-20.00"), true, QString(),
            QStringLiteral("-20.00"), true, PartyStatus::owesUs },
        { "supplier debit and credit unchanged", 2, -50, 30, 10, QStringLiteral("50.00"), false,
            QStringLiteral("30.00"), QStringLiteral("30.00"), false, PartyStatus::weOwe },
        { "a customer who owes 75", 1, 50, 30, 5, QStringLiteral("50.00"), false, QStringLiteral("30.00"),
            QStringLiteral("75.00"), false, PartyStatus::owesUs },
        { "a customer the shop owes", 1, -8, 0, 0, QStringLiteral("-8.00"), true, QString(),
            QStringLiteral("-8.00"), true, PartyStatus::weOwe },
        { "a customer at -0.004 is not red", 1, 0, 0, 0.004, QStringLiteral("0.00"), false, QString(),
            Fmt::money(-0.004), false, PartyStatus::zero },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cols = PartyRows::columns(*en, c.mType);
        db::PartyPeriodRow row = partyRow(c.mType, 0);
        row.before = c.before;
        row.debit = c.debit;
        row.credit = c.credit;
        EXPECT_EQ(cols[4].cellText(row), c.beforeText);
        // The colour is optional, and an empty optional never equals a colour, so "no colour"
        // counts as not red.
        EXPECT_EQ(cols[4].color(row, partyScheme()) == error, c.beforeRed);
        EXPECT_EQ(cols[5].cellText(row), c.debitText);
        EXPECT_EQ(cols[7].cellText(row), c.balanceText);
        EXPECT_EQ(cols[7].color(row, partyScheme()) == error, c.balanceRed);
        EXPECT_TRUE(PartyRows::passes(c.band, row));
    }
}

TEST(PartyRows, TheColumnsOfEachTabAndTheirFooters)
{
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    const auto customers = PartyRows::columns(*en, 1);
    const auto suppliers = PartyRows::columns(*en, 2);
    QStringList titles;
    QList<double> widths;
    for (const auto& c : customers) {
        titles << c.title;
        widths << c.width;
    }
    EXPECT_EQ(titles,
        (QStringList { "Name", "No.", "Phone", "Tax number", "Previous balance", "Debit", "Credit", "Balance",
            "Credit limit", "Last invoice", "Last voucher" }));
    EXPECT_EQ(widths, (QList<double> { 180, 70, 120, 120, 120, 110, 110, 120, 110, 104, 104 }));
    // Suppliers lack the credit limit column, which moves the later ones up by one: index 8 is the
    // last invoice for suppliers but the credit limit for customers.
    ASSERT_EQ(suppliers.size(), 10u);
    for (const auto& c : suppliers)
        EXPECT_NE(c.title, QStringLiteral("Credit limit"));

    db::PartyPeriodRow a = partyRow(2, 0, QStringLiteral("أ"));
    a.party.mid = 12345;
    a.party.tel = QStringLiteral("0933");
    a.before = -100;
    a.debit = 0;
    a.credit = 0;
    a.lastInvoice = QDateTime(QDate(2024, 3, 9), QTime(10, 0));
    // With row a this gives the footers below. Previous balance: 100 and -20 make 80. Debit: 0 and
    // 1000, not negated, make 1,000. Balance: a is shown as 100 and b, at 20 + 1000, as -1020,
    // which makes -920.
    db::PartyPeriodRow b = partyRow(2, 0, QStringLiteral("ب"));
    b.before = 20;
    b.debit = 1000;
    b.credit = 0;
    const std::vector<db::PartyPeriodRow> rows { a, b };
    EXPECT_EQ(suppliers[0].footer(rows), QStringLiteral("Total (2)"));
    EXPECT_EQ(PartyRows::columns(*ar, 2)[0].footer(rows), QStringLiteral("المجموع (2)"));
    EXPECT_EQ(suppliers[1].cellText(a), QStringLiteral("12345"));
    // The footer is a callable that may be unset; ids are not summed, so this column has none.
    EXPECT_FALSE(suppliers[1].footer);
    // The shown (negated) amounts are what the footers add up.
    EXPECT_EQ(suppliers[4].footer(rows), QStringLiteral("80.00"));
    EXPECT_EQ(suppliers[5].footer(rows), QStringLiteral("1,000.00"));
    EXPECT_EQ(suppliers[7].footer(rows), QStringLiteral("-920.00"));
    EXPECT_EQ(suppliers[8].cellText(a), QStringLiteral("2024-03-09"));
    EXPECT_EQ(suppliers[9].cellText(a), QString());
    EXPECT_FALSE(customers[8].footer);
    // With no limit set the cell is blank rather than 0.00.
    db::PartyPeriodRow limited = partyRow(1, 0);
    EXPECT_EQ(customers[8].cellText(limited), QString());
    limited.party.maxBalance = 1500;
    EXPECT_EQ(customers[8].cellText(limited), QStringLiteral("1,500.00"));
}

// A row is idle when the later of its last invoice and last voucher lies at or before the given
// moment minus the number of days. Zero days switches the test off.
TEST(PartyRows, TheInactivityCutOffCountsBackFromTheGivenMoment)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0));
    struct Case {
        const char* what;
        std::optional<QDateTime> invoice;
        std::optional<QDateTime> voucher;
        int days;
        bool shown;
    };
    // In the first case the voucher from 10 days ago is the later document, so the year-old
    // invoice does not matter. The cut-off itself counts as idle and one second after it does not.
    // A row without documents is idle, and a document dated after the given moment counts as
    // recent.
    const Case cases[] = {
        { "a voucher 10 days old hides an invoice a year old", now.addDays(-365), now.addDays(-10), 30,
            false },
        { "never an invoice or a voucher", std::nullopt, std::nullopt, 30, true },
        { "only an invoice 45 days old", now.addDays(-45), std::nullopt, 30, true },
        { "exactly at the cut-off", std::nullopt, now.addSecs(-30 * 86400), 30, true },
        { "a second after the cut-off", std::nullopt, now.addSecs(-30 * 86400 + 1), 30, false },
        { "a document after now", now.addDays(3), std::nullopt, 365, false },
        { "off", now, now, 0, true },
        { "365 days", now.addDays(-366), std::nullopt, 365, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::PartyPeriodRow row = partyRow(1, 0);
        row.lastInvoice = c.invoice;
        row.lastVoucher = c.voucher;
        EXPECT_EQ(PartyRows::idle(row, c.days, now), c.shown);
        PartyFilter filter;
        filter.inactiveDays = c.days;
        // filtered() is given the same moment and must agree with idle(); the rest of the filter
        // stays at its defaults, which let the row through.
        EXPECT_EQ(PartyRows::filtered({ row }, filter, now).size(), c.shown ? 1u : 0u);
    }
}

// The typed text is trimmed and then sought anywhere within the Arabic name, the other name, the
// phone and the tax number. "99Ab" therefore finds "TX-99AB", and "09" finds both phones. Text of
// spaces alone filters nothing out.
TEST(PartyRows, TheSearchIgnoresCaseOnNamesPhoneAndTaxNumber)
{
    db::PartyPeriodRow abc = partyRow(1, 0, QStringLiteral("شركة الأمل"));
    abc.party.eNa = QStringLiteral("ABC Trading");
    abc.party.tel = QStringLiteral("0933 111 222");
    abc.party.taxNum = QStringLiteral("TX-99AB");
    db::PartyPeriodRow other = partyRow(1, 0, QStringLiteral("محل"));
    other.party.mid = 2;
    other.party.tel = QStringLiteral("0944");
    const std::vector<db::PartyPeriodRow> rows { abc, other };
    struct Case {
        QString typed;
        std::vector<qint64> found;
    };
    const Case cases[] = {
        { QStringLiteral("abc"), { 1 } },
        { QStringLiteral("  Trading "), { 1 } },
        { QStringLiteral("111"), { 1 } },
        { QStringLiteral("tx-99ab"), { 1 } },
        { QStringLiteral("TX-99AB"), { 1 } },
        { QStringLiteral("99Ab"), { 1 } },
        { QStringLiteral("الأمل"), { 1 } },
        { QStringLiteral("09"), { 1, 2 } },
        { QStringLiteral("   "), { 1, 2 } },
        { QStringLiteral("xyz"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PartyFilter filter;
        filter.search = c.typed;
        std::vector<qint64> found;
        // Neither row has a document date, so the current time has no effect on the result. The
        // ids are compared in order, which also checks that filtering keeps the order of the rows.
        for (const auto& r : PartyRows::filtered(rows, filter, QDateTime::currentDateTime()))
            found.push_back(r.party.mid);
        EXPECT_EQ(found, c.found);
    }
}

// The period comes first, as dates without the time of day. A filter left at its default adds
// nothing; those in force follow in the order search, status, inactivity, with the search trimmed
// and quoted.
TEST(PartyRows, TheSummaryNamesThePeriodAndTheFiltersInForce)
{
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    const QDateTime from(QDate(2025, 6, 1), QTime(0, 0));
    const QDateTime to(QDate(2025, 6, 30), QTime(15, 0));
    PartyFilter filter;
    EXPECT_EQ(PartyRows::summary(*en, from, to, filter), QStringLiteral("2025-06-01 - 2025-06-30"));
    filter.search = QStringLiteral("  sam ");
    filter.status = PartyStatus::overLimit;
    filter.inactiveDays = 90;
    EXPECT_EQ(PartyRows::summary(*en, from, to, filter),
        QStringLiteral(
            "2025-06-01 - 2025-06-30  \u00B7  \"sam\"  \u00B7  Over credit limit  \u00B7  No activity 90+ "
            "days"));
    // Taking back two of the three filters must remove their parts along with the separators.
    filter.search.clear();
    filter.status = PartyStatus::all;
    EXPECT_EQ(PartyRows::summary(*ar, from, to, filter),
        QStringLiteral("2025-06-01 - 2025-06-30  \u00B7  بلا حركة منذ 90 يوماً فأكثر"));
    // A supplier cannot be over a credit limit, so that status is missing from the supplier list
    // and closes the customer list.
    EXPECT_EQ(PartyRows::statuses(2).size(), 4);
    EXPECT_EQ(PartyRows::statuses(1).back(), PartyStatus::overLimit);
}

} // namespace
} // namespace tavlo::test
