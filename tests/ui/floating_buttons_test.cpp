/*
 * Runs one script over five list pages, each pushed onto a navigator in a shown window, and checks
 * that the floating add button can be reached and opens its editor. The button is tried by click
 * and by touch, when the list is first seen, after the editor is left, after a save, and on a
 * second page made over the rows already stored. A table of lambdas hides what differs between the
 * lists, such as whether the editor is a pushed page or a dialog. All cases share one fixture and
 * its database, so what one case saves is still there for the next.
 */
#include "ui/invoice/editor_fixture.h"
#include "ui/shell/navigator_on_screen.h"

#include "support/screen_input.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/expenses/expenses_page.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/items/items_page.h"
#include "tavlo/ui/parties/parties_page.h"
#include "tavlo/ui/parties/party_edit_page.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace tavlo::test {
namespace {

// Every list's floating add button, pressed the way a person does: at its place on the shown
// window, where whatever lies over it would take the click instead.
class FloatingButtonsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        settings->setCurrency(QStringLiteral("$"));
        settings->setInvoiceTiles(false);
        nav = navigatorOnScreen(root(), home);
        // Presses go to a place on the window, so it has to be exposed before a test aims at
        // anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    }

    // Takes the editor off as its back does and lets the list show again.
    void leaveEditor(QWidget* list)
    {
        // An editor page sits above the list on the navigator and is popped. A dialog leaves the
        // list on top, so in that case the last dialog the host recorded is rejected, if it is
        // still visible.
        if (nav->top() != list) {
            nav->pop();
        } else if (QDialog* open = host.last(); open && open->isVisible()) {
            open->reject();
        }
        // Objects given to deleteLater normally wait for control to return to the event loop,
        // which a running test does not do. Flushing those events by hand removes the closed
        // editor before the button is checked; processEvents then lets the list settle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QWidget* home = nullptr;
    // Set in SetUp. The case lambdas reach it through `this`, so they see whichever page is on top
    // when they are called.
    Navigator* nav = nullptr;
};

// What the script needs to know about one kind of list. The predicates are polled until true, so
// they must bear repeated calls and stay false while there is nothing to see. Each takes the list
// as an argument instead of capturing it, because the script makes two pages from the same case.
struct ListCase {
    const char* what;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<QPushButton*(QWidget* list)> button;
    // The list shows its read's answer: nothing yet, or rows.
    std::function<bool(QWidget* list)> showsNothing;
    std::function<bool(QWidget* list)> showsRows;
    // The add button's editor is open (a page over the list or a dialog).
    std::function<bool(QWidget* list)> editorOpen;
    // Saves a new entry through the open editor; the editor closes back to the list.
    std::function<void(QWidget* list)> save;
};

// The cast is unchecked, so this is only for pages made as DocListPage. Rebuilding on every call
// keeps a polled predicate from reading a display that still has a rebuild pending.
DocListPage* asDocList(QWidget* w)
{
    auto* list = static_cast<DocListPage*>(w);
    list->rebuildNow();
    return list;
}

bool docListHasRows(QWidget* w)
{
    // `days` is tested first: until it is set, a list counts neither as empty nor as having rows,
    // so the script goes on waiting.
    DocListPage* list = asDocList(w);
    return list->days && list->emptyText().isEmpty() && list->model()->rowCount() > 0;
}

TEST_F(FloatingButtonsTest, EveryListsAddButtonTakesAClickAndATouchEmptyWithRowsAndAfterTheEditor)
{
    // The sales case types this item's code, 6201, into the invoice, so the item and its stock
    // must exist before the loop starts.
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    post(20, tea, 10, 4); // stock for the sale; purchases are a list of their own

    const ListCase cases[] = {
        { "sales", [](QWidget* parent) -> QWidget* { return new DocListPage(22, parent); },
            [](QWidget* w) { return static_cast<DocListPage*>(w)->addButton(); },
            [](QWidget* w) { return asDocList(w)->days && !asDocList(w)->emptyText().isEmpty(); },
            docListHasRows, [this](QWidget*) { return qobject_cast<InvoicePage*>(nav->top()) != nullptr; },
            [this](QWidget* list) {
                // Each step waits for the one before: typing starts once loading is over, and
                // saving once the code has become a line. rebuildNow brings the panel up to date
                // before its button is used. QTest sends these events to the widgets themselves,
                // so unlike the add button they are not tested for being covered.
                auto* editor = qobject_cast<InvoicePage*>(nav->top());
                ASSERT_TRUE(spinUntil([&] { return !editor->state().loading; }));
                QTest::keyClicks(editor->codeField(), QStringLiteral("6201"));
                QTest::keyClick(editor->codeField(), Qt::Key_Return);
                ASSERT_TRUE(spinUntil([&] { return !editor->state().lines.empty(); }));
                editor->rebuildNow();
                QTest::mouseClick(editor->totalsPanel()->saveButton(), Qt::LeftButton);
                ASSERT_TRUE(spinUntil([&] { return nav->top() == list; })) << snack().toStdString();
            } },
        { "receipt vouchers", [](QWidget* parent) -> QWidget* { return new DocListPage(7, parent); },
            [](QWidget* w) { return static_cast<DocListPage*>(w)->addButton(); },
            [](QWidget* w) { return asDocList(w)->days && !asDocList(w)->emptyText().isEmpty(); },
            docListHasRows, [this](QWidget*) { return qobject_cast<VoucherPage*>(nav->top()) != nullptr; },
            // The voucher itself goes straight to the database: the list must show it either way.
            [this](QWidget* list) {
                // The editor is left unsaved and the voucher is written behind the page's back.
                // Nothing here tells the list about it, so the script's wait for rows passes only
                // if the page picks up the change itself.
                leaveEditor(list);
                db::TakePaymentsCompanion v;
                v.guid = db::newGuid();
                v.pType = 7;
                v.pNum = await(database->posting().nextVoucherNumber(7));
                v.pDate = QDateTime::currentDateTime();
                v.csId = nullptr;
                v.total = 5;
                await(database->posting().saveVoucher(std::move(v)));
            } },
        { "items", [](QWidget* parent) -> QWidget* { return new ItemsPage(parent); },
            [](QWidget* w) { return static_cast<ItemsPage*>(w)->addButton(); },
            [](QWidget*) { return false; }, // the shop already has its tea
            [](QWidget* w) { return static_cast<ItemsPage*>(w)->view() == ItemsPage::View::flat; },
            [this](QWidget*) { return qobject_cast<ItemEditPage*>(nav->top()) != nullptr; },
            [this](QWidget* list) {
                // The cast needs no null check, since editorOpen has just succeeded with the same
                // one.
                auto* card = qobject_cast<ItemEditPage*>(nav->top());
                card->_aNa->setText(QStringLiteral("ماء"));
                card->_save();
                ASSERT_TRUE(spinUntil([&] { return nav->top() == list; })) << snack().toStdString();
            } },
        { "customers", [](QWidget* parent) -> QWidget* { return new PartiesPage(1, parent); },
            [](QWidget* w) { return static_cast<PartiesPage*>(w)->addButton(); },
            [](QWidget* w) {
                // Rows may be missing merely because the read is still running, so both predicates
                // for this page also require that it is not busy.
                auto* page = static_cast<PartiesPage*>(w);
                return !page->busy() && page->rows(1).empty();
            },
            [](QWidget* w) {
                auto* page = static_cast<PartiesPage*>(w);
                return !page->busy() && !page->rows(1).empty();
            },
            [this](QWidget*) { return qobject_cast<PartyEditPage*>(nav->top()) != nullptr; },
            [this](QWidget* list) {
                auto* card = qobject_cast<PartyEditPage*>(nav->top());
                card->_aNa->setText(QStringLiteral("زبون"));
                card->_save();
                ASSERT_TRUE(spinUntil([&] { return nav->top() == list; })) << snack().toStdString();
            } },
        { "expense kinds", [](QWidget* parent) -> QWidget* { return new ExpensesPage(parent); },
            [](QWidget* w) { return static_cast<ExpensesPage*>(w)->addButton(); },
            // No note stands in for its empty list.
            [](QWidget* w) { return static_cast<ExpensesPage*>(w)->list()->model()->rowCount() == 0; },
            [](QWidget* w) {
                // The check for an empty list above only counts rows, so it can hold before the
                // read has answered. The first wait may then end early, and the button has to be
                // reachable at that moment too.
                auto* page = static_cast<ExpensesPage*>(w);
                return page->list()->model()->rowCount() > 0;
            },
            [this](QWidget*) {
                // A closed dialog can still be found by name until it is deleted, so being visible
                // is what counts as open.
                QDialog* open = dialog(QStringLiteral("expenseDialog"));
                return open && open->isVisible();
            },
            [this](QWidget*) {
                QDialog* open = dialog(QStringLiteral("expenseDialog"));
                fill(open, QStringLiteral("expense.aNa"), QStringLiteral("كهرباء"));
                press(open, QStringLiteral("expense.save"));
            } },
    };

    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* list = c.make(nav);
        nav->push(list);
        // Either answer will do, because some lists have rows from the start: the items list
        // already holds the tea.
        ASSERT_TRUE(spinUntil([&] { return c.showsNothing(list) || c.showsRows(list); }));
        QPushButton* add = c.button(list);

        // As first seen, empty or not: a click opens the editor, and its back returns.
        EXPECT_TRUE(reachable(add)) << "as first seen: " << coveredBy(add).toStdString();
        EXPECT_TRUE(clickAt(add));
        ASSERT_TRUE(spinUntil([&] { return c.editorOpen(list); })) << "click";
        leaveEditor(list);
        ASSERT_EQ(nav->top(), list);
        EXPECT_TRUE(reachable(add)) << "after the editor's back: " << coveredBy(add).toStdString();

        // A touch opens it too; what it saves shows in the list, the button still over it.
        EXPECT_TRUE(tapAt(add));
        ASSERT_TRUE(spinUntil([&] { return c.editorOpen(list); })) << "touch";
        c.save(list);
        // A failed ASSERT inside a save lambda returns only from the lambda. This check stops the
        // test if an editor page is still on top.
        ASSERT_EQ(nav->top(), list);
        ASSERT_TRUE(spinUntil([&] { return c.showsRows(list); }));
        // Lets the changes brought by the new rows be handled, so the button is judged where it
        // finally lies.
        QCoreApplication::processEvents();
        EXPECT_TRUE(reachable(add)) << "after a save: " << coveredBy(add).toStdString();
        nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Opened again over rows it already has.
        list = c.make(nav);
        nav->push(list);
        // Only rows are accepted this time, since the first pass has stored at least one entry.
        ASSERT_TRUE(spinUntil([&] { return c.showsRows(list); }));
        QCoreApplication::processEvents();
        // `add` still points to the popped page's button, so it must be fetched again from the new
        // page before use.
        add = c.button(list);
        EXPECT_TRUE(reachable(add)) << "with rows: " << coveredBy(add).toStdString();
        EXPECT_TRUE(clickAt(add));
        ASSERT_TRUE(spinUntil([&] { return c.editorOpen(list); })) << "click over rows";
        leaveEditor(list);
        // Takes the second page off too, so the next case starts without this one's list beneath
        // it.
        nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace tavlo::test
