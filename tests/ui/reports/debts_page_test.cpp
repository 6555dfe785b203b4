/*
 * Checks the page that lists the balances of customers (kind 1) or suppliers (kind 2) against
 * records the tests write themselves. A test adds its parties, invoices and vouchers first and
 * only then calls open(), which pushes the page and turns the event loop until the list has its
 * answer. The checks then read the list's entries and the footer. The failing query never brings
 * an answer, so that test pushes the page on its own instead of going through open().
 */
#include "ui/reports/report_data.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/reports/debts_page.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/statement_page.h"

namespace tavlo::test {

namespace {

class DebtsPageTest : public ReportDataTest {
protected:
    DebtsReportPage* open(int kind)
    {
        auto* page = push(new DebtsReportPage(kind, nav));
        // EXPECT and not ASSERT, because a fatal assertion can't stand in a function that returns
        // a value. On a timeout the page still comes back and the caller's checks run against a
        // waiting list.
        EXPECT_TRUE(spinUntil([&] { return !page->list()->showsWaiting(); }));
        return page;
    }
    // A credit sale to a customer, a credit purchase from a supplier.
    void credit(qint64 party, int type, double amount)
    {
        addInvoice(type, ++number, at(2024, 5, 2), amount, 2, party);
    }
    // Raised before use, so the first invoice of a test is number 1 and no two invoices made by
    // credit() share a number.
    int number = 0;
};

TEST_F(DebtsPageTest, TheErrorColourMarksOnlyACustomerAboveItsCreditLimit)
{
    settings->setCurrency(QStringLiteral("SYP"));
    struct Case {
        const char* name;
        double limit;
        std::vector<double> sales;
        bool over;
    };
    // The 500 made of two sales sums to a hair above 500 in binary; it still equals the limit.
    const Case cases[] = {
        { "at the limit", 500, { 500 }, false },
        { "summed to the limit", 500, { 200.1, 299.9 }, false },
        { "a cent over", 500, { 500.01 }, true },
        { "no limit", 0, { 90000 }, false },
    };
    for (const Case& c : cases) {
        const qint64 id = addParty(1, QString::fromUtf8(c.name), 0, c.limit);
        for (double amount : c.sales)
            credit(id, 22, amount);
    }
    DebtsReportPage* page = open(1);
    ASSERT_EQ(page->list()->count(), 4);
    const QColor error = quv::tavloTheme().scheme.error;
    for (const Case& c : cases) {
        bool found = false;
        // Looked up by title, since the list follows the balances and not the order of adding.
        for (int i = 0; i < page->list()->count(); ++i) {
            const ReportListEntry e = page->list()->entry(i);
            if (e.title != QString::fromUtf8(c.name))
                continue;
            found = true;
            EXPECT_EQ(e.amountColour == error, c.over) << c.name;
            // A row within its limit must carry no colour of its own at all, not merely a colour
            // other than the error one.
            EXPECT_EQ(e.amountColour.has_value(), c.over) << c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
    // Added last but shown first: the largest balance leads.
    EXPECT_EQ(page->list()->entry(0).amount, QStringLiteral("90,000.00 SYP"));

    struct Limit {
        int kind;
        double balance;
        double limit;
        bool over;
    };
    // A limit counts only for kind 1 and only above zero, so 10 against -5 is not over. An excess
    // of 0.01 counts, one of 0.004 doesn't.
    const Limit limits[] = { { 1, 500.00, 500, false }, { 1, 500.01, 500, true }, { 1, 500.004, 500, false },
        { 2, 900, 500, false }, { 1, 10, -5, false } };
    for (const Limit& l : limits)
        EXPECT_EQ(DebtsReportPage::overLimit(l.kind, l.balance, l.limit), l.over)
            << l.kind << " " << l.balance;
}

TEST_F(DebtsPageTest, AdvancePaymentsListAtTheBottomAndLowerTheTotal)
{
    settings->setCurrency(QStringLiteral("SYP"));
    const qint64 owes = addParty(1, QStringLiteral("owes"), 0, 1000, QStringLiteral("0999"));
    const qint64 paid = addParty(1, QStringLiteral("paid ahead"));
    addParty(1, QStringLiteral("settled"));
    const qint64 tiny = addParty(1, QStringLiteral("tiny"));
    credit(owes, 22, 300);
    addVoucher(7, 1, at(2024, 5, 3), 40, paid);
    credit(tiny, 22, 0.004);
    DebtsReportPage* page = open(1);
    // The settled party has a zero balance and the tiny one rounds to 0.00, so neither gets a row.
    ASSERT_EQ(page->list()->count(), 2);
    const ReportListEntry first = page->list()->entry(0);
    EXPECT_EQ(first.title, QStringLiteral("owes"));
    EXPECT_EQ(first.subtitle, QStringLiteral("0999  \u00B7  Credit limit: 1,000.00"));
    EXPECT_EQ(first.amount, QStringLiteral("300.00 SYP"));
    const ReportListEntry last = page->list()->entry(1);
    EXPECT_EQ(last.title, QStringLiteral("paid ahead"));
    EXPECT_EQ(last.subtitle, QString()) << "no phone and no limit";
    EXPECT_EQ(last.amount, QStringLiteral("-40.00 SYP"));
    EXPECT_TRUE(page->footer()->isVisibleTo(page));
    EXPECT_EQ(page->footerCount(), QStringLiteral("Total (2)"));
    // 300 owed less the 40 paid ahead.
    EXPECT_EQ(page->footerTotal(), QStringLiteral("260.00 SYP"));
}

TEST_F(DebtsPageTest, SuppliersShowNoCreditLimitAndNeverTheErrorColour)
{
    // 700 against a limit of 100 would be over for a customer. For a supplier the row shows
    // neither the limit nor the colour.
    const qint64 supplier = addParty(2, QStringLiteral("mill"), 0, 100, QStringLiteral("011"));
    credit(supplier, 20, 700);
    addParty(1, QStringLiteral("customer"), 50);
    DebtsReportPage* page = open(2);
    EXPECT_EQ(page->findChild<quv::QuvAppBar*>()->title(), QStringLiteral("Supplier balances"));
    ASSERT_EQ(page->list()->count(), 1);
    const ReportListEntry e = page->list()->entry(0);
    EXPECT_EQ(e.subtitle, QStringLiteral("011"));
    EXPECT_FALSE(e.amountColour.has_value());
    EXPECT_EQ(e.amount, QStringLiteral("700.00 ل.س")) << "the default symbol";
}

TEST_F(DebtsPageTest, EmptyShowsNothingFoundWithoutFooterAndARowOpensTheStatement)
{
    DebtsReportPage* page = open(1);
    EXPECT_TRUE(page->list()->showsNothing());
    EXPECT_FALSE(page->footer()->isVisibleTo(page));
    nav->pop();

    const qint64 id = addParty(1, QStringLiteral("Rami"), 25);
    page = open(1);
    ASSERT_EQ(page->list()->count(), 1);
    page->list()->tap(0);
    auto* statement = qobject_cast<StatementPage*>(nav->top());
    ASSERT_NE(statement, nullptr);
    ASSERT_TRUE(statement->party().has_value());
    EXPECT_EQ(statement->party()->mid, id);
    // No period is handed over, so the statement is open at both ends.
    EXPECT_FALSE(statement->from().has_value());
    EXPECT_FALSE(statement->to().has_value());
}

TEST_F(DebtsPageTest, AFailingQueryStaysOnTheProgressIndicator)
{
    exec(QStringLiteral("DROP TABLE tblTakePayment"));
    auto* page = push(new DebtsReportPage(1, nav));
    // A fixed wait, because what has to be shown is that nothing changes.
    spinFor(100);
    EXPECT_TRUE(page->list()->showsWaiting());
    EXPECT_EQ(snack(), QString());
}

} // namespace

} // namespace tavlo::test
