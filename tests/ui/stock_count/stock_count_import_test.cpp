/*
 * Runs the count import end to end: a CSV file is written, the page's import is started, a merge
 * is chosen in the dialog, and the entries, the stored draft and the message are compared. The
 * helpers build on each other: file() sets the path the scripted dialog returns, importDialog()
 * starts the import and waits for its dialog, and importWith() answers it and waits for the save.
 * So file() has to be called before either of the others.
 */
#include "stock_count_fixture.h"

#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/imports/count_import_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

class StockCountImportTest : public StockCountTest {
protected:
    void file(const QByteArray& bytes)
    {
        // A new name for each file, count1.csv and on, so a later one never overwrites an earlier
        // one.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("count%1.csv").arg(++_files));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing flushes the bytes, so the page reads the whole file.
        out.close();
        files->path = path;
    }
    // Starts the import and waits for the dialog.
    CountImportDialog* importDialog()
    {
        // Taken before the import starts; otherwise a dialog from an earlier import in the same
        // test could be matched.
        const qsizetype before = host.dialogs.size();
        page->_importFile();
        return qobject_cast<CountImportDialog*>(nextDialog(before, QStringLiteral("countImportDialog")));
    }
    // Imports the file with the merge chosen and waits for the draft.
    void importWith(CountMerge merge)
    {
        CountImportDialog* dialog = importDialog();
        ASSERT_NE(dialog, nullptr);
        // The merge is set first because the click imports with whatever is chosen then.
        dialog->choose(merge);
        dialog->importButton()->click();
        settle();
    }

    QTemporaryDir folder;

private:
    int _files = 0;
};

TEST_F(StockCountImportTest, MergesRepeatsIntoTheCountAndSavesItsDraft)
{
    struct Case {
        CountMerge merge;
        double twice; // counted 5 on screen, the file has 2 and 3
        QString twiceField;
        double once; // no entry, the file has 1.23456 and 0.00005
    };
    // Codes 100 and 0100 both reach the first item. Sum gives 5 + 2 + 3 = 10, while last drops the
    // typed 5 and keeps 3. For the second item, 1.23456 + 0.00005 = 1.23461 rounds to 1.2346 at
    // four places, and 0.00005 alone rounds to 0.0001.
    const std::vector<Case> cases = {
        { CountMerge::sum, 10, QStringLiteral("10"), 1.2346 },
        { CountMerge::last, 3, QStringLiteral("3"), 0.0001 },
    };
    const qint64 x = item(QStringLiteral("أرز"), QStringLiteral("0100"), 7);
    const qint64 y = item(QStringLiteral("سكر"), QStringLiteral("200"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.merge));
        start();
        page->enterText(x, QStringLiteral("5"));
        // A sale after the typing: the import takes the book stock as it is now.
        addStock(x, -1);
        // The last row's code belongs to no item: it must not stop the import or count among the 2
        // items of the message.
        file("Barcode,Quantity\n100,2\n200,1.23456\n0100,3\n200,0.00005\nx,1\n");
        importWith(c.merge);
        EXPECT_EQ(page->state().entry(x)->counted, c.twice);
        EXPECT_EQ(page->state().entry(x)->book, 6.0);
        EXPECT_EQ(page->state().fieldText(x), c.twiceField);
        EXPECT_DOUBLE_EQ(page->state().entry(y)->counted, c.once);
        EXPECT_EQ(page->state().entry(y)->book, 1.0);
        EXPECT_EQ(page->state().item(x)->stock, 6.0);
        ASSERT_TRUE(page->openDraftId().has_value());
        EXPECT_FALSE(page->changed());
        EXPECT_TRUE(
            snackShows(QStringLiteral("2 items in draft #%1. Review, then post").arg(*page->openDraftNum())));
        const auto lines = await(database->stock().countDraftLinesOf(*page->openDraftId()));
        EXPECT_EQ(lines.size(), 2U);
        // The next case needs a page with no entries, and the line after it brings the stock back
        // from 6 to 7. The draft stays in the database, so the message is compared with the page's
        // own draft number.
        delete page;
        addStock(x, 1);
    }
}

TEST_F(StockCountImportTest, TheSameFileTwiceDoublesWithSumAndStaysWithLast)
{
    const qint64 x = item(QStringLiteral("عدس"), QStringLiteral("300"), 1);
    start();
    file("300,4\n");
    importWith(CountMerge::sum);
    const qint64 draft = *page->openDraftId();
    // The second import adds to what the first left on the page: 4 + 4 = 8. With last the file's 4
    // replaces that 8. All three write to the same draft, so one row remains.
    importWith(CountMerge::sum);
    EXPECT_EQ(page->state().entry(x)->counted, 8.0);
    importWith(CountMerge::last);
    EXPECT_EQ(page->state().entry(x)->counted, 4.0);
    EXPECT_EQ(page->openDraftId(), draft);
    EXPECT_EQ(draftRows(), 1);
}

TEST_F(StockCountImportTest, CancellingLeavesEverythingAsItWas)
{
    const qint64 x = item(QStringLiteral("ملح"), QStringLiteral("400"), 2);
    start();
    page->enterText(x, QStringLiteral("9"));
    // Saved first, so that changed() is false and any trace of the cancelled import would show.
    page->_saveDraft();
    settle();
    // A copy, not a reference, so it keeps the old values even if the page alters its entry.
    const db::CountEntry before = *page->state().entry(x);
    file("400,1\n");
    CountImportDialog* dialog = importDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    settle();
    EXPECT_EQ(page->state().entry(x)->counted, before.counted);
    EXPECT_EQ(page->state().entry(x)->countedAt, before.countedAt);
    EXPECT_EQ(page->state().fieldText(x), QStringLiteral("9"));
    EXPECT_FALSE(page->changed());
    EXPECT_EQ(draftRows(), 1);
    EXPECT_EQ(await(database->stock().countDraftLinesOf(*page->openDraftId()))[0].countQty, 9.0);

    // No file chosen: nothing at all.
    files->path.reset();
    // No dialog is expected here, so the test calls the page directly and does not wait for one.
    page->_importFile();
    settle();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->state().entry(x)->counted, 9.0);
}

TEST_F(StockCountImportTest, ShowsTheOverlapInTheDialogAndStillImports)
{
    const qint64 x = item(QStringLiteral("زيت"), QStringLiteral("500"), 2);
    // With no draft id given, this stores a new draft, #1, that holds the same item. The page does
    // not open it, so the import makes #2 and has an overlap to warn of. The note only informs:
    // the import button still works.
    await(database->stock().saveCountDraft(
        std::nullopt, { { x, { 2, 1, QDateTime::currentDateTime() } } }, QString(), mainStore));
    start();
    file("500,6\n");
    CountImportDialog* dialog = importDialog();
    ASSERT_NE(dialog, nullptr);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("countImport.note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Also in Draft #1: posting both doubles the difference"));
    dialog->importButton()->click();
    settle();
    EXPECT_EQ(page->state().entry(x)->counted, 6.0);
    EXPECT_EQ(page->openDraftNum(), 2);
}

TEST_F(StockCountImportTest, UnreadableFilesSaySo)
{
    struct Case {
        QByteArray bytes;
        QString snack;
    };
    // Covers content that is refused and files that hold nothing: an empty one, and one of blanks
    // and separators, count alike as having no rows.
    const std::vector<Case> cases = {
        { QByteArray::fromHex("D0CF11E0A1B11AE1"),
            QStringLiteral("Old .xls or password-protected: resave as .xlsx") },
        { QByteArray("PKnot a zip at all"), QStringLiteral("Can't read this file: choose .xlsx or .csv") },
        { QByteArray(), QStringLiteral("No rows found in this file") },
        { QByteArray("\n ,  \n"), QStringLiteral("No rows found in this file") },
    };
    // The catalogue is not empty, so a refusal comes from the file and not from a lack of items.
    item(QStringLiteral("شاي"), QStringLiteral("600"), 2);
    start();
    for (const Case& c : cases) {
        file(c.bytes);
        // The count must not change: a file that can't be used is turned down before the import
        // dialog opens, and neither an entry nor a draft is left behind.
        const qsizetype before = host.dialogs.size();
        page->_importFile();
        EXPECT_TRUE(snackShows(c.snack)) << c.snack.toStdString();
        settle();
        EXPECT_EQ(host.dialogs.size(), before);
        EXPECT_TRUE(page->state().entryOrder().empty());
    }
    EXPECT_EQ(draftRows(), 0);
}

} // namespace
} // namespace tavlo::test
