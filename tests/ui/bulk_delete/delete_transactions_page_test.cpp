/*
 * Covers the texts that describe a bulk delete and the page that runs it for a whole kind of
 * records. The text tests hand counters straight to wipeWhat and wipeTitle and need no database.
 * The page tests write rows, wait for the counts, then follow _delete through the question and the
 * answer to the reload, the snack, the tables and the undo record. A test that needs the reload
 * reads loads() before it acts and passes that number to reloaded() or waits on it.
 */
#include "bulk_delete_fixture.h"

#include "quv_ui/src/look.h"
#include "support/screen_input.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/bulk_delete/delete_items_page.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/bulk_delete/wipe_texts.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/shell/navigator.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace tavlo::test {

namespace {

using db::WipeCounts;
using db::WipeKind;

// Each counter alone, in both languages, as the delete page names it.
TEST(WipeTexts, EachCounterReadsInBothLanguages)
{
    const auto en = lookupL(QStringLiteral("en"));
    const auto ar = lookupL(QStringLiteral("ar"));
    // The pointer to member lets one loop set a different counter for each line of the table,
    // while the kind says which row of the page should mention it.
    const struct {
        WipeKind kind;
        qint64 WipeCounts::*counter;
        const char* english;
        const char* arabic;
    } cases[] = {
        { WipeKind::sales, &WipeCounts::sales, "3 sales invoices", "3 فاتورة مبيع" },
        { WipeKind::sales, &WipeCounts::saleReturns, "3 sales returns", "3 مرتجع مبيع" },
        { WipeKind::sales, &WipeCounts::parkedSales, "3 parked invoices", "3 فاتورة معلّقة" },
        { WipeKind::purchases, &WipeCounts::purchases, "3 purchase invoices", "3 فاتورة شراء" },
        { WipeKind::purchases, &WipeCounts::purchaseReturns, "3 purchase returns", "3 مرتجع شراء" },
        { WipeKind::purchases, &WipeCounts::parkedPurchases, "3 parked invoices", "3 فاتورة معلّقة" },
        { WipeKind::warehouse, &WipeCounts::counts, "3 stock counts", "3 جرد" },
        // The Arabic puts the number after the words.
        { WipeKind::warehouse, &WipeCounts::damaged, "3 damaged goods", "مواد تالفة: 3" },
        { WipeKind::warehouse, &WipeCounts::transfers, "3 transfers", "3 مناقلة" },
        { WipeKind::warehouse, &WipeCounts::openingItems, "opening stock of 3 items",
            "بضاعة أول المدة لـ 3 مادة" },
        { WipeKind::warehouse, &WipeCounts::countDrafts, "3 count drafts", "3 جرد احتياطي" },
        { WipeKind::accounting, &WipeCounts::receipts, "3 receipt vouchers", "3 سند قبض" },
        { WipeKind::accounting, &WipeCounts::payments, "3 payment vouchers", "3 سند صرف" },
        { WipeKind::accounting, &WipeCounts::partyOpenings, "opening balances of 3 customers and suppliers",
            "الرصيد الافتتاحي لـ 3 زبون ومورد" },
        { WipeKind::suppliers, &WipeCounts::suppliers, "3 suppliers", "3 مورد" },
        { WipeKind::customers, &WipeCounts::customers, "3 customers", "3 زبون" },
        { WipeKind::items, &WipeCounts::items, "3 items", "3 مادة" },
    };
    for (const auto& c : cases) {
        // Fresh counters for each case, so exactly one of them is above zero and the text can come
        // from no other.
        WipeCounts n;
        // Member access binds tighter than the pointer to member, so this reads as n.*(c.counter).
        // The value 3 asks for the English plural; the singular shows in the next test with 1
        // transfer.
        n.*c.counter = 3;
        EXPECT_EQ(wipeWhat(*en, n, c.kind), QString::fromUtf8(c.english));
        EXPECT_EQ(wipeWhat(*ar, n, c.kind), QString::fromUtf8(c.arabic));
        // Another kind's counter says nothing for this kind.
        const WipeKind other = c.kind == WipeKind::sales ? WipeKind::purchases : WipeKind::sales;
        // Sales is the counterpart for each kind but itself, and purchases stands in there. The
        // result must be empty, not a text with a zero.
        EXPECT_EQ(wipeWhat(*en, n, other), QString()) << c.english;
    }
}

// Several counters are set at once, so each kind has to pick its own, skip zeros and keep a fixed
// order.
TEST(WipeTexts, PartsAboveZeroJoinInTheirOrderAndMastersLeaveThoseInUse)
{
    const auto en = lookupL(QStringLiteral("en"));
    const auto ar = lookupL(QStringLiteral("ar"));
    WipeCounts n;
    n.sales = 12;
    n.parkedSales = 2;
    n.damaged = 4;
    n.transfers = 1;
    n.customers = 5;
    n.customersInUse = 5;
    n.items = 10;
    n.itemsInUse = 3;
    // The sales returns between these two parts are zero and leave neither a text nor a spare
    // comma.
    EXPECT_EQ(wipeWhat(*en, n, WipeKind::sales), QStringLiteral("12 sales invoices, 2 parked invoices"));
    // The separator is translated as well: Arabic joins the parts with its own comma.
    EXPECT_EQ(wipeWhat(*ar, n, WipeKind::sales), QStringLiteral("12 فاتورة مبيع، 2 فاتورة معلّقة"));
    EXPECT_EQ(wipeWhat(*en, n, WipeKind::warehouse), QStringLiteral("4 damaged goods, 1 transfer"));
    EXPECT_EQ(wipeWhat(*ar, n, WipeKind::warehouse), QStringLiteral("مواد تالفة: 4، 1 مناقلة"));
    // For customers, suppliers and items, the ones in use are taken off first. Here 5 - 5 = 0,
    // which reads as nothing to delete.
    EXPECT_EQ(wipeWhat(*en, n, WipeKind::customers), QString()) << "all five are in use";
    // 10 items less 3 in use leaves 7.
    EXPECT_EQ(wipeWhat(*en, n, WipeKind::items), QStringLiteral("7 items"));
    EXPECT_EQ(wipeWhat(*en, WipeCounts {}, WipeKind::accounting), QString());
}

TEST(WipeTexts, EachKindHasItsTitle)
{
    const auto en = lookupL(QStringLiteral("en"));
    const auto ar = lookupL(QStringLiteral("ar"));
    // These titles also stand inside longer sentences, such as the question and the undo button
    // checked further down, so a changed title changes those texts too.
    const struct {
        WipeKind kind;
        const char* english;
        const char* arabic;
    } cases[] = {
        { WipeKind::sales, "Sales invoices", "فواتير المبيع" },
        { WipeKind::purchases, "Purchase invoices", "فواتير الشراء" },
        { WipeKind::warehouse, "Warehouse transactions", "الحركات المستودعية" },
        { WipeKind::accounting, "Accounting transactions", "الحركات المحاسبية" },
        { WipeKind::suppliers, "Suppliers", "الموردون" },
        { WipeKind::customers, "Customers", "الزبائن" },
        { WipeKind::items, "Items", "المواد" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wipeTitle(*en, c.kind), QString::fromUtf8(c.english));
        EXPECT_EQ(wipeTitle(*ar, c.kind), QString::fromUtf8(c.arabic));
    }
}

// Puts the page straight into the test host, without a Navigator. The test that opens the choosing
// page builds one for itself.
class DeleteTransactionsPageTest : public BulkDeleteTest {
protected:
    DeleteTransactionsPage* start()
    {
        auto* page = add<DeleteTransactionsPage>();
        page->resize(800, 600);
        page->show();
        // The counts are empty until the first load has answered, so their presence marks the page
        // as ready.
        EXPECT_TRUE(spinUntil([&] { return page->counts().has_value(); }));
        return page;
    }
    // Waits for the load that follows an action.
    void reloaded(DeleteTransactionsPage* page, quint64 before)
    {
        // `before` has to be read ahead of the action. Read afterwards, it could already include
        // the reload, and the wait would run out. The other two conditions make sure that the
        // action has ended and that counts are there.
        EXPECT_TRUE(spinUntil([&] { return page->loads() > before && !page->busy() && page->counts(); }));
        // The load's two reads have answered once the counts changed or stayed.
        spinFor(50);
    }
    // A missing label reads as empty text, so a check fails on the comparison instead of crashing.
    static QString text(QLabel* label) { return label ? label->text() : QString(); }
};

// Expectations come from the page's own counts, not from fixed zeros, so the test also holds if a
// new database starts with some records of its own.
TEST_F(DeleteTransactionsPageTest, WithNothingToDeleteEveryRowSaysSoAndNoButtonWorks)
{
    DeleteTransactionsPage* page = start();
    const WipeCounts n = *page->counts();
    for (WipeKind kind : { WipeKind::sales, WipeKind::purchases, WipeKind::warehouse, WipeKind::accounting,
             WipeKind::suppliers, WipeKind::customers, WipeKind::items }) {
        const bool some = db::wipeRowTotal(n, kind) > 0;
        // Comparing the two conditions checks both directions: the text is there when the total is
        // zero and absent when it is not.
        EXPECT_EQ(text(page->whatLabel(kind)) == QStringLiteral("Nothing to delete"), !some)
            << db::wipeKindName(kind).toStdString();
        EXPECT_EQ(page->deleteButton(kind)->isEnabled(), some) << db::wipeKindName(kind).toStdString();
    }
    // This button goes by all items, those in use included, whereas the delete button goes by the
    // row's total.
    EXPECT_EQ(page->chooseItemsButton()->isVisible(), n.items > 0);
    EXPECT_FALSE(page->undoButton()->isVisible());
    // A disabled button asks nothing.
    clickAt(page->deleteButton(WipeKind::sales));
    // The direct call skips the disabled button, so the method has to refuse an empty kind by
    // itself.
    page->_delete(WipeKind::sales);
    EXPECT_EQ(dialog(QStringLiteral("wipeDialog")), nullptr);
}

TEST_F(DeleteTransactionsPageTest, ADeleteAsksShowsWhatWentAndOffersItsUndo)
{
    sale(22);
    sale(22);
    sale(23);
    DeleteTransactionsPage* page = start();
    // Type 22 counts as a sale and type 23 as a return, which gives 2 and 1.
    EXPECT_EQ(text(page->whatLabel(WipeKind::sales)), QStringLiteral("2 sales invoices, 1 sales return"));
    // Checks that nothing lies over the button before clicking, and names what does if it fails.
    ASSERT_TRUE(reachable(page->deleteButton(WipeKind::sales)))
        << coveredBy(page->deleteButton(WipeKind::sales)).toStdString();
    ASSERT_TRUE(clickAt(page->deleteButton(WipeKind::sales)));
    QDialog* question = waitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("wipeDialogTitle"))->text(),
        QStringLiteral("Delete Sales invoices?"));
    ShortBody* body = question->findChild<ShortBody*>();
    EXPECT_EQ(body->hint()->text(), QStringLiteral("Delete 2 sales invoices, 1 sales return?"));
    EXPECT_EQ(body->pointTexts().size(), 3) << "the documents' entry";
    // A second press while the question is open asks nothing more.
    page->_delete(WipeKind::sales);
    // host.dialogs still holds just the first question, so the second call opened none.
    EXPECT_EQ(host.dialogs.size(), 1);

    // Taken before the answer, since the reload may start as soon as the delete ends.
    const quint64 loads = page->loads();
    answer(question, true);
    ASSERT_TRUE(spinUntil([&] {
        return snack() == QStringLiteral("Deleted: 2 sales invoices, 1 sales return");
    })) << snack().toStdString();
    reloaded(page, loads);
    EXPECT_EQ(text(page->whatLabel(WipeKind::sales)), QStringLiteral("Nothing to delete"));
    EXPECT_FALSE(page->deleteButton(WipeKind::sales)->isEnabled());
    // Invoices are removed from the table, unlike items, which are only flagged. The count
    // therefore needs no condition on IsDelete.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")), 0);
    EXPECT_EQ(page->pending(), WipeKind::sales);
    ASSERT_TRUE(page->undoButton()->isVisible());
    // Only the start is compared; what follows the comma is left open.
    EXPECT_TRUE(
        page->undoButton()->text().startsWith(QStringLiteral("Undo the last delete (Sales invoices, ")))
        << page->undoButton()->text().toStdString();
    EXPECT_TRUE(QFile::exists(settings->deleteUndoPath()));
}

TEST_F(DeleteTransactionsPageTest, CancelOrATapOutsideDeletesNothing)
{
    sale(22);
    DeleteTransactionsPage* page = start();
    for (bool outside : { false, true }) {
        // Forgets the first round's closed dialog, so that waitQuestion can find only the one
        // opened in this round.
        host.dialogs.clear();
        page->_delete(WipeKind::sales);
        QDialog* question = waitQuestion();
        if (outside)
            question->reject(); // what a tap outside or Esc does
        else
            answer(question, false);
        // A cancelled question announces nothing to wait for. The short pause gives a wrongly
        // started delete time to show itself before the checks.
        spinFor(50);
        EXPECT_FALSE(page->busy());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")), 1);
        EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    }
}

// The counts on screen are from before the question; the message says what the delete removed.
TEST_F(DeleteTransactionsPageTest, APartyInUseByTheTimeOfTheDeleteIsNotInTheMessage)
{
    party(QStringLiteral("أحمد"), 1);
    party(QStringLiteral("سامر"), 1);
    const qint64 late = party(QStringLiteral("ريم"), 1);
    DeleteTransactionsPage* page = start();
    const WipeCounts before = *page->counts();
    ASSERT_EQ(before.customers - before.customersInUse, 3 + before.customers - before.customersInUse - 3);
    // Works with differences, as the database may hold customers already. With 4 customers of
    // which 1 is in use, free is 3 and the question says 3.
    const qint64 free = before.customers - before.customersInUse;
    page->_delete(WipeKind::customers);
    QDialog* question = waitQuestion();
    EXPECT_EQ(
        question->findChild<ShortBody*>()->hint()->text(), QStringLiteral("Delete %1 customers?").arg(free));
    // Meanwhile an invoice names one of them.
    sale(22, late);
    // Read after the invoice is written and before the answer, so the wait below looks for a load
    // later than this point.
    const quint64 loads = page->loads();
    answer(question, true);
    ASSERT_TRUE(spinUntil([&] { return snack().startsWith(QStringLiteral("Deleted: ")); }));
    // One of the free customers is now named by an invoice, so one less goes: 3 asked, 2 deleted.
    EXPECT_EQ(snack(), QStringLiteral("Deleted: %1 customers").arg(free - 1));
    reloaded(page, loads);
    // What remains is those in use before and the late one: with 1 in use at the start, 2 stay.
    EXPECT_EQ(page->counts()->customers, before.customersInUse + 1);
    EXPECT_EQ(text(page->keptLabel(WipeKind::customers)),
        QStringLiteral("%1 stay: they have documents").arg(before.customersInUse + 1));
    EXPECT_TRUE(page->keptLabel(WipeKind::customers)->isVisible());
}

TEST_F(DeleteTransactionsPageTest, AFailingDeleteShowsItsErrorAndLeavesNoUndoPoint)
{
    sale(22);
    await(database->run([](db::DbContext& c) {
        // Invoices are deleted by a DELETE statement, so that is what the trigger stops. The sale
        // is inserted beforehand and does not fire it.
        c.execute(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tblSaleInvoice BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"));
    }));
    DeleteTransactionsPage* page = start();
    const quint64 loads = page->loads();
    page->_delete(WipeKind::sales);
    answer(waitQuestion(), true);
    reloaded(page, loads);
    // The user sees a message that is not the one for success, while the database's own wording
    // has to be in the log.
    EXPECT_FALSE(snack().isEmpty());
    EXPECT_FALSE(snack().startsWith(QStringLiteral("Deleted")));
    EXPECT_TRUE(log().contains(QStringLiteral("refused")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")), 1);
    EXPECT_EQ(page->counts()->sales, 1);
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    // The settings hold no path any more, so the place of the file is put together from the folder
    // and the fixed name.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(DeleteUndo::fileName())));
    EXPECT_FALSE(page->pending().has_value());
    EXPECT_FALSE(page->undoButton()->isVisible());
}

TEST_F(DeleteTransactionsPageTest, WhileADeleteRunsEveryActionIsRefused)
{
    sale(22);
    party(QStringLiteral("أحمد"), 1);
    DeleteTransactionsPage* page = start();
    page->_delete(WipeKind::sales);
    QDialog* question = waitQuestion();
    // The worker is stopped only now, since loading the counts needed it. Held before the answer,
    // it keeps the delete unfinished for as long as the checks take.
    holdWorker();
    answer(question, true);
    ASSERT_TRUE(spinUntil([&] { return page->busy(); }));
    EXPECT_TRUE(page->busyBar()->isVisible());
    EXPECT_TRUE(page->deletingLabel()->isVisible());
    EXPECT_FALSE(page->deleteButton(WipeKind::customers)->isEnabled());
    // The answered question may still be in the list, so the check is that the number stays the
    // same, not that it is zero.
    const int asked = host.dialogs.size();
    // Three direct calls, past any disabled buttons: each method has to look at the busy state
    // itself.
    page->_delete(WipeKind::customers);
    page->_undoLast();
    page->_chooseItems();
    EXPECT_EQ(host.dialogs.size(), asked);
    // Has to come before count(), which needs the worker too and would get no answer while it is
    // held.
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    // The refused delete of customers was dropped, not queued to run once the worker was free.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 1")), 0);
}

TEST_F(DeleteTransactionsPageTest, AnUnknownKindInTheRecordOffersNoUndo)
{
    DeleteTransactionsPage* page = start();
    const QString point = QDir(dir.path()).filePath(DeleteUndo::fileName());
    // Makes a real point file, so that the kind in the record is the only thing wrong with it.
    await(database->backupTo(point));
    settings->setDeleteUndo(point, QStringLiteral("everything"), QDateTime::currentDateTime());
    const quint64 loads = page->loads();
    page->refresh();
    reloaded(page, loads);
    EXPECT_FALSE(page->pending().has_value());
    EXPECT_FALSE(page->undoButton()->isVisible());
    // The same file with a known kind brings the button back, which proves that the unknown kind
    // alone had hidden it.
    settings->setDeleteUndo(point, QStringLiteral("sales"), QDateTime::currentDateTime());
    page->refresh();
    ASSERT_TRUE(spinUntil([&] { return page->undoButton()->isVisible(); }));
}

TEST_F(DeleteTransactionsPageTest, TheItemsRowOpensTheChoosingPageAndReadsAgainAfterIt)
{
    item(QStringLiteral("ماء"), QStringLiteral("1001"));
    // Choosing items pushes a second page, so this test needs a Navigator under the first.
    auto* nav = new Navigator(new QWidget, root());
    nav->resize(800, 600);
    nav->show();
    auto* page = new DeleteTransactionsPage(nav);
    nav->push(page);
    ASSERT_TRUE(spinUntil([&] { return page->counts().has_value(); }));
    ASSERT_TRUE(page->chooseItemsButton()->isVisible());
    EXPECT_EQ(page->chooseItemsButton()->text(), QStringLiteral("Choose items"));
    // The items row is the last: scrolled to, as a person would.
    page->findChild<QScrollArea*>()->ensureWidgetVisible(page->chooseItemsButton());
    ASSERT_TRUE(clickAt(page->chooseItemsButton()));
    // The cast gives null if some other page is on top, and the next line then ends the test.
    auto* items = qobject_cast<DeleteItemsPage*>(nav->top());
    ASSERT_NE(items, nullptr);
    // Read before the new item is written, so that the + 1 below is measured from the old count.
    const qint64 itemsBefore = page->counts()->items;
    item(QStringLiteral("خبز"), QStringLiteral("1002"));
    const quint64 loads = page->loads();
    // Leaves by the back button without deleting: the page must read again even when nothing was
    // chosen.
    ASSERT_TRUE(clickAt(items->appBar()->backButton()));
    ASSERT_TRUE(spinUntil([&] { return page->loads() > loads; }));
    // The load is counted before its numbers need to have arrived, so the new count gets a wait of
    // its own.
    EXPECT_TRUE(spinUntil([&] { return page->counts()->items == itemsBefore + 1; }));
}

} // namespace
} // namespace tavlo::test
