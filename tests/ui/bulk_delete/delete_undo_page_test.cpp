/*
 * Runs the undo of a bulk delete in the whole application, because it replaces the database file
 * under open screens. Each test writes a sale, opens the delete page from the dashboard, deletes
 * all sales and then asks for the undo. One path confirms and checks page, dashboard, settings and
 * point file; the other cancels and checks that the undo is still on offer. The database object
 * changes with the undo, so helpers ask app->db() afresh on each call.
 */
#include "ui/shell/shell_app_fixture.h"

#include "support/screen_input.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace tavlo::test {

namespace {

// The undo of the last delete in the running application: the file is swapped and reopened by the
// shell, and every screen follows the new database.
class DeleteUndoPageTest : public ShellAppTest {
protected:
    void SetUp() override
    {
        // Calls the set-up of ShellTest, not of the direct base, and starts the application
        // itself, so that the undo folder is in place before startApp() runs.
        ShellTest::SetUp();
        QString folder = dir.path();
        DeleteUndo::folder = [folder] { return folder; };
        startApp();
    }
    // A sale of today, created and changed at `at`.
    void sale(const QDateTime& at)
    {
        // IDate is the present moment whatever `at` says, so the sale counts for today even if
        // `at` falls before midnight. INum is taken from `at`, so two sales with the same `at`
        // share a number.
        await(app->db().transaction([at](db::DbContext& c) {
            c.execute(QStringLiteral(
                          "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, Total, LTotal, "
                          "CreatedAt, UpdatedAt) VALUES (?, 22, ?, ?, 1, 40, 40, ?, ?)"),
                { db::newGuid(), qint64(at.toMSecsSinceEpoch() % 100000), QDateTime::currentDateTime(), at,
                    at },
                { QStringLiteral("tblSaleInvoice") });
        }));
    }
    DashboardPage* home() const { return app->findChild<DashboardPage*>(); }
    // Empty while the dashboard or its summary is missing. A wait for 0 can therefore not succeed
    // on a card that has not loaded yet.
    std::optional<int> homeSales() const
    {
        DashboardPage* h = home();
        if (!h || !h->todayCard()->summary())
            return std::nullopt;
        return int(h->todayCard()->summary()->saleCount);
    }
    QString snack() const { return app->snackBar()->text(); }
};

TEST_F(DeleteUndoPageTest, UndoWithLaterDocumentsAsksWithTheirCountAndBringsTheDataBack)
{
    // A minute back puts the sale clearly before the undo point, so it is not counted among the
    // later documents.
    sale(QDateTime::currentDateTime().addSecs(-60));
    ASSERT_TRUE(spinUntil([&] { return homeSales() == 1; }));
    DeleteTransactionsPage::open(home());
    auto* page = qobject_cast<DeleteTransactionsPage*>(app->navigator()->top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(spinUntil([&] { return page->counts() && page->counts()->sales == 1; }));

    page->_delete(db::WipeKind::sales);
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("wipeDialog")) != nullptr; }));
    press(dialog(QStringLiteral("wipeDialog")), QStringLiteral("okButton"));
    // Both are needed: the button tells that the point is recorded, and the idle state that the
    // page will accept the next action.
    ASSERT_TRUE(spinUntil([&] { return page->undoButton()->isVisible() && !page->busy(); }));
    EXPECT_EQ(page->counts()->sales, 0);
    ASSERT_TRUE(spinUntil([&] { return homeSales() == 0; }));

    // Two sales saved after the delete, in a later second than its point.
    const QDateTime later = app->settings().deleteUndoAt()->addSecs(5);
    sale(later);
    sale(later);
    // Kept only to compare addresses. After the undo it may point to a destroyed object and must
    // not be followed.
    db::AppDatabase* before = &app->db();
    ASSERT_TRUE(clickAt(page->undoButton()));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    QDialog* question = dialog(QStringLiteral("confirmDialog"));
    EXPECT_EQ(question->findChild<ShortBody*>()->hint()->text(),
        QStringLiteral("Undo the last delete? 2 later documents lost"));
    press(question, QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] {
        return snack() == QStringLiteral("The delete of Sales invoices was undone.");
    })) << snack().toStdString();
    EXPECT_NE(&app->db(), before) << "the shell reopened the file";
    // The restored file holds 1 sale, not 3: the two written after the point are gone, as the
    // question warned.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && page->counts() && page->counts()->sales == 1; }));
    // A point serves once. After the undo the button, the record and the file are all gone.
    EXPECT_FALSE(page->undoButton()->isVisible());
    EXPECT_TRUE(app->settings().deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(DeleteUndo::fileName())));
    // Home reads the restored file: the one sale from before the delete.
    EXPECT_TRUE(spinUntil([&] { return homeSales() == 1; })) << homeSales().value_or(-1);
}

// No document follows the delete here, so the question must leave out the count instead of
// speaking of 0 documents.
TEST_F(DeleteUndoPageTest, UndoWithoutLaterDocumentsAsksThePlainQuestion)
{
    sale(QDateTime::currentDateTime().addSecs(-60));
    DeleteTransactionsPage::open(home());
    auto* page = qobject_cast<DeleteTransactionsPage*>(app->navigator()->top());
    ASSERT_TRUE(spinUntil([&] { return page->counts() && page->counts()->sales == 1; }));
    page->_delete(db::WipeKind::sales);
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("wipeDialog")) != nullptr; }));
    press(dialog(QStringLiteral("wipeDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return page->undoButton()->isVisible() && !page->busy(); }));
    page->_undoLast();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    QDialog* question = dialog(QStringLiteral("confirmDialog"));
    EXPECT_EQ(question->findChild<ShortBody*>()->hint()->text(), QStringLiteral("Undo the last delete?"));
    // Cancelled: the point stays.
    press(question, QStringLiteral("cancelButton"));
    // Cancelling gives no signal, so a short pause lets an undo that started by mistake become
    // visible.
    spinFor(50);
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(app->settings().deleteUndoPath().isEmpty());
    EXPECT_TRUE(page->undoButton()->isVisible());
}

} // namespace
} // namespace tavlo::test
