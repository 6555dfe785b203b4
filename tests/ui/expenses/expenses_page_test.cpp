/*
 * Drives the expenses page against a database seeded with ten expense kinds and checks adding,
 * renaming, cancelling, deleting and the dialog itself. Most tests skip the dialog and hand the
 * page a ready-made answer through _apply, so the page's own handling of that answer is what gets
 * checked. Work finishes asynchronously: the helpers wait on the page's count of finished actions,
 * and the tests then wait for the list to change before reading it. Some results are read back
 * from the database as well, so a stale list cannot hide a wrong write.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/l10n/app_localizations_en.h"

#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/ui/expenses/expense_edit_dialog.h"
#include "tavlo/ui/expenses/expenses_page.h"

#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace tavlo::test {

namespace {

ExpenseEdit closedWith(ExpenseEdit::Action action, const QString& aNa = {}, const QString& eNa = {})
{
    ExpenseEdit edit;
    edit.action = action;
    edit.aNa = aNa;
    edit.eNa = eNa;
    return edit;
}

class ExpensesPageTest : public PageTest {
protected:
    ExpensesPage* start()
    {
        auto* page = add<ExpensesPage>();
        page->resize(600, 700);
        page->show();
        return page;
    }
    void waitRows(ExpensesPage* page, size_t n)
    {
        // Waits for an exact count, so stopping short or overshooting both time out, and the
        // failure prints the count reached. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(spinUntil([&] { return page->expenses().size() == n; })) << page->expenses().size();
    }
    void apply(ExpensesPage* page, const std::optional<db::Expense>& e, const ExpenseEdit& edit)
    {
        // The count is taken before the call, so an action that finishes at once is still seen. It
        // has to rise for cancels and for saves that store nothing too, because tests wait here
        // for those as well.
        const int before = page->actionsDone();
        page->_apply(e, edit);
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Deletes `e` through the dialog's answer and the question, answered with OK.
    void remove(ExpensesPage* page, const db::Expense& e)
    {
        const int before = page->actionsDone();
        // Two waits in order: first for a new dialog, so that OK is pressed on a question already
        // asked, then for the action to end. A refused deletion passes through both, so the
        // refusal comes after the question.
        const int dialogs = host.dialogs.size();
        page->_apply(e, closedWith(ExpenseEdit::Action::remove));
        ASSERT_TRUE(spinUntil([&] { return host.dialogs.size() > dialogs; }));
        press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Writes the row directly, without the posting code, so a test can have a voucher that is
    // already deleted: isDelete 0 makes it live, 1 deleted.
    qint64 addVoucher(qint64 expId, int isDelete)
    {
        return await(database->run([=](db::DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, ExpID, Total, "
                               "IsDelete) VALUES (?, 8, 1, ?, ?, 50, ?)"),
                { db::newGuid(), QDateTime::currentDateTime(), expId, isDelete },
                { QStringLiteral("tblTakePayment") });
        }));
    }
    void deleteVouchers()
    {
        // Has no WHERE clause, so every voucher is marked deleted; the rows themselves stay in the
        // table.
        await(database->run([](db::DbContext& c) {
            c.execute(QStringLiteral("UPDATE tblTakePayment SET IsDelete = 1"), {},
                { QStringLiteral("tblTakePayment") });
        }));
    }
};

TEST_F(ExpensesPageTest, TheSeededKindsShowByKeyWithTheirEnglishNameWhenThereIsOne)
{
    ExpensesPage* page = start();
    waitRows(page, 10);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Expenses"));
    EXPECT_TRUE(std::is_sorted(page->expenses().begin(), page->expenses().end(),
        [](const db::Expense& a, const db::Expense& b) { return a.expId < b.expId; }));

    // No expense given means a new one. The padded Arabic name must come back trimmed and the
    // blank English one empty.
    apply(page, std::nullopt,
        closedWith(ExpenseEdit::Action::save, QStringLiteral("  نقل "), QStringLiteral("   ")));
    waitRows(page, 11);
    const db::Expense added = page->expenses().back();
    EXPECT_EQ(added.aNa, QStringLiteral("نقل"));
    EXPECT_EQ(added.eNa, QString());
    // 36 characters is a GUID's 32 hex digits plus 4 hyphens, so it is stored without braces.
    EXPECT_EQ(added.guid.size(), 36);
    EXPECT_EQ(page->model()->index(10, 0).data(ExpensesPage::subtitleRole).toString(), QString());

    // Renaming keeps the key; a duplicate name is taken as it is.
    apply(page, added,
        closedWith(ExpenseEdit::Action::save, page->expenses().front().aNa, QStringLiteral(" Transport ")));
    // Renaming leaves the count at 11, so waitRows could not notice it; the wait is for the new
    // text.
    ASSERT_TRUE(spinUntil([&] { return page->expenses().back().eNa == QStringLiteral("Transport"); }));
    EXPECT_EQ(page->expenses().back().expId, added.expId);
    EXPECT_EQ(page->expenses().back().aNa, page->expenses().front().aNa);
}

TEST_F(ExpensesPageTest, OnlyAnEnglishNameOrACancelSavesNothing)
{
    ExpensesPage* page = start();
    waitRows(page, 10);
    apply(page, std::nullopt,
        closedWith(ExpenseEdit::Action::save, QStringLiteral("  "), QStringLiteral("Rent")));
    // The cancels carry a name that would show up if the action were ignored, once for a new kind
    // and once over the first stored one.
    apply(page, std::nullopt, closedWith(ExpenseEdit::Action::cancel, QStringLiteral("ملغى")));
    apply(page, page->expenses().front(), closedWith(ExpenseEdit::Action::cancel, QStringLiteral("ملغى")));
    EXPECT_EQ(await(database->ledger().expensesList()).size(), 10u);
    EXPECT_NE(await(database->ledger().expensesList()).front().aNa, QStringLiteral("ملغى"));
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(ExpensesPageTest, AKindALiveVoucherNamesIsRefusedUntilThatVoucherIsDeleted)
{
    ExpensesPage* page = start();
    waitRows(page, 10);
    // Taken as copies because the page's list changes as kinds go, and `used` is needed again at
    // the end.
    const db::Expense used = page->expenses()[0];
    const db::Expense pastUse = page->expenses()[1];
    addVoucher(used.expId, 0);
    addVoucher(pastUse.expId, 1);

    remove(page, used);
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete: used on vouchers"));
    EXPECT_EQ(await(database->ledger().expensesList()).size(), 10u);

    // Named only by a deleted voucher: it goes quietly.
    snackBar->hide();
    remove(page, pastUse);
    waitRows(page, 9);
    EXPECT_TRUE(snack().isEmpty());

    deleteVouchers();
    remove(page, used);
    waitRows(page, 8);
    // Deletion only marks the row: it leaves the list, yet a lookup by key still finds it.
    EXPECT_EQ(await(database->ledger().expenseById(used.expId))->isDelete, 1);
}

TEST_F(ExpensesPageTest, TheDialogOffersDeleteOnlyForAStoredKind)
{
    ExpensesPage* page = start();
    waitRows(page, 10);
    page->_edit(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("expenseDialog")) != nullptr; }));
    QDialog* fresh = dialog(QStringLiteral("expenseDialog"));
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("Add - Expense"));
    EXPECT_EQ(fresh->findChild<QPushButton*>(QStringLiteral("expense.delete")), nullptr);
    // QPointer turns null if the dialog is destroyed, so the wait can ask about it whether it is
    // hidden or already gone.
    QPointer<QDialog> cancelled = fresh;
    press(fresh, QStringLiteral("cancelButton"));
    // Closed is enough: its deletion waits for an event loop below this one.
    ASSERT_TRUE(spinUntil([&] { return !cancelled || !cancelled->isVisible(); }));

    const db::Expense first = page->expenses().front();
    // Emits the list's signal directly, so no mouse position is involved; row 0 is the kind copied
    // just above.
    page->list()->clicked(page->model()->index(0, 0));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("expenseDialog")) != nullptr; }));
    QDialog* stored = dialog(QStringLiteral("expenseDialog"));
    EXPECT_EQ(stored->windowTitle(), first.aNa);
    EXPECT_NE(stored->findChild<QPushButton*>(QStringLiteral("expense.delete")), nullptr);
    EXPECT_EQ(stored->findChild<QLineEdit*>(QStringLiteral("expense.aNa"))->text(), first.aNa);
}

} // namespace

} // namespace tavlo::test
