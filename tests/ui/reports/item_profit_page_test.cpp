/*
 * Runs the item profit report over invoices and stock moves written with SQL, then compares the
 * list's entries with worked figures. Each call of line() stores an invoice head and one move that
 * carries its GUID. open() pushes the page, sets May 2024 as the period and spins until the list
 * is no longer blank, so a test writes its data first.
 */
#include "ui/reports/report_data.h"

#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/reports/item_profit_page.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/report_look.h"

#include <QAbstractButton>

namespace tavlo::test {

namespace {

class ItemProfitPageTest : public ReportDataTest {
protected:
    ItemProfitPage* open()
    {
        auto* page = push(new ItemProfitPage(nav));
        page->setPeriod(at(2024, 5, 1, 0), at(2024, 5, 31));
        EXPECT_TRUE(spinUntil([&] { return !page->list()->showsBlank(); }));
        return page;
    }
    // One sale line (or return line) of its own invoice.
    void line(int type, qint64 mid, double quant, double price, double cost)
    {
        // The running number keeps invoice numbers apart within a test, and the head's total
        // follows from the line: 3 at 10 gives 30.
        const QString doc = addInvoice(type, ++number, at(2024, 5, 5), quant * price);
        // A sale (22) takes goods out, so its quantity is passed as negative; any other type stays
        // positive. Selling 3 is thus stored as quantity 3 with mode -1. No store is given, so the
        // move falls to the main store.
        addMove(doc, type, mid, type == 22 ? -quant : quant, at(2024, 5, 5), std::nullopt, price, cost);
    }
    int number = 0;
};

TEST_F(ItemProfitPageTest, BestAndWorstOrderRanksSubtitlesAndColours)
{
    settings->setCurrency(QStringLiteral("SYP"));
    const qint64 good = addItem(QStringLiteral("good"));
    const qint64 loss = addItem(QStringLiteral("loss"));
    const qint64 back = addItem(QStringLiteral("back"));
    line(22, good, 3, 10, 6);
    line(22, loss, 1, 5, 8);
    // Sold and returned within the period: listed with quantity 0.
    line(22, back, 2, 4, 4);
    line(23, back, 2, 4, 4);
    ItemProfitPage* page = open();
    EXPECT_TRUE(page->best);
    ASSERT_EQ(page->list()->count(), 3);
    struct Case {
        QString badge;
        QString title;
        QString subtitle;
        QString amount;
        QColor colour;
    };
    const QString dot = QStringLiteral("  \u00B7  ");
    // Profit is revenue less cost: "good" makes 3 * 10 - 3 * 6 = 12 and "loss" 5 - 8 = -3. For
    // "back" the return takes away the sale's 8 of revenue and 8 of cost, so it ranks between them
    // with 0.
    const Case best[] = {
        { "1", "good", "Qty: 3" + dot + "Revenue: 30.00" + dot + "Cost: 18.00", "12.00 SYP",
            ReportLook::signColour(1) },
        { "2", "back", "Qty: 0" + dot + "Revenue: 0.00" + dot + "Cost: 0.00", "0.00 SYP",
            ReportLook::signColour(0) },
        { "3", "loss", "Qty: 1" + dot + "Revenue: 5.00" + dot + "Cost: 8.00", "-3.00 SYP",
            ReportLook::signColour(-1) },
    };
    for (int i = 0; i < 3; ++i) {
        const ReportListEntry e = page->list()->entry(i);
        EXPECT_EQ(e.badge, best[i].badge);
        EXPECT_EQ(e.title, best[i].title) << i;
        EXPECT_EQ(e.subtitle, best[i].subtitle) << i;
        EXPECT_EQ(e.amount, best[i].amount) << i;
        EXPECT_EQ(e.amountColour, best[i].colour) << i;
    }

    page->findChild<QAbstractButton*>(QStringLiteral("profit.worst"))->click();
    EXPECT_FALSE(page->best);
    // The list can still hold the old order just after the click, so the first title is awaited
    // before the other rows are read.
    ASSERT_TRUE(spinUntil([&] { return page->list()->entry(0).title == QLatin1String("loss"); }));
    EXPECT_EQ(page->list()->entry(0).badge, QStringLiteral("1")) << "rank 1 is the lowest profit";
    EXPECT_EQ(page->list()->entry(2).title, QStringLiteral("good"));
    EXPECT_EQ(page->list()->entry(2).badge, QStringLiteral("3"));
}

TEST_F(ItemProfitPageTest, EmptyPeriodShowsNothingFoundAndTheSegmentsMoveUnderANarrowBar)
{
    ItemProfitPage* page = open();
    EXPECT_TRUE(page->list()->showsNothing());
    EXPECT_NE(page->rangeBar()->trailing(), nullptr);
    const QDate today = QDate::currentDate();
    // This page gets no setPeriod() call, which leaves its default start visible: midnight on the
    // first of the current month.
    auto* fresh = push(new ItemProfitPage(nav));
    EXPECT_EQ(fresh->from, QDate(today.year(), today.month(), 1).startOfDay());
    nav->resize(500, 700);
    ASSERT_TRUE(spinUntil([&] { return fresh->rangeBar()->narrow(); }));
    nav->resize(900, 700);
    ASSERT_TRUE(spinUntil([&] { return !fresh->rangeBar()->narrow(); }));
}

TEST_F(ItemProfitPageTest, AFailingQueryLeavesTheListEmpty)
{
    // Dated now, the invoice lies in the current month, where a page's default period starts.
    addInvoice(22, 1, QDateTime::currentDateTime(), 10);
    exec(QStringLiteral("DROP TABLE tblMatMoves"));
    // Pushed without open(), whose wait for a list that is not blank would run out here.
    auto* page = push(new ItemProfitPage(nav));
    // A list that stays blank gives no change to wait for, so the test lets a fixed time pass.
    spinFor(100);
    EXPECT_TRUE(page->list()->showsBlank());
    EXPECT_EQ(snack(), QString());
}

} // namespace

} // namespace tavlo::test
