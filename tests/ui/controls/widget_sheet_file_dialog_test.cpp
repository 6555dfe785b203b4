/*
 * Takes the spreadsheet file dialog through one accepted file, one rejection and one call with no
 * screen, the last two ending in an empty optional. openSheet hands back a future, so an open
 * dialog must be found and answered before its result is awaited.
 */
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "ui/page_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

class SheetFileDialogTest : public PageTest {
protected:
    QFileDialog* waitFileDialog()
    {
        spinUntil([this] { return dialog("sheetFileDialog") != nullptr; });
        return qobject_cast<QFileDialog*>(dialog("sheetFileDialog"));
    }
    QTemporaryDir folder;
};

TEST_F(SheetFileDialogTest, OpensOneSpreadsheetOrNothing)
{
    // The dialog's mode takes existing files only, so the file has to be on disk before the name
    // is accepted.
    QFile file(QDir(folder.path()).filePath(QStringLiteral("count.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,2\n");
    file.close();

    WidgetSheetFileDialog dialogs(ContextX::control(root()));
    QFuture<std::optional<QString>> picked = dialogs.openSheet(QStringLiteral("Spreadsheets"));
    QFileDialog* files = waitFileDialog();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(files->nameFilters(), QStringList({ QStringLiteral("Spreadsheets (*.xlsx *.csv *.txt)") }));
    files->setDirectory(folder.path());
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("count.csv"));
    // QDialog's accept is public and virtual, so the call through the base still runs
    // QFileDialog's own handling of the typed name.
    static_cast<QDialog*>(files)->accept();
    const std::optional<QString> path = await(picked);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("count.csv"));

    picked = dialogs.openSheet(QStringLiteral("Spreadsheets"));
    // The first dialog may still be found under the same name, so the wait goes on until a
    // different one appears. Rejecting the old one would leave the second pick unanswered.
    ASSERT_TRUE(spinUntil([&] {
        QDialog* next = dialog("sheetFileDialog");
        return next && next != files;
    }));
    dialog("sheetFileDialog")->reject();
    EXPECT_FALSE(await(picked).has_value());

    ControlContext gone = ContextX::control(root());
    gone.screen = nullptr;
    EXPECT_FALSE(await(WidgetSheetFileDialog(gone).openSheet(QStringLiteral("x"))).has_value());
}

} // namespace
} // namespace tavlo::test
