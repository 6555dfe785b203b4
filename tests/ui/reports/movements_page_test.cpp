/*
 * Tests the movements report, which shows stock moves on one tab and invoices and vouchers on the
 * other. Rows are inserted first; open() then pushes the page with an optional item and store, and
 * settle() spins until the stores were asked for and both lists have an outcome. After a later
 * change of filter a test has to wait for rows that only the new query can give. The checks read
 * list entries, except where painting or opening a document is itself the subject.
 */
#include "ui/reports/report_data.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/documents/voucher_state.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/reports/movements_page.h"
#include "tavlo/ui/reports/report_item_field.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QListView>
#include <QTabBar>

namespace tavlo::test {

namespace {

class MovementsPageTest : public ReportDataTest {
protected:
    // The period runs from midnight on 1 May to noon on 31 May, as at() gives 12 o'clock when no
    // hour is passed.
    const QDateTime from = at(2024, 5, 1, 0);
    const QDateTime to = at(2024, 5, 31);

    MovementsPage* open(
        std::optional<db::ItemView> item = std::nullopt, std::optional<qint64> wid = std::nullopt)
    {
        auto* page = push(new MovementsPage(std::move(item), from, to, wid, nav));
        settle(page);
        return page;
    }
    // Kept apart from open() because ASSERT_TRUE returns without a value and so needs a void
    // function. If it fails, only settle() is left: the test is marked as failed, but open() still
    // returns the page.
    static void settle(MovementsPage* page)
    {
        ASSERT_TRUE(spinUntil([&] {
            return page->storesAsked && !page->stockList()->showsBlank()
                && !page->accountList()->showsBlank();
        }));
        // Lets events that are still queued after the lists were filled run before a test reads
        // the page.
        spinFor(10);
    }
    static QStringList titles(ReportList* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->entry(i).title);
        return out;
    }
    // The separator between the parts of a title or subtitle. Counting it tells how many parts
    // there are: one separator means two parts.
    static QString dot() { return QStringLiteral("  \u00B7  "); }
};

TEST_F(MovementsPageTest, OpensOnTheStockTabAndShowsNothingFoundForAnEmptyPeriod)
{
    MovementsPage* page = open();
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_EQ(page->tabBar()->tabText(0), QStringLiteral("Stock movements"));
    EXPECT_EQ(page->tabBar()->tabText(1), QStringLiteral("Accounting movements"));
    EXPECT_TRUE(page->stockList()->showsNothing());
    EXPECT_TRUE(page->accountList()->showsNothing());
    EXPECT_EQ(page->itemField()->field()->text(), QStringLiteral("All items"));
    EXPECT_FALSE(page->itemField()->clearShown());
}

TEST_F(MovementsPageTest, SignedQuantitiesWithTheirColoursNewestFirst)
{
    const qint64 soap = addItem(QStringLiteral("soap"));
    // Written in the order 2, 3, 1 May, so neither the order of insertion nor its reverse could
    // pass for newest first.
    addMove(QStringLiteral("p"), 20, soap, 3, at(2024, 5, 2));
    addMove(QStringLiteral("s"), 22, soap, -2, at(2024, 5, 3));
    addMove(QStringLiteral("z"), 22, soap, 0, at(2024, 5, 1));
    MovementsPage* page = open();
    ASSERT_EQ(page->stockList()->count(), 3);
    struct Case {
        int row;
        QString amount;
        QColor colour;
        QString subtitle;
    };
    const Case cases[] = {
        { 0, "-2", ReportLook::signColour(-1), "2024-05-03" + dot() + "Sale Invoice" },
        { 1, "+3", ReportLook::signColour(1), "2024-05-02" + dot() + "Purchase Invoice" },
        { 2, "0", ReportLook::signColour(0), "2024-05-01" + dot() + "Sale Invoice" },
    };
    for (const Case& c : cases) {
        const ReportListEntry e = page->stockList()->entry(c.row);
        EXPECT_EQ(e.title, QStringLiteral("soap"));
        EXPECT_EQ(e.amount, c.amount) << c.row;
        EXPECT_EQ(e.amountColour, c.colour) << c.row;
        EXPECT_EQ(e.subtitle, c.subtitle) << c.row;
        EXPECT_TRUE(e.largeAmount);
    }
    // Guards the table above: if both signs gave the same colour, its colour checks would prove
    // little.
    EXPECT_NE(ReportLook::signColour(-1), ReportLook::signColour(0));
}

// A long period's moves are kept as they came; the list makes the texts of the rows it paints,
// scrolled to the end as well, and none of the thousands in between.
TEST_F(MovementsPageTest, MakesTheTextsOfThePaintedRowsOnly)
{
    const qint64 soap = addItem(QStringLiteral("soap"));
    constexpr int kMoves = 5000;
    // All rows go in within one transaction and one await, where addMove() would wait for the
    // database 5000 times.
    await(database->transaction([&](db::DbContext& c) {
        // Row i has quantity i + 1 and falls on day 1 + i % 28, i seconds after 08:00. Row 0 is
        // therefore the oldest, at 08:00:00 on 1 May, while row 28 comes 28 seconds later on the
        // same day. Even i = 4999 adds less than an hour and a half, so no move slips into the
        // next day.
        for (int i = 0; i < kMoves; ++i)
            c.execute(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, "
                                     "Vdate, WID) VALUES (?, 'doc', 22, ?, ?, -1, ?, ?)"),
                { db::newGuid(), soap, double(i + 1), at(2024, 5, 1 + i % 28, 8).addSecs(i), mainStore },
                { QStringLiteral("tblMatMoves") });
    }));
    MovementsPage* page = open();
    ReportList* list = page->stockList();
    ASSERT_EQ(list->count(), kMoves);
    ASSERT_TRUE(list->showsRows());
    // repaint() paints at once instead of queueing the work, so the counter can be read on the
    // next line.
    list->view()->viewport()->repaint();
    // A painted row asks for its texts a few times over; a list that made every row would make
    // thousands.
    EXPECT_GT(list->model()->entriesMade(), 0);
    // The bound is 5000 / 8 = 625, which leaves room for repeated requests per painted row yet is
    // far below one for each move.
    EXPECT_LT(list->model()->entriesMade(), kMoves / 8) << "only the rows on the screen are made";

    list->view()->scrollToBottom();
    list->view()->viewport()->repaint();
    EXPECT_LT(list->model()->entriesMade(), kMoves / 8);
    // Probes a point 4 pixels inside the viewport's bottom left corner, which lies on the last row
    // once the view is scrolled to the end.
    const QModelIndex last
        = list->view()->indexAt(list->view()->viewport()->rect().bottomLeft() + QPoint(4, -4));
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last.row(), kMoves - 1);
    // The oldest move, the first one written, is the last row.
    EXPECT_EQ(list->entry(kMoves - 1).amount, QStringLiteral("-1"));
}

TEST_F(MovementsPageTest, StoreNamesOnlyWithSeveralStoresAndNoneChosen)
{
    const qint64 soap = addItem(QStringLiteral("soap"));
    addMove(QStringLiteral("p"), 20, soap, 3, at(2024, 5, 2));
    MovementsPage* page = open();
    EXPECT_EQ(page->storeFilter(), nullptr) << "a single store";
    EXPECT_FALSE(page->stockList()->entry(0).subtitle.contains(dot() + dot()));
    // One separator means date and document type only; a store name would add a second.
    EXPECT_EQ(page->stockList()->entry(0).subtitle.count(dot()), 1);
    nav->pop();

    // The second store is written before the next page is opened, so that page finds two stores
    // when it asks for them.
    const qint64 side = addStore(QStringLiteral("Side"));
    const QString transfer = QStringLiteral("t");
    // A transfer is two moves of one document: type 33 takes 1 out of the main store and type 32
    // brings 1 into "Side". Over all stores they cancel out.
    addMove(transfer, 33, soap, -1, at(2024, 5, 4));
    addMove(transfer, 32, soap, 1, at(2024, 5, 4), side);
    addMove(QStringLiteral("q"), 20, soap, 5, at(2024, 5, 5), side);
    page = open();
    ASSERT_NE(page->storeFilter(), nullptr);
    // The main store was not named by this test, so its name is looked up in the stores the page
    // loaded.
    const QString mainName = storeName(page->stores, mainStore);
    // All stores: no transfer legs, every row with its store's name.
    ASSERT_EQ(page->stockList()->count(), 2);
    EXPECT_TRUE(page->stockList()->entry(0).subtitle.endsWith(dot() + "Side"));
    EXPECT_TRUE(page->stockList()->entry(1).subtitle.endsWith(dot() + mainName));

    // One store: its own transfer legs, and no names.
    page->setStore(side);
    // The count is 2 both before and after the switch, so it can't show that the new rows are in.
    // The type in row 1 can: "Side" lists its purchase of 5 May first and the incoming leg (32) of
    // 4 May second.
    ASSERT_TRUE(
        spinUntil([&] { return page->stockList()->count() == 2 && page->stockRows()[1].type == 32; }));
    for (int i = 0; i < page->stockList()->count(); ++i)
        EXPECT_EQ(page->stockList()->entry(i).subtitle.count(dot()), 1) << i;
    spinFor(10);
    EXPECT_EQ(page->storeFilter()->shownValue(), side);

    page->setStore(std::nullopt);
    // The same wait the other way round: over all stores row 1 is the main store's purchase of 2
    // May, type 20.
    ASSERT_TRUE(
        spinUntil([&] { return page->stockList()->count() == 2 && page->stockRows()[1].type == 20; }));
    EXPECT_TRUE(page->namesStores());
}

TEST_F(MovementsPageTest, PresetItemPeriodAndStoreAndClearingTheItemShowsAllItems)
{
    const qint64 soap = addItem(QStringLiteral("soap"));
    const qint64 salt = addItem(QStringLiteral("salt"));
    const qint64 side = addStore(QStringLiteral("Side"));
    // Only "a" passes all three filters: "b" is another item, "c" lies in the main store and "d"
    // is dated June. Without the item filter "b" joins it, and being a day later it comes first.
    addMove(QStringLiteral("a"), 20, soap, 1, at(2024, 5, 2), side);
    addMove(QStringLiteral("b"), 20, salt, 2, at(2024, 5, 3), side);
    addMove(QStringLiteral("c"), 20, soap, 4, at(2024, 5, 4));
    addMove(QStringLiteral("d"), 20, soap, 8, at(2024, 6, 4), side);
    MovementsPage* page = open(await(database->catalogue().itemById(soap)), side);
    EXPECT_EQ(page->from, from);
    EXPECT_EQ(page->to, to);
    EXPECT_EQ(page->storeId, side);
    EXPECT_EQ(page->itemField()->field()->text(), QStringLiteral("soap"));
    EXPECT_TRUE(page->itemField()->clearShown());
    EXPECT_EQ(titles(page->stockList()), QStringList { "soap" });
    EXPECT_EQ(page->stockList()->entry(0).amount, QStringLiteral("+1"));

    page->setItem(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return page->stockList()->count() == 2; }));
    EXPECT_EQ(titles(page->stockList()), (QStringList { "salt", "soap" }));
    EXPECT_EQ(page->itemField()->field()->text(), QStringLiteral("All items"));
}

TEST_F(MovementsPageTest, AccountingRowsWithCashCreditForeignAmountsAndWhatATapOpens)
{
    settings->setCurrency(QStringLiteral("SYP"));
    // The value returned for the new currency row is handed to the sale below as its CID.
    const qint64 usd = insert(
        QStringLiteral("INSERT INTO tblCList (GUID, ANa, Code, Price) VALUES (?, '$', 'USD', 13000)"),
        { db::newGuid() }, QStringLiteral("tblCList"));
    const qint64 party = addParty(1, QStringLiteral("Rami"));
    const QString receipt = addVoucher(7, 4, at(2024, 5, 9), 50, party);
    // The last argument is HowBill: 2 is shown as "Credit", while the 1 passed for the sale is
    // shown as "Cash". No party is given, so the title ends after the number.
    const QString purchase = addInvoice(20, 3, at(2024, 5, 8), 200, 2);
    // The total of 10 is in the foreign currency. At a rate of 13000 the row shows 130,000.00 SYP
    // as its main amount and the 10.00 as its second.
    addInvoice(22, 2, at(2024, 5, 7), 10, 1, party, usd, 13000);
    MovementsPage* page = open();
    page->setCurrentTab(1);
    ReportList* list = page->accountList();
    ASSERT_EQ(list->count(), 3);
    struct Case {
        QString title;
        QString subtitle;
        QString amount;
        bool foreign;
    };
    const Case cases[] = {
        { "Receipt Voucher #4" + dot() + "Rami", "2024-05-09", "50.00 SYP", false },
        { "Purchase Invoice #3", "2024-05-08" + dot() + "Credit", "200.00 SYP", false },
        { "Sale Invoice #2" + dot() + "Rami", "2024-05-07" + dot() + "Cash", "130,000.00 SYP", true },
    };
    for (int i = 0; i < 3; ++i) {
        const ReportListEntry e = list->entry(i);
        EXPECT_EQ(e.title, cases[i].title) << i;
        EXPECT_EQ(e.subtitle, cases[i].subtitle) << i;
        EXPECT_EQ(e.amount, cases[i].amount) << i;
        EXPECT_EQ(!e.amountSecond.isEmpty(), cases[i].foreign) << i;
    }
    EXPECT_TRUE(list->entry(2).amountSecond.contains(QStringLiteral("10.00")))
        << list->entry(2).amountSecond.toStdString();

    list->tap(0);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<VoucherPage*>(nav->top()) != nullptr; }));
    auto* voucher = qobject_cast<VoucherPage*>(nav->top());
    // The voucher page can be on top before its voucher is loaded, so the optional state is
    // awaited before its GUID is read.
    ASSERT_TRUE(spinUntil([&] { return voucher->state().voucher.has_value(); }));
    EXPECT_EQ(voucher->state().voucher->guid, receipt);
    nav->pop();
    // Gives the navigator time to finish going back before the next row is tapped.
    spinFor(10);
    list->tap(1);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<InvoicePage*>(nav->top()) != nullptr; }));
    auto* editor = qobject_cast<InvoicePage*>(nav->top());
    EXPECT_EQ(editor->state().iType, 20);
    EXPECT_EQ(editor->state().guid, std::optional<QString>(purchase));
    nav->pop();
    spinFor(10);
}

TEST_F(MovementsPageTest, AFailingQueryLeavesItsListEmptyAndTheOtherTabWorks)
{
    // Takes away only the vouchers' table, which the accounting list needs and the stock list does
    // not.
    exec(QStringLiteral("DROP TABLE tblTakePayment"));
    const qint64 soap = addItem(QStringLiteral("soap"));
    addMove(QStringLiteral("p"), 20, soap, 3, at(2024, 5, 2));
    // open() is avoided because settle() also waits for the accounting list to stop being blank,
    // which does not happen here.
    auto* page = push(new MovementsPage(std::nullopt, from, to, std::nullopt, nav));
    ASSERT_TRUE(spinUntil([&] { return page->stockList()->showsRows(); }));
    // The accounting list gives no sign to wait for, so its query gets a fixed time to fail.
    spinFor(50);
    EXPECT_TRUE(page->accountList()->showsBlank());
    EXPECT_EQ(snack(), QString()) << "nothing is reported on the page";
}

} // namespace

} // namespace tavlo::test
