/*
 * Drives the Excel/CSV import of an invoice editor from the chosen file to the lines, catalogue
 * items and snack bar text it leaves behind. The fixture fills a catalogue, opens an editor and
 * swaps the import's file picker, check dialog and item question for functions that answer at once
 * from its own members and record what they were given. A test calls importer(), sets the file and
 * answers, then runs the import and compares the editor state with the catalogue. The parsing,
 * planning and database calls go through the application's own functions, so a changed rule there
 * shows up here as a different line, count or message.
 */
#include "editor_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/count_file_error.h"
#include "tavlo/services/invoice_import.h"
#include "tavlo/ui/invoice/invoice_sheet_import.h"

#include <QPushButton>

namespace tavlo::test {
namespace {

class InvoiceSheetImportTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the units and items below are saved through its
        // database. Units in turn precede items, which store their ids.
        EditorTest::SetUp();
        piece = unit(QStringLiteral("قطعة"), QStringLiteral("Piece"));
        box = unit(QStringLiteral("علبة"), QStringLiteral("Box"));
        db::MatsCompanion apple;
        apple.aNa = QStringLiteral("تفاح");
        apple.code = QStringLiteral("111");
        apple.uid = piece;
        apple.uid2 = box;
        // One box holds 12 pieces, so a price per piece is multiplied by 12 for a line in boxes.
        apple.cu2 = 12;
        appleItem = saveItem(std::move(apple), 10, 6);
        db::MatsCompanion pearA;
        pearA.aNa = QStringLiteral("إجاص أ");
        pearA.code = QStringLiteral("333");
        pearA.uid = piece;
        pearAItem = saveItem(std::move(pearA), 5, 2);
        // Shares code 333 with the item above, which forces the import to ask which one is meant.
        // Only this one has a box as second unit, so a line in boxes also proves that units are
        // taken from the picked item.
        db::MatsCompanion pearB;
        pearB.aNa = QStringLiteral("إجاص ب");
        pearB.code = QStringLiteral("333");
        pearB.uid = piece;
        pearB.uid2 = box;
        pearB.cu2 = 6;
        pearBItem = saveItem(std::move(pearB), 5, 2);
    }

    qint64 unit(const QString& aNa, const QString& eNa)
    {
        db::UnitsCompanion row;
        row.aNa = aNa;
        row.eNa = eNa;
        return await(database->catalogue().saveUnit(std::move(row)));
    }

    // A purchase editor at the rate, with an import whose file and dialogs the test answers: the
    // file is `csv`, the check dialog takes the columns from the titles and the add-new choice,
    // and each question takes the next answer.
    InvoiceSheetImport& importer(double rate = 1)
    {
        openEditor(20);
        state->rate = rate;
        auto* run = new InvoiceSheetImport(*state, page);
        QObject::connect(run, &InvoiceSheetImport::changed, [this] { ++changes; });
        run->loadStoreStock = [this] {
            ++stockLoads;
            return editor->loadStoreStock();
        };
        // An empty file stands for a cancelled picker. A failure travels inside the returned
        // future instead of being thrown here, so it reaches the import's own error handling.
        run->openers.pickFile = [this](const ControlContext&) {
            ++picks;
            if (fileFails)
                return db::failedFuture<std::optional<QByteArray>>(
                    std::make_exception_ptr(CountFileException(CountFileError::damaged)));
            return QtFuture::makeReadyFuture(file);
        };
        run->openers.importDialog = [this](const ControlContext&, SheetData sheet, db::ItemViews items,
                                        std::vector<db::Unit> units) {
            ++dialogs;
            // Without a title row the plan gets default columns and -1 as the title index. The
            // plan is built from the items and units the import passes in, so it reflects what the
            // import loaded.
            const auto titles = InvoiceImport::findTitles(sheet.rows);
            InvImportChoice choice { InvoiceImport::plan(sheet.rows, titles ? titles->first : InvColumns(),
                                         items, units, titles ? titles->second : -1),
                addNew };
            // Recorded before the cancel choice is applied, so a test can inspect the plan even
            // when the dialog returns nothing.
            shownPlan = choice.plan;
            return QtFuture::makeReadyFuture(
                cancelDialog ? std::nullopt : std::optional<InvImportChoice>(choice));
        };
        run->openers.pickCandidate
            = [this](const ControlContext&, const QString& title, const std::vector<InvCandidateRow>& rows) {
                  questions.push_back(title);
                  shownRows.push_back(rows);
                  // The answer is an index into the rows shown, counted from 0. An answer list
                  // that has run out acts like a dismissed question.
                  std::optional<int> answer;
                  if (!answers.empty()) {
                      answer = answers.front();
                      answers.erase(answers.begin());
                  }
                  return QtFuture::makeReadyFuture(answer);
              };
        return *run;
    }

    void runImport(InvoiceSheetImport& run)
    {
        QFuture<void> done = run.importExcel();
        // A fatal assertion only leaves this helper, so after a timeout the calling test still
        // runs its own checks.
        ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
        EXPECT_FALSE(state->importing);
    }

    std::optional<db::ItemView> itemByCode(const QString& code)
    {
        return await(database->catalogue().itemByCode(code));
    }
    int itemCount() { return int(await(database->catalogue().allItems()).size()); }

    qint64 piece = 0;
    qint64 box = 0;
    db::ItemView appleItem;
    db::ItemView pearAItem;
    db::ItemView pearBItem;
    std::optional<QByteArray> file;
    InvPlan shownPlan; // the plan the check dialog was shown
    bool fileFails = false;
    bool addNew = true;
    bool cancelDialog = false;
    // Used up from the front, one per question; an entry without a value dismisses that question.
    std::vector<std::optional<int>> answers;
    QStringList questions;
    std::vector<std::vector<InvCandidateRow>> shownRows;
    int picks = 0;
    int dialogs = 0;
    int stockLoads = 0;
};

TEST_F(InvoiceSheetImportTest, PlannedLinesGoInOnceAndNewItemsAreMadeOncePerKey)
{
    InvoiceSheetImport& run = importer(2);
    addLine(appleItem, 1, 1);
    // Eight rows become seven lines. The two 111 rows with the same unit and price merge into
    // quantity 2 + 3 = 5, while the 333 rows and the two Kiwi rows stay apart because their prices
    // or units differ.
    file = QStringLiteral("Code,Name,Qty,Price,Unit,Sale price\r\n"
                          "111,,2,4,,\r\n"
                          "111,,3,4,,\r\n"
                          "111,,1,,علبة,\r\n"
                          "333,,1,7,علبة,\r\n"
                          "333,,2,8,,\r\n"
                          "333,,3,9,,\r\n"
                          "K1,Kiwi,1,5,Tray,8\r\n"
                          "K1,Kiwi,2,6,Tray,8\r\n")
               .toUtf8();
    // Index 1 picks the second of the two items with code 333, the one that has a box.
    answers = { 1 };
    const int before = itemCount();
    runImport(run);

    // The shared code is asked once, with stock shown, and serves its three lines.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("Code 333 is on several items. Pick one:"));
    EXPECT_EQ(stockLoads, 1);
    ASSERT_EQ(shownRows[0].size(), 2u);
    EXPECT_EQ(shownRows[0][1].title, QStringLiteral("إجاص ب"));
    EXPECT_TRUE(shownRows[0][1].subtitle.startsWith(QStringLiteral("333  ·  ")))
        << shownRows[0][1].subtitle.toStdString();

    // One new item for the two Kiwi lines: its unit made by name, cost and sale price at the rate.
    EXPECT_EQ(itemCount(), before + 1);
    const std::optional<db::ItemView> kiwi = itemByCode(QStringLiteral("K1"));
    ASSERT_TRUE(kiwi.has_value());
    EXPECT_EQ(kiwi->mat.aNa, QStringLiteral("Kiwi"));
    EXPECT_EQ(kiwi->mat.isMat, 1);
    // Catalogue prices are the sheet's times the rate: 5 x 2 = 10 and 8 x 2 = 16. The cost comes
    // from the first Kiwi row; the second would give 6 x 2 = 12.
    EXPECT_DOUBLE_EQ(kiwi->price.price3, 10);
    EXPECT_DOUBLE_EQ(kiwi->price.price4, 16);
    ASSERT_TRUE(kiwi->mat.uid.has_value());
    EXPECT_NE(*kiwi->mat.uid, piece);
    EXPECT_NE(*kiwi->mat.uid, box);

    struct Want {
        qint64 mid;
        int unitNo;
        double cu;
        QString unitName;
        double qty;
        double price;
    };
    const std::vector<Want> want {
        { appleItem.mat.mid, 1, 1, QStringLiteral("قطعة"), 1, 1 }, // already on the document
        { appleItem.mat.mid, 1, 1, QStringLiteral("قطعة"), 5, 4 },
        // Unpriced: Price3 6 x factor 12 / rate 2.
        { appleItem.mat.mid, 2, 12, QStringLiteral("علبة"), 1, 36 },
        // The picked item's units: its box is 6.
        { pearBItem.mat.mid, 2, 6, QStringLiteral("علبة"), 1, 7 },
        { pearBItem.mat.mid, 1, 1, QStringLiteral("قطعة"), 2, 8 },
        { pearBItem.mat.mid, 1, 1, QStringLiteral("قطعة"), 3, 9 },
        // A created item: its base unit, whose name the editor did not know yet.
        { kiwi->mat.mid, 1, 1, QString(), 1, 5 },
        { kiwi->mat.mid, 1, 1, QString(), 2, 6 },
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same counter.
    ASSERT_EQ(state->lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const InvoiceLine& line = state->lines[i];
        EXPECT_EQ(line.item.mat.mid, want[i].mid);
        EXPECT_EQ(line.unitNo, want[i].unitNo);
        EXPECT_DOUBLE_EQ(line.cu, want[i].cu);
        EXPECT_EQ(line.unitName, want[i].unitName);
        EXPECT_DOUBLE_EQ(line.qty, want[i].qty);
        EXPECT_DOUBLE_EQ(line.price, want[i].price);
        EXPECT_FALSE(line.lnGuid.has_value());
    }
    EXPECT_EQ(snack(), QStringLiteral("Added 7 lines, 1 new item. Review, save"));
    // Nothing of the document was written.
    EXPECT_EQ(nextNumber(20), 1);
}

TEST_F(InvoiceSheetImportTest, LeftOutLinesAndChoices)
{
    const QByteArray sheet = QStringLiteral("Code,Name,Qty,Price\r\n"
                                            "333,,1,7\r\n"
                                            "333,,2,8\r\n"
                                            "333,,3,9\r\n"
                                            "111,,1,4\r\n"
                                            "N1,Nut,1,2\r\n")
                                 .toUtf8();
    // The order matters because both cases share one catalogue. The first creates nothing, so N1
    // is still unknown when the second expects to make it. Of five rows, the first case drops only
    // N1 and keeps 4; the second drops the three 333 rows and keeps 2.
    const struct {
        const char* what;
        bool addNew;
        std::optional<int> answer;
        size_t lines;
        int newItems;
        QString message;
    } cases[] = {
        { "new items off: neither made nor added", false, 0, 4, 0,
            QStringLiteral("Added 4 lines, 0 new items. Review, save") },
        { "a dismissed question leaves its three lines out", true, std::nullopt, 2, 1,
            QStringLiteral("Added 2 lines, 1 new item. Review, save  ·  3 lines left out (no item picked)") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceSheetImport& run = importer();
        file = sheet;
        addNew = c.addNew;
        answers = { c.answer };
        questions.clear();
        const int before = itemCount();
        runImport(run);
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(state->lines.size(), c.lines);
        EXPECT_EQ(itemCount(), before + c.newItems);
        EXPECT_EQ(snack(), c.message);
        // Each case opens its own editor through importer(), so this page goes first; run must not
        // be used after this point.
        delete page;
        page = nullptr;
    }
}

TEST_F(InvoiceSheetImportTest, LongNamesAreKeptWholeAndTextsBeyondTheLimitLeaveTheirRowOut)
{
    // Each of these letters takes two bytes in UTF-8, so the name is 6,000 bytes but 3,000
    // characters. It passes a limit of 4000 only because characters are counted.
    const QString longName = QString(3'000, QChar(0x0645));
    // 10 x 1,048,576 characters, far beyond the limit.
    const QString hostile = QString(10 << 20, QChar(u'x'));
    InvoiceSheetImport& run = importer();
    file = (QStringLiteral("Code,Name,Qty,Price\r\nN1,") + longName + QStringLiteral(",1,2\r\nN2,") + hostile
        + QStringLiteral(",1,3\r\n"))
               .toUtf8();
    const int before = itemCount();
    runImport(run);
    const std::optional<db::ItemView> kept = itemByCode(QStringLiteral("N1"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->mat.aNa, longName);
    EXPECT_FALSE(itemByCode(QStringLiteral("N2")));
    EXPECT_EQ(itemCount(), before + 1);
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines.front().item.mat.aNa, longName);
    ASSERT_EQ(shownPlan.issues.size(), 1u);
    const InvIssue& issue = shownPlan.issues.front();
    // Rows are numbered from 1 with the titles included: titles 1, N1 2, N2 3.
    EXPECT_EQ(issue.row, 3);
    EXPECT_EQ(issue.problem, InvProblem::tooLong);
    EXPECT_LT(issue.name.size(), 100) << "the skipped row names the text by its start";
    EXPECT_EQ(invProblemText(LEn(), issue.problem), QStringLiteral("a text is longer than 4000 characters"));
    EXPECT_EQ(invProblemText(LAr(), issue.problem), QStringLiteral("فيه نص أطول من 4000 حرفاً"));
}

TEST_F(InvoiceSheetImportTest, FilesThatGiveNothingSayWhy)
{
    // Every case ends before the check dialog, hence the zero dialog counts. The last file has a
    // line break and a row of blank cells, which count as no rows.
    const struct {
        const char* what;
        std::optional<QByteArray> bytes;
        bool fails;
        QString message;
        int dialogs;
    } cases[] = {
        { "cancelled", std::nullopt, false, QString(), 0 },
        { "an old workbook", QByteArray::fromHex("D0CF11E0A1B11AE1"), false,
            QStringLiteral("Old .xls or password-protected: resave as .xlsx"), 0 },
        { "not a zip", QByteArray("PK broken"), false,
            QStringLiteral("Can't read this file: choose .xlsx or .csv"), 0 },
        { "a file that cannot be opened", std::nullopt, true,
            QStringLiteral("Can't read this file: choose .xlsx or .csv"), 0 },
        { "no rows", QByteArray("\r\n ,\r\n"), false, QStringLiteral("No rows found in this file"), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceSheetImport& run = importer();
        file = c.bytes;
        fileFails = c.fails;
        dialogs = 0;
        // Clears the text of the previous case, as two neighbouring cases expect the same message
        // and the second could otherwise pass on the first one's.
        snackBar->showText(QString());
        runImport(run);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_TRUE(state->lines.empty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(snack(), c.message);
        }
        delete page;
        page = nullptr;
    }
}

TEST_F(InvoiceSheetImportTest, OneImportAtATimeAndACancelledCheckChangesNothing)
{
    InvoiceSheetImport& run = importer();
    file = QByteArray("Code,Qty\r\n111,2\r\n");
    // Set by hand to imitate a running import. The call must return a finished future without
    // opening the picker, and the flag is put back below because the real run needs it clear.
    state->importing = true;
    QFuture<void> ignored = run.importExcel();
    EXPECT_TRUE(ignored.isFinished());
    EXPECT_EQ(picks, 0);
    state->importing = false;

    cancelDialog = true;
    // Taken after the editor is open, so only signals from the cancelled run would count.
    const int before = changes;
    runImport(run);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(state->lines.empty());
    EXPECT_EQ(changes, before);
}

} // namespace
} // namespace tavlo::test
