#include "tavlo/ui/controls/file_dialog_answer.h"
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "tavlo/ui/repair/widget_backup_dialogs.h"
#include "ui/page_fixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

// The user's folders in a home of the test's own: HOME and the desktop's folder settings point
// into it while the test runs.
class FileDialogFolderTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        _home = qgetenv("HOME");
        _config = qgetenv("XDG_CONFIG_HOME");
        _hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toLocal8Bit());
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    }
    void TearDown() override
    {
        qputenv("HOME", _home);
        if (_hadConfig)
            qputenv("XDG_CONFIG_HOME", _config);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PageTest::TearDown();
    }

    QString documents() const { return QDir(home.path()).filePath(QStringLiteral("Documents")); }

    // The newest dialog named `name` the host was given after `before` dialogs.
    QFileDialog* opened(const QString& name, qsizetype before)
    {
        spinUntil(
            [&] { return host.dialogs.size() > before && host.last() && host.last()->objectName() == name; });
        return host.dialogs.size() > before ? qobject_cast<QFileDialog*>(host.last()) : nullptr;
    }
    static QString folderOf(const QFileDialog* dialog) { return QDir(dialog->directory()).absolutePath(); }

    // A file in a folder of its own, as a shop keeper keeps backups.
    QString fileIn(const QString& folder, const QString& name)
    {
        EXPECT_TRUE(QDir(elsewhere.path()).mkpath(folder));
        QFile file(QDir(QDir(elsewhere.path()).filePath(folder)).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    }

    QTemporaryDir home;
    QTemporaryDir elsewhere;

private:
    QByteArray _home;
    QByteArray _config;
    bool _hadConfig = false;
};

TEST_F(FileDialogFolderTest, AFileDialogStartsInTheDocumentsThenWhereItsKindLastChoseAFile)
{
    WidgetBackupDialogs backups(ContextX::control(root()));
    WidgetSheetFileDialog sheets(ContextX::control(root()));

    // The first restore looks among the user's documents, not in the program's working folder.
    qsizetype before = host.dialogs.size();
    QFuture<std::optional<QString>> picked = backups.chooseOpenPath();
    QFileDialog* open = opened(QStringLiteral("backupOpenDialog"), before);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(folderOf(open), documents());
    const QString backup = fileIn(QStringLiteral("usb/backups"), QStringLiteral("shop.sqlite"));
    open->selectFile(backup);
    static_cast<QDialog*>(open)->done(QDialog::Accepted);
    EXPECT_EQ(await(picked), std::optional<QString>(backup));

    // The next restore starts where that file was; a spreadsheet still among the documents.
    before = host.dialogs.size();
    picked = backups.chooseOpenPath();
    open = opened(QStringLiteral("backupOpenDialog"), before);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(folderOf(open), QFileInfo(backup).absolutePath());
    open->reject();
    EXPECT_EQ(await(picked), std::nullopt);
    before = host.dialogs.size();
    QFuture<std::optional<QString>> sheet = sheets.openSheet(QStringLiteral("Spreadsheets"));
    QFileDialog* sheetDialog = opened(QStringLiteral("sheetFileDialog"), before);
    ASSERT_NE(sheetDialog, nullptr);
    EXPECT_EQ(folderOf(sheetDialog), documents());
    sheetDialog->reject();
    await(sheet);

    // A cancelled dialog keeps the folder; a folder that has gone gives the documents again, and
    // without documents folder the home.
    struct Case {
        const char* what;
        std::function<void()> change;
        QString start;
    };
    const Case cases[] = {
        { "cancelled", [] {}, QFileInfo(backup).absolutePath() },
        { "the folder removed",
            [&] { QDir(QDir(elsewhere.path()).filePath(QStringLiteral("usb"))).removeRecursively(); },
            documents() },
        { "no documents folder", [&] { QDir(documents()).removeRecursively(); },
            QDir(home.path()).absolutePath() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        before = host.dialogs.size();
        picked = backups.chooseOpenPath();
        open = opened(QStringLiteral("backupOpenDialog"), before);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(folderOf(open), c.start);
        open->reject();
        await(picked);
    }
}

// Qt's file dialog writes its settings file with a sync to disk as it is destroyed: a closed one
// stays, hidden and no longer following its folder, until the next file dialog is made.
TEST_F(FileDialogFolderTest, AClosedFileDialogGoesOnlyOnceTheNextIsMade)
{
    WidgetBackupDialogs backups(ContextX::control(root()));
    const QString backup = fileIn(QStringLiteral("usb"), QStringLiteral("shop.sqlite"));
    struct Case {
        const char* what;
        bool accept;
    };
    QPointer<QFileDialog> kept;
    for (const Case& c : { Case { "picked", true }, Case { "cancelled", false } }) {
        SCOPED_TRACE(c.what);
        const qsizetype before = host.dialogs.size();
        QFuture<std::optional<QString>> picked = backups.chooseOpenPath();
        QPointer<QFileDialog> open = opened(QStringLiteral("backupOpenDialog"), before);
        ASSERT_FALSE(open.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kept.isNull()) << "the one closed before goes as the next is made";
        if (c.accept) {
            open->selectFile(backup);
            static_cast<QDialog*>(open)->done(QDialog::Accepted);
            EXPECT_EQ(await(picked), std::optional<QString>(backup));
        } else {
            open->reject();
            EXPECT_EQ(await(picked), std::nullopt);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(open.isNull()) << "not destroyed as it answers";
        EXPECT_FALSE(open->isVisible());
        auto* model = open->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->testOption(QFileSystemModel::DontWatchForChanges));
        kept = open;
    }
    // A dialog of another kind lets go of it too, and still starts where the file was.
    const qsizetype before = host.dialogs.size();
    QFuture<std::optional<QString>> sheet
        = WidgetSheetFileDialog(ContextX::control(root())).openSheet(QStringLiteral("Spreadsheets"));
    QFileDialog* sheetDialog = opened(QStringLiteral("sheetFileDialog"), before);
    ASSERT_NE(sheetDialog, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(folderOf(sheetDialog), documents());
    sheetDialog->reject();
    await(sheet);
}

TEST_F(FileDialogFolderTest, TheCancelCaptionReadsWholeInBothLanguages)
{
    struct Case {
        const char* locale;
        QString cancel;
    };
    for (const Case& c :
        { Case { "ar", QStringLiteral("إلغاء") }, Case { "en", QStringLiteral("Cancel") } }) {
        SCOPED_TRACE(c.locale);
        settings->setLocale(QString::fromLatin1(c.locale));
        const qsizetype before = host.dialogs.size();
        QFuture<std::optional<QString>> picked
            = WidgetBackupDialogs(ContextX::control(root())).chooseOpenPath();
        QFileDialog* open = opened(QStringLiteral("backupOpenDialog"), before);
        ASSERT_NE(open, nullptr);
        auto* buttons = open->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), c.cancel);
        EXPECT_GE(cancel->width(), cancel->fontMetrics().horizontalAdvance(c.cancel)) << "shown whole";
        open->reject();
        await(picked);
    }
}

} // namespace
} // namespace tavlo::test
