/*
 * Drives the import of an items sheet from the settings page through its widgets, and checks what
 * the user is shown against what reaches the catalogue. Each test opens the page as admin and
 * unfolds the import section before it uses the helpers. importFile() then taps the button and
 * answers the file dialog, and preview() waits for the resulting dialog. A sheet that can't be
 * previewed is reported by a snack message instead, which expectSnack() waits for. The last test
 * leaves importing aside and saves the template file through scripted save dialogs.
 */
#include "ui/settings/data_exchange_fixture.h"
#include "ui/settings/settings_page_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/ui/settings/items_import_dialog.h"
#include "tavlo/ui/settings/items_import_section.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace tavlo::test {

namespace {

class ItemsImportSectionTest : public SettingsPageTest {
protected:
    ItemsImportSection* section() const
    {
        return find<ItemsImportSection>(QStringLiteral("section.importItems"));
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        return writeFile(files.path(), name, bytes);
    }
    int itemCount() { return int(await(database->catalogue().allItems()).size()); }

    // The import button pressed where it stands and the sheet picked in its dialog.
    void importFile(const QString& path)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so callers
        // still have to check what preview() gives them.
        tap(section()->importButton());
        ASSERT_TRUE(
            spinUntil([&] { return shownDialog(host, QStringLiteral("sheetFileDialog")) != nullptr; }));
        ASSERT_TRUE(answerOpen(shownDialog(host, QStringLiteral("sheetFileDialog")), path));
    }
    ItemsImportDialog* preview()
    {
        // The dialog counts only once the page is no longer busy. If that state isn't reached in
        // time the result is null, so tests assert on it before using the pointer.
        if (!spinUntil([&] {
                return !page->busy() && shownDialog(host, QStringLiteral("itemsImportDialog")) != nullptr;
            }))
            return nullptr;
        return qobject_cast<ItemsImportDialog*>(shownDialog(host, QStringLiteral("itemsImportDialog")));
    }
    void expectSnack(const QString& message)
    {
        EXPECT_TRUE(spinUntil([&] { return !page->busy() && snack() == message; }))
            << snack().toStdString() << " instead of " << message.toStdString();
        // Runs the clock on by the snack's full show time. The broken workbook and the NUL text
        // expect the same message one after the other, so one left standing would satisfy the
        // second wait too early.
        timers.advance(SnackBar::showMs);
    }

    // Sheets and saved files live here; the directory is removed with the fixture, so no test sees
    // another's files.
    QTemporaryDir files;
};

// A CSV items file: the header, then the rows.
QByteArray sheet(const QStringList& rows, const QString& header = QStringLiteral("Code,Name,Unit,Sale price"))
{
    return (QStringList { header } + rows).join(QStringLiteral("\r\n")).toUtf8();
}

TEST_F(ItemsImportSectionTest, NineBadRowsShowEightAndNothingToImport)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("importItems"));
    // arg() fills both markers with the same number: i = 3 gives 903,,piece,3.
    QStringList rows;
    // Codes no item carries and no names: each row needs a name.
    for (int i = 1; i <= 9; ++i)
        rows << QStringLiteral("90%1,,piece,%1").arg(i);
    importFile(file(QStringLiteral("bad.csv"), sheet(rows)));
    ItemsImportDialog* shown = preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Import preview"));
    EXPECT_EQ(shown->countsLine()->text(), QStringLiteral("0 new, 0 updated, 9 rows with errors"));
    QStringList expected;
    for (int i = 1; i <= 8; ++i)
        expected << QStringLiteral("Line %1: name").arg(i + 1);
    expected << QStringLiteral("…");
    EXPECT_EQ(shown->badLines(), expected);
    EXPECT_TRUE(shown->rowLines().isEmpty());
    EXPECT_FALSE(shown->importButton()->isEnabled());
    // Eight lines and the ellipsis, each in a label of its own.
    EXPECT_EQ(shown->findChildren<QLabel*>(QStringLiteral("itemsImport.bad")).size(), 9);

    // All four header columns are known to the import, so no line about ignored ones is made.
    EXPECT_EQ(shown->ignoredLine(), nullptr);
    press(shown, QStringLiteral("cancelButton"));
    spinFor(20);
    EXPECT_FALSE(page->busy());

    // The rows with errors saved as a CSV file, all nine.
    auto dialogs = std::make_shared<ScriptedSaveDialogs>();
    dialogs->path = QDir(files.path()).filePath(QStringLiteral("errors.csv"));
    page->setSaveDialogs(dialogs);
    importFile(file(QStringLiteral("bad.csv"), sheet(rows)));
    shown = preview();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->saveButton(), nullptr);
    tap(shown->saveButton());
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(*dialogs->path); }));
    QFile saved(*dialogs->path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(saved.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and nine rows; a line break at the end of the file adds no entry, since empty
    // parts are skipped.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], QStringLiteral("2,901,,name"));
    EXPECT_EQ(lines[9], QStringLiteral("10,909,,name"));
    press(shown, QStringLiteral("cancelButton"));
    spinFor(20);
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(ItemsImportSectionTest, SevenImportableRowsShowSixThenImport)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("importItems"));
    QStringList rows;
    // The price is joined on by hand because arg() would read %1500 as marker 15. For i = 3 the
    // row is 703,Item 3,crate,3500,red and the preview shows 3,500.00.
    for (int i = 1; i <= 7; ++i)
        rows << QStringLiteral("70%1,Item %1,crate,").arg(i) + QString::number(i) + QStringLiteral("500,red");
    rows << QStringLiteral("801,,crate,12,blue");
    importFile(
        file(QStringLiteral("items.csv"), sheet(rows, QStringLiteral("Code,Name,Unit,Sale price,Colour"))));
    ItemsImportDialog* shown = preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->countsLine()->text(), QStringLiteral("7 new, 0 updated, 1 rows with errors"));
    ASSERT_NE(shown->ignoredLine(), nullptr);
    EXPECT_EQ(shown->ignoredLine()->text(), QStringLiteral("Ignored columns: Colour"));
    QStringList expected;
    // The isolate characters around the price keep it left to right in text of either direction.
    for (int i = 1; i <= 6; ++i)
        expected << QStringLiteral("+ Item %1  \u2066%1,500.00\u2069").arg(i);
    expected << QStringLiteral("…");
    EXPECT_EQ(shown->rowLines(), expected);
    EXPECT_EQ(shown->badLines(), QStringList { QStringLiteral("Line 9: name") });
    ASSERT_TRUE(shown->importButton()->isEnabled());
    tap(shown->importButton());
    // All seven items share the unit crate, so one unit is added, not seven.
    expectSnack(QStringLiteral("Done: 7 new, 0 updated, 1 units"));
    EXPECT_EQ(itemCount(), 7);
}

TEST_F(ItemsImportSectionTest, ThePreviewAnswersEscapeAndEnter)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("importItems"));
    // The keys go where the window system sends them: to the dialog's focused widget.
    const auto key = [](QDialog* dialog, Qt::Key k) {
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, k);
    };

    // Nothing to import: Enter leaves the question open.
    importFile(file(QStringLiteral("bad.csv"), sheet({ "901,,box,4" })));
    // A QPointer, because the dialog may be deleted once it closes; the waits below accept a
    // deleted dialog as well as a hidden one.
    QPointer<ItemsImportDialog> shown = preview();
    ASSERT_NE(shown, nullptr);
    key(shown, Qt::Key_Return);
    EXPECT_TRUE(shown->isVisible());
    key(shown, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return (!shown || !shown->isVisible()) && !page->busy(); }));

    // Escape cancels and writes nothing; the section asks again.
    const QString path = file(QStringLiteral("two.csv"), sheet({ "501,Tea,box,4", "502,Rice,bag,9" }));
    importFile(path);
    shown = preview();
    ASSERT_NE(shown, nullptr);
    key(shown, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return (!shown || !shown->isVisible()) && !page->busy(); }));
    EXPECT_EQ(itemCount(), 0);

    // Enter imports, as Import does.
    importFile(path);
    shown = preview();
    ASSERT_NE(shown, nullptr);
    // Still two new items: the cancelled run on the same file left nothing behind to update.
    EXPECT_EQ(shown->countsLine()->text(), QStringLiteral("2 new, 0 updated, 0 rows with errors"));
    key(shown, Qt::Key_Return);
    expectSnack(QStringLiteral("Done: 2 new, 0 updated, 2 units"));
    EXPECT_EQ(itemCount(), 2);
}

TEST_F(ItemsImportSectionTest, UnreadableSheetsAreAnsweredAndNothingIsWritten)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("importItems"));
    const QByteArray legacy = bytesOf({ 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0 });
    // All five files are written while this table is built. The NUL text passes its length, 8,
    // since a QByteArray made from the bare literal would end at the NUL. The codes file is
    // separated by semicolons, and its message shows the two headers split; with no headers at all
    // a dash stands in.
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        { "an old workbook", file(QStringLiteral("old.xls"), legacy),
            QStringLiteral("Old .xls or password-protected: resave as .xlsx") },
        { "a broken workbook", file(QStringLiteral("broken.xlsx"), QByteArray("PK\x03\x04 not a workbook")),
            QStringLiteral("Can't read this file: choose .xlsx or .csv") },
        { "text with a NUL", file(QStringLiteral("nul.csv"), QByteArray("Name\n\0x", 8)),
            QStringLiteral("Can't read this file: choose .xlsx or .csv") },
        { "no name column", file(QStringLiteral("codes.csv"), QByteArray("Code;Price\r\n1;2\r\n")),
            QStringLiteral("No name column. File headers: Code | Price") },
        { "an empty file", file(QStringLiteral("empty.csv"), QByteArray()),
            QStringLiteral("No name column. File headers: -") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        importFile(c.path);
        // Comes before the checks below because it waits for the page to finish; only then does a
        // missing preview mean that none is coming.
        expectSnack(c.message);
        EXPECT_EQ(shownDialog(host, QStringLiteral("itemsImportDialog")), nullptr);
        EXPECT_EQ(itemCount(), 0);
    }
}

TEST_F(ItemsImportSectionTest, TheTemplateIsSavedInTheLanguageOfTheSettings)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("importItems"));
    auto dialogs = std::make_shared<ScriptedSaveDialogs>();
    page->setSaveDialogs(dialogs);
    const struct {
        const char* locale;
        bool arabic;
    } cases[] = { { "en", false }, { "ar", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        settings->setLocale(QString::fromLatin1(c.locale));
        // A path for each language, so the wait for the file can't be met by the one saved in the
        // pass before.
        dialogs->path = QDir(files.path()).filePath(QStringLiteral("template-%1.csv").arg(c.locale));
        tap(section()->templateButton());
        ASSERT_TRUE(spinUntil([&] { return !page->busy() && QFile::exists(*dialogs->path); }));
        EXPECT_EQ(dialogs->names.last(), QStringLiteral("tavlo-items.csv"));
        QFile saved(*dialogs->path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), CsvImport::templateFile(c.arabic));
    }
    EXPECT_TRUE(snack().isEmpty()) << "no message";

    // An existing file is replaced only when the user agrees.
    dialogs->replace = false;
    // The scripted path still names the Arabic template from the last pass, so the next save meets
    // this file.
    writeFile(files.path(), QStringLiteral("template-ar.csv"), "mine");
    tap(section()->templateButton());
    // The file exists before the tap, so its presence would prove nothing; the wait is for the
    // question about replacing it.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && dialogs->replaceAsked == 1; }));
    QFile kept(*dialogs->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
}

} // namespace

} // namespace tavlo::test
