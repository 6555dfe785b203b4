/*
 * Checks the report of profit per invoice: its sums and margins, its empty, waiting and failed
 * states, and its refresh after an invoice is closed. sale() writes an item, its prices, an
 * invoice and a move that agree with each other, and open() shows the page for May 2024. The
 * figures are then read through the grid's columns, by title, or from the table made for export.
 * The margin rules are also tried on rows built by hand, which need no database.
 */
#include "ui/reports/report_data.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/reports/invoice_profits_page.h"

#include <QLabel>

namespace tavlo::test {

namespace {

using ProfitRow = db::InvoiceProfitRow;

class InvoiceProfitsPageTest : public ReportDataTest {
protected:
    InvoiceProfitPage* open()
    {
        auto* page = push(new InvoiceProfitPage(nav));
        page->setPeriod(at(2024, 5, 1, 0), at(2024, 5, 31));
        // Waits for either outcome, so the test of the failing query can use open() too. A caller
        // that needs rows has to check showsGrid() itself.
        EXPECT_TRUE(spinUntil([&] { return page->showsGrid() || page->showsError(); }));
        return page;
    }
    // An item whose opening stock is valued at `cost`, sold once at `price` on its own invoice.
    QString sale(
        int type, qint64 number, double price, double cost, std::optional<qint64> party = std::nullopt)
    {
        // Named after the invoice number, so sales with different numbers get different items. The
        // 10 pieces of opening stock cover the one sold.
        const qint64 mid = addItem(QStringLiteral("i%1").arg(number), 10);
        exec(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
            { mid, cost, cost, price }, { QStringLiteral("tblMatPrices") });
        const QString doc = addInvoice(type, number, at(2024, 5, 5), price, 1, party);
        // A sale (22) takes one piece out of stock; other types bring one in. Price and cost go on
        // the move itself, matching the price table.
        addMove(doc, type, mid, type == 22 ? -1 : 1, at(2024, 5, 5), std::nullopt, price, cost);
        return doc;
    }
    static int column(InvoiceProfitPage* page, const QString& title)
    {
        const auto& cols = page->grid()->columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].title == title)
                return int(i);
        }
        return -1;
    }
    // Worked out from the rows now in the grid. A column without a footer function gives an empty
    // string, and the title has to be among the columns.
    static QString footer(InvoiceProfitPage* page, const QString& title)
    {
        const auto& col = page->grid()->columns()[size_t(column(page, title))];
        return col.footer ? col.footer(page->grid()->rows()) : QString();
    }
    // The row counts in the grid's data, not in the order on screen.
    static QString cell(InvoiceProfitPage* page, int row, const QString& title)
    {
        return page->grid()->columns()[size_t(column(page, title))].cellText(
            page->grid()->rows()[size_t(row)]);
    }
};

TEST_F(InvoiceProfitsPageTest, FootersOfTwoSalesAndTheMarginTotal)
{
    const qint64 party = addParty(1, QStringLiteral("Rami"));
    sale(22, 1, 100, 80, party);
    sale(22, 2, 300, 150);
    InvoiceProfitPage* page = open();
    ASSERT_TRUE(page->showsGrid());
    ASSERT_EQ(page->grid()->rows().size(), 2u);
    // (100 - 80) + (300 - 150) = 170.
    EXPECT_EQ(footer(page, "Profit"), QStringLiteral("170.00"));
    EXPECT_EQ(footer(page, "Revenue"), QStringLiteral("400.00"));
    EXPECT_EQ(footer(page, "Cost"), QStringLiteral("230.00"));
    // The margin of the sums, 170 of 400, and not the average of the two margins, which would be
    // 35.
    EXPECT_EQ(footer(page, "%"), QStringLiteral("42.5"));
    QStringList customers;
    for (int r = 0; r < 2; ++r)
        customers.append(cell(page, r, "Customer"));
    // Sorted, so the test doesn't depend on which invoice comes first.
    customers.sort();
    EXPECT_EQ(customers, (QStringList { "Cash customer", "Rami" }));
    EXPECT_EQ(page->grid()->columns().size(), 7u);

    const ReportTable table = page->_table();
    EXPECT_EQ(table.title, QStringLiteral("Invoice profits"));
    EXPECT_EQ(table.subtitle, QStringLiteral("2024-05-01 - 2024-05-31  \u00B7  ل.س"));
    EXPECT_EQ(table.rows.size(), 2);
}

TEST_F(InvoiceProfitsPageTest, MarginCellsAndFooterByTheirRules)
{
    const auto row = [](int type, double revenue, double cost) {
        ProfitRow r;
        r.type = type;
        r.number = 7;
        r.revenue = revenue;
        r.cost = cost;
        return r;
    };
    struct Case {
        std::vector<ProfitRow> rows;
        QString footer;
    };
    // A margin is profit over revenue: (100 - 120) / 100 gives -20.0. In a return both are
    // negative, -20 / -50, so it comes out as 40.0. Without rows or without revenue there is
    // nothing to divide by and the text stays empty.
    const Case cases[] = {
        { { row(22, 100, 80), row(22, 300, 150) }, "42.5" },
        { {}, "" },
        { { row(22, 0, 5) }, "" },
        { { row(22, 100, 120) }, "-20.0" },
        { { row(23, -50, -30) }, "40.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvoiceProfitPage::marginFooter(c.rows), c.footer);

    // Pushed only for its column definitions; the hand-made rows go straight to their functions
    // and not into the grid.
    auto* page = push(new InvoiceProfitPage(nav));
    const auto cols = page->_columns(scope->l());
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    const ProfitRow back = row(23, -50, -30);
    EXPECT_EQ(cols[0].cellText(back), QStringLiteral("Return 7"));
    EXPECT_EQ(cols[0].cellText(row(22, 1, 1)), QStringLiteral("7"));
    EXPECT_EQ(cols[1].cellText(back), QStringLiteral("-20.00"));
    EXPECT_EQ(cols[2].cellText(back), QStringLiteral("40.0"));
    EXPECT_EQ(cols[3].cellText(back), QStringLiteral("-50.00"));
    // Negative amounts take the error colour. Column 2 is left out, as the margin of this return
    // is positive.
    for (int c : { 1, 3, 4 })
        EXPECT_EQ(cols[size_t(c)].color(back, scheme), scheme.error) << c;
    EXPECT_EQ(cols[2].cellText(row(22, 0, 5)), QString()) << "no margin without revenue";
    EXPECT_EQ(cols[6].cellText(back), QStringLiteral("Cash customer"));
}

TEST_F(InvoiceProfitsPageTest, NothingFoundAndAnExportWithoutRowsBeforeTheFirstAnswer)
{
    // Keeps the first answer away, so the spinner and the export without data can be checked.
    holdWorker();
    auto* page = push(new InvoiceProfitPage(nav));
    spinFor(20);
    EXPECT_TRUE(page->showsSpinner());
    EXPECT_EQ(page->_table().rows.size(), 0);
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return page->showsGrid(); }));
    EXPECT_TRUE(page->grid()->emptyLabel()->isVisibleTo(page));
    EXPECT_EQ(page->grid()->emptyLabel()->text(), QStringLiteral("Nothing found"));
    const ReportTable table = page->_table();
    EXPECT_EQ(table.rows.size(), 0);
    // The footer is there even without rows; only its margin, at index 2, has nothing to show.
    ASSERT_TRUE(table.footer.has_value());
    EXPECT_EQ((*table.footer)[2], QString()) << "the % footer is empty";
}

TEST_F(InvoiceProfitsPageTest, AFailingQueryShowsTheErrorTextAndANewPeriodAsksAgain)
{
    // Renamed and not dropped, so the query fails now and can work again later in the same test.
    exec(QStringLiteral("ALTER TABLE tblSaleInvoice RENAME TO tblSaleInvoiceAway"));
    InvoiceProfitPage* page = open();
    EXPECT_TRUE(page->showsError());
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("An unexpected error in the program."));
    EXPECT_EQ(snack(), QString()) << "not reported further";
    exec(QStringLiteral("ALTER TABLE tblSaleInvoiceAway RENAME TO tblSaleInvoice"));
    page->setPeriod(at(2024, 6, 1, 0), at(2024, 6, 30));
    // A new period is enough to leave the error state; the page needn't be opened again.
    ASSERT_TRUE(spinUntil([&] { return page->showsGrid(); }));
}

TEST_F(InvoiceProfitsPageTest, ClosingAnOpenedInvoiceQueriesAgain)
{
    const QString doc = sale(22, 1, 100, 80);
    InvoiceProfitPage* page = open();
    ASSERT_EQ(page->grid()->rows().size(), 1u);
    // Taken before the invoice opens, so that any later load shows as a higher count.
    const quint64 before = page->loads();
    page->openInvoice(page->grid()->rows()[0]);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<InvoicePage*>(nav->top()) != nullptr; }));
    // The move and the invoice are changed together, so the stored invoice still adds up at 150.
    exec(QStringLiteral("UPDATE tblMatMoves SET Price = 150 WHERE GUID_Mat = ?"), { doc },
        { QStringLiteral("tblMatMoves") });
    exec(QStringLiteral("UPDATE tblSaleInvoice SET MatTotal = 150, Total = 150, LTotal = 150 WHERE Guid = ?"),
        { doc }, { QStringLiteral("tblSaleInvoice") });
    nav->pop();
    // Carries out the pending deletion of the closed page at once, without waiting for the event
    // loop to reach it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(spinUntil([&] { return page->loads() > before; }));
    // The load count can rise before the answer is in, so the new figure is awaited separately.
    ASSERT_TRUE(spinUntil([&] { return footer(page, "Revenue") == QLatin1String("150.00"); }));
}

} // namespace

} // namespace tavlo::test
