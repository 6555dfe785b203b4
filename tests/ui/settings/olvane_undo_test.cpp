/*
 * Runs an import and its undo inside the started application, where the undo replaces the database
 * file under the open screens. The fixture points the undo folders at a temporary directory,
 * starts the shell and pushes a settings page on its navigator. Database access goes through the
 * application each time, because the shell opens the file anew after an undo. One test follows the
 * whole round trip together with other recorded undo points, and the other cancels at the
 * question.
 */
#include "ui/settings/data_exchange_fixture.h"
#include "ui/shell/shell_app_fixture.h"

#include "support/screen_input.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/undo_restore.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace tavlo::test {

namespace {

// The ERP import and its undo in the running application: the undo swaps the file, which the
// shell reopens for every screen.
class OlvaneUndoTest : public ShellAppTest {
protected:
    // The application starts last, so that its first look at the undo folders already finds the
    // temporary directory. Animations are off, so a fold reaches its final state without a delay.
    void SetUp() override
    {
        ShellTest::SetUp();
        FoldSection::setAnimationMs(0);
        const QString folder = dir.path();
        // The path is captured by value, so the stored function does not depend on the fixture
        // object.
        DeleteUndo::folder = [folder] { return folder; };
        MntUndo::folder = [folder] { return folder; };
        startApp();
    }
    // The application closes before the base fixture is torn down. The animation time is static
    // and would otherwise stay at 0 for later tests.
    void TearDown() override
    {
        closeApp();
        FoldSection::setAnimationMs(160);
        ShellTest::TearDown();
    }

    // Returns a page that is ready to use: visible, with its units loaded and the Olvane section
    // open. The navigator receives the page, and tests keep a plain pointer to it.
    SettingsPage* openPage()
    {
        auto* page = new SettingsPage(LockLevel::admin, app->navigator());
        app->navigator()->push(page);
        EXPECT_TRUE(spinUntil([&] { return page->isVisible() && page->units().has_value(); }));
        // A toggle on an open fold would close it, so the state is checked first.
        FoldSection* fold = page->section(QStringLiteral("olvaneData"));
        if (!fold->shownOpen())
            fold->toggle();
        EXPECT_TRUE(spinUntil([&] { return fold->shownOpen(); }));
        return page;
    }
    OlvaneSection* section(SettingsPage* page) const
    {
        return page->section(QStringLiteral("olvaneData"))->findChild<OlvaneSection*>();
    }
    // Sorted, because two lists are compared before and after the undo and the order of the rows
    // is not part of that promise.
    QStringList itemGuids()
    {
        QStringList guids;
        for (const db::ItemView& item : await(app->db().catalogue().allItems()))
            guids << item.mat.guid;
        guids.sort();
        return guids;
    }
    QString snack() const { return app->snackBar()->text(); }
    QString undoCopy() const { return QDir(dir.path()).filePath(UndoRestore::importFileName()); }

    // A point's file.
    QString point(const QString& name)
    {
        // The content is a few plain bytes and no database. These points are never restored here;
        // what counts is whether the file and its setting survive.
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("copy");
        f.close();
        return path;
    }

    // Apart from the application's own directory, so the picked file does not mix with the undo
    // copies.
    QTemporaryDir files;
};

// Checks that an undo returns the items, the link and the shop name together, and sorts the other
// undo points by time: those older than the import are still valid, while later ones belong to
// data that is gone.
TEST_F(OlvaneUndoTest, TheUndoBringsBackTheDataAndTheShopNameAndDropsOnlyLaterPoints)
{
    await(SampleData::load(app->db(), app->settings()));
    app->settings().setShopName(QString());
    // Must not be empty, or the comparison after the undo could pass without any item having come
    // back.
    const QStringList before = itemGuids();
    ASSERT_FALSE(before.isEmpty());
    // A bulk-delete point from before the import stays; a repair point recorded after it goes.
    const QString deletePoint = point(DeleteUndo::fileName());
    // Dated 3600 seconds back, so it is clearly older than the import that follows.
    app->settings().setDeleteUndo(
        deletePoint, QStringLiteral("sales"), QDateTime::currentDateTime().addSecs(-3600));

    SettingsPage* page = openPage();
    const QString path = writeFile(files.path(), QStringLiteral("erp.zip"), packed(erpFile()));
    section(page)->importOlvane();
    ASSERT_TRUE(spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneOpenDialog")) != nullptr; }));
    ASSERT_TRUE(answerOpen(shownDialog(host, QStringLiteral("olvaneOpenDialog")), path));
    ASSERT_TRUE(
        spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneImportDialog")) != nullptr; }));
    // The expected text holds the date between U+2066 and U+2069, the marks that isolate
    // left-to-right text, so it reads correctly inside an Arabic line too.
    EXPECT_EQ(shownDialog(host, QStringLiteral("olvaneImportDialog"))
                  ->findChild<HintText*>(QStringLiteral("olvaneImport.what"))
                  ->text(),
        QStringLiteral("Sample data removed; stock and balances at \u20662026-03-01T08:00:00.000\u2069"));
    press(shownDialog(host, QStringLiteral("olvaneImportDialog")), QStringLiteral("importButton"));
    ASSERT_TRUE(spinUntil([&] {
        return !page->busy() && snack() == QStringLiteral("Imported: 2 items, 1 customers and suppliers.");
    })) << snack().toStdString();
    // The exact list shows that the sample items are gone and not merely joined by the imported
    // ones.
    EXPECT_EQ(itemGuids(), (QStringList { "M-1", "M-2" }));
    EXPECT_EQ(app->settings().shopName(), QStringLiteral("Olvane Store"));
    ASSERT_TRUE(spinUntil([&] { return section(page)->undoButton()->isVisible(); }));

    const QString repairPoint = point(MntUndo::fileName());
    // Dated 60 seconds ahead, so it counts as later than the import however quickly the test gets
    // here.
    app->settings().setMaintUndo(
        repairPoint, QStringLiteral("test"), QDateTime::currentDateTime().addSecs(60));
    // Kept for comparing addresses alone. It must not be dereferenced after the undo, when the
    // shell has another database open.
    db::AppDatabase* imported = &app->db();
    // A real click needs the button inside the visible area, so the page scrolls to it and waits
    // until it can be reached.
    page->scroll()->ensureWidgetVisible(section(page)->undoButton());
    ASSERT_TRUE(spinUntil([&] { return reachable(section(page)->undoButton()); }));
    ASSERT_TRUE(clickAt(section(page)->undoButton()));
    ASSERT_TRUE(spinUntil([&] { return shownDialog(host, QStringLiteral("confirmDialog")) != nullptr; }));
    QDialog* question = shownDialog(host, QStringLiteral("confirmDialog"));
    EXPECT_EQ(question->findChild<ShortBody*>()->hint()->text(),
        QStringLiteral("Undo the last import from Olvane?"));
    press(question, QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] {
        return !page->busy() && snack() == QStringLiteral("Done: data back as before the import");
    })) << snack().toStdString();
    EXPECT_NE(&app->db(), imported) << "the shell reopened the file";
    // Equal lists prove both directions: the sample items returned and the two imported ones left.
    EXPECT_EQ(itemGuids(), before) << "the sample items are back";
    EXPECT_FALSE(await(OlvaneLink::read(app->db())));
    EXPECT_TRUE(app->settings().shopName().isEmpty()) << "the name from before the import";
    EXPECT_TRUE(app->settings().importUndoPath().isEmpty());
    // The copy is used up by the undo, so neither the setting nor the file may offer it a second
    // time.
    EXPECT_FALSE(QFileInfo::exists(undoCopy()));
    EXPECT_EQ(app->settings().deleteUndoPath(), deletePoint) << "older than the import: kept";
    EXPECT_TRUE(app->settings().maintUndoPath().isEmpty()) << "newer than the import: dropped";
    EXPECT_FALSE(QFileInfo::exists(repairPoint));
    ASSERT_TRUE(spinUntil([&] { return !section(page)->undoButton()->isVisible(); }));
    EXPECT_TRUE(spinUntil(
        [&] { return section(page)->linkLine()->text() == QStringLiteral("Not linked to Olvane"); }));
    // The section is opened after the undo, so this shows that the page carried on with the
    // reopened settings.
    FoldSection* shop = page->section(QStringLiteral("shop"));
    shop->toggle();
    EXPECT_TRUE(spinUntil([&] {
        return shop->shownOpen()
            && page->findChild<QLineEdit*>(QStringLiteral("set.shopName"))->text().isEmpty();
    }));
}

// Sets up the undo by hand, without an import, since cancelling depends on nothing but a recorded
// copy.
TEST_F(OlvaneUndoTest, ACancelledUndoKeepsTheCopy)
{
    SettingsPage* page = openPage();
    const QString copy = undoCopy();
    // A true backup of the open database, so that an undo started by mistake would have something
    // to restore.
    await(app->db().backupTo(copy));
    app->settings().setImportUndoPath(copy);
    // The setting changed after the page was opened, so the button has to follow it without a new
    // page.
    ASSERT_TRUE(spinUntil([&] { return section(page)->undoButton()->isVisible(); }));
    section(page)->undoOlvaneImport();
    ASSERT_TRUE(spinUntil([&] { return shownDialog(host, QStringLiteral("confirmDialog")) != nullptr; }));
    press(shownDialog(host, QStringLiteral("confirmDialog")), QStringLiteral("cancelButton"));
    // Gives a wrongly started undo time to show before the copy, its setting and the button are
    // checked.
    spinFor(50);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(app->settings().importUndoPath(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(section(page)->undoButton()->isVisible());
}

} // namespace

} // namespace tavlo::test
