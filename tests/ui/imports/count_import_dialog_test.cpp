/*
 * Checks that the count import dialog turns a finished import plan into the right labels, preview
 * sums, buttons and saved list. Raw cells are numbered as sheet rows and run through
 * CountImport::plan against generated items, so planning and dialog are tested together. The tests
 * then look at the dialog from outside, finding widgets by object name, which makes those names
 * and the exact texts part of what is pinned. Saving goes through a stub that answers the path
 * question at once, so no file dialog opens.
 */
#include "tavlo/ui/imports/count_import_dialog.h"

#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/table_save_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// Both answers are futures that are already finished, so a click on the save button gets its path
// without waiting for a user. The test steers the answer through chosen and reads asked
// afterwards.
class CountDialogSaveDialogs : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return QtFuture::makeReadyFuture(chosen);
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }

    // Unset stands for a user who cancelled; it is read at the time of each call, so a test may
    // change it between two clicks.
    std::optional<QString> chosen;
    int asked = 0;
};

// Item i gets the barcode 100 + i: with n = 9 the known codes run from 101 to 109, and codes such
// as 999 or x0 match nothing.
db::ItemViews countDialogItems(int n)
{
    db::ItemViews items;
    for (int i = 1; i <= n; ++i) {
        db::ItemView item;
        item.mat.mid = i;
        item.mat.code = QString::number(100 + i);
        item.mat.aNa = QStringLiteral("Item %1").arg(i);
        items.push_back(item);
    }
    return items;
}

// Rows are numbered from 1 in the order given, with no title row, so the first entry of cells is
// the "Row 1" of the issue texts. The default of nine items covers the known codes the tests use.
CountImportPlan countDialogPlan(const std::vector<QStringList>& cells, int items = 9)
{
    QList<SheetRow> rows;
    int number = 0;
    for (const QStringList& row : cells)
        rows.append({ ++number, row });
    return CountImport::plan(rows, countDialogItems(items));
}

// Gathers the text of each label with this object name, for parts that repeat, such as the issue
// lines. An empty list means the dialog built no such label.
QStringList countDialogTexts(const QWidget& dialog, const QString& key)
{
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>(key))
        texts.append(label->text());
    return texts;
}

TEST(CountImportDialog, ShowsThePlanAndMergesRepeats)
{
    const LEn en;
    // Item 1 three times (2, 3, 5), item 2 once; item 1 already holds 4 in the count.
    const CountImportPlan plan = countDialogPlan({ { QStringLiteral("101"), QStringLiteral("2") },
        { QStringLiteral("102"), QStringLiteral("1") }, { QStringLiteral("101"), QStringLiteral("3") },
        { QStringLiteral("101"), QStringLiteral("5") }, { QStringLiteral("999"), QStringLiteral("1") } });
    // The sheet carries no rows, just its name and the other sheet names: the row counts checked
    // below come from the plan.
    SheetData sheet { QStringLiteral("Count"), {}, { QStringLiteral("A"), QStringLiteral("B") } };
    CountImportDialog dialog(en, sheet, plan, { { 1, 4.0 } }, QStringLiteral("Also in Draft #2"), nullptr);
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.otherSheets")),
        QStringList { QStringLiteral("Read only \"Count\"; the file also has: A، B") });
    // Ready counts merged items, not rows: of the five rows, three fall together on 101 and one is
    // 102, which makes 2, and 999 is the one skipped.
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.summary")),
        QStringList { QStringLiteral("5 rows · 2 ready · 1 skipped") });
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.repeated")),
        QStringList { QStringLiteral("Repeated: 1 · already in this count: 1") });
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.note")),
        QStringList { QStringLiteral("Also in Draft #2") });
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.issue")),
        QStringList { QStringLiteral("Row 5: 999 no item has this barcode") });
    // The sum starts with the 4 already counted and adds the rows in file order. Item 2 has one
    // row and no earlier count, so its bare quantity stands without a formula.
    EXPECT_EQ(
        dialog.previewTexts(), (QStringList { QStringLiteral("4 + 2 + 3 + 5 = 14"), QStringLiteral("1") }));
    EXPECT_EQ(dialog.merge(), CountMerge::sum);
    // With last, the final row for 101 replaces everything before it: 2, 3 and the existing 4 all
    // drop out and 5 remains. The previews must follow the click at once, as no events are
    // processed in between.
    dialog.findChild<QPushButton*>(QStringLiteral("countImport.last"))->click();
    EXPECT_EQ(dialog.merge(), CountMerge::last);
    EXPECT_EQ(dialog.previewTexts(), (QStringList { QStringLiteral("5"), QStringLiteral("1") }));
    EXPECT_TRUE(dialog.importButton()->isEnabled());
}

TEST(CountImportDialog, ArabicTexts)
{
    const LAr ar;
    const CountImportPlan plan = countDialogPlan({ { QStringLiteral("101"), QStringLiteral("2") },
        { QStringLiteral("101"), QStringLiteral("3") }, { QString(), QStringLiteral("1") } });
    SheetData sheet { QStringLiteral("S"), {}, { QStringLiteral("T") } };
    CountImportDialog dialog(ar, sheet, plan, {}, {}, nullptr);
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.otherSheets")),
        QStringList { QStringLiteral("قُرئت الورقة \"S\" فقط. وفي الملف أيضاً: T.") });
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.summary")),
        QStringList { QStringLiteral("3 سطر · 1 جاهزة · 1 متروك") });
    // No quantities were passed for the count, so the second number is 0; the repeated 101 alone
    // is enough to bring up this line.
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.repeated")),
        QStringList { QStringLiteral("مكررة: 1 · في هذا الجرد: 0") });
    // The two spaces after the colon are expected: the barcode is empty, and its place in the text
    // stays.
    EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.issue")),
        QStringList { QStringLiteral("السطر 3:  بلا باركود") });
    EXPECT_EQ(dialog.importButton()->text(), QStringLiteral("استيراد"));
    // An empty note gets no label at all, rather than a blank one.
    EXPECT_TRUE(countDialogTexts(dialog, QStringLiteral("countImport.note")).isEmpty());
}

TEST(CountImportDialog, CutsLongListsAndLeavesOutEmptyParts)
{
    const LEn en;
    struct Case {
        int lines;
        int issues;
        int previewShown;
        bool moreLines;
        int issuesShown;
        bool moreIssues;
    };
    // The cases sit on both sides of the limits, six previews and eight issues. Seven lines show
    // six and a "more" label, while exactly eight issues fit without one and nine do not.
    const std::vector<Case> cases = {
        { 7, 0, 6, true, 0, false },
        { 6, 8, 6, false, 8, false },
        { 1, 9, 1, false, 8, true },
    };
    for (const Case& c : cases) {
        std::vector<QStringList> rows;
        // At most seven lines are made, so the codes stay within 101 to 107, all known and all
        // different. Nothing is merged, and the repeated label must therefore be missing.
        for (int i = 1; i <= c.lines; ++i)
            rows.push_back({ QString::number(100 + i), QStringLiteral("1") });
        for (int i = 0; i < c.issues; ++i)
            rows.push_back({ QStringLiteral("x%1").arg(i), QStringLiteral("1") });
        CountImportDialog dialog(en, {}, countDialogPlan(rows), {}, {}, nullptr);
        EXPECT_EQ(dialog.previewTexts().size(), c.previewShown);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("countImport.moreLines")) != nullptr, c.moreLines);
        EXPECT_EQ(countDialogTexts(dialog, QStringLiteral("countImport.issue")).size(), c.issuesShown);
        EXPECT_EQ(
            dialog.findChild<QLabel*>(QStringLiteral("countImport.moreIssues")) != nullptr, c.moreIssues);
        // Saving is offered from the first issue on, not just when the list on screen has been
        // cut.
        EXPECT_EQ(
            dialog.findChild<QPushButton*>(QStringLiteral("countImport.saveList")) != nullptr, c.issues > 0);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("countImport.otherSheets")), nullptr);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("countImport.repeated")), nullptr);
    }
}

TEST(CountImportDialog, ImportIsDisabledWithoutLines)
{
    const LEn en;
    CountImportDialog dialog(
        en, {}, countDialogPlan({ { QStringLiteral("999"), QStringLiteral("1") } }), {}, {}, nullptr);
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_EQ(dialog.importButton()->text(), QStringLiteral("Import"));
    bool finished = false;
    // Closing the dialog by accepting or rejecting it would emit finished, so the flag shows
    // whether the click got through.
    QObject::connect(&dialog, &QDialog::finished, [&] { finished = true; });
    dialog.show();
    // A simulated press and release takes the same path as a real user's, and the disabled button
    // must swallow it.
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    EXPECT_FALSE(finished);
    // With nothing to import, the list of skipped rows can still be saved.
    EXPECT_NE(dialog.findChild<QPushButton*>(QStringLiteral("countImport.saveList")), nullptr);
}

TEST(CountImportDialog, SavesEverySkippedRow)
{
    const LEn en;
    std::vector<QStringList> rows { { QStringLiteral("101"), QStringLiteral("1") } };
    for (int i = 0; i < 8; ++i)
        rows.push_back({ QStringLiteral("x%1").arg(i), QStringLiteral("1") });
    // Covers two special cells in one row: a barcode turned into scientific notation, which gets
    // its own reason, and a quantity with spaces around it.
    rows.push_back({ QStringLiteral("1.2E+5"), QStringLiteral(" 2 ") });
    const CountImportPlan plan = countDialogPlan(rows);
    // Nine is one more than the dialog lists, so the checks below would notice if the saved table
    // were cut like the screen.
    ASSERT_EQ(plan.issues.size(), 9U);

    const ReportTable table = CountImportDialog::skippedTable(en, plan);
    EXPECT_EQ(table.title, QStringLiteral("Count import skipped rows"));
    EXPECT_TRUE(table.subtitle.isEmpty());
    EXPECT_EQ(table.headers,
        (QStringList { QStringLiteral("Row"), QStringLiteral("Barcode"), QStringLiteral("Quantity"),
            QStringLiteral("Reason") }));
    EXPECT_EQ(table.widths, (QList<double> { 1, 3, 1, 4 }));
    EXPECT_EQ(table.numeric, (QList<bool> { true, false, true, false }));
    EXPECT_FALSE(table.footer.has_value());
    EXPECT_EQ(table.rows.size(), 9);
    // The row number is the one in the file: 101 took row 1, so the first skipped row is 2, and
    // the last is 1 + 8 + 1 = 10.
    EXPECT_EQ(table.rows.first(),
        (QStringList { QStringLiteral("2"), QStringLiteral("x0"), QStringLiteral("1"),
            QStringLiteral("no item has this barcode") }));
    EXPECT_EQ(table.rows.last(),
        (QStringList { QStringLiteral("10"), QStringLiteral("1.2E+5"), QStringLiteral("2"),
            QStringLiteral(
                "Excel shortened this barcode: format the column as Number or Text and save again") }));
    EXPECT_EQ(table.csvRows, table.rows);
    const LAr ar;
    // The same plan gives Arabic headers, as the language is chosen when the table is made and not
    // when the rows are planned.
    EXPECT_EQ(CountImportDialog::skippedTable(ar, plan).headers,
        (QStringList { QStringLiteral("السطر"), QStringLiteral("الباركود"), QStringLiteral("الكمية"),
            QStringLiteral("السبب") }));

    QTemporaryDir dir;
    // The test keeps its own share of the stub so that it can change the answer after the dialog
    // has been built.
    auto dialogs = std::make_shared<CountDialogSaveDialogs>();
    CountImportDialog dialog(en, {}, plan, {}, {}, dialogs);
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("countImport.saveList"));
    ASSERT_NE(save, nullptr);
    save->click(); // cancelled: nothing written
    dialogs->chosen = QDir(dir.path()).filePath(QStringLiteral("skipped.csv"));
    save->click();
    // Writing may finish after click() returns, so events are run until the file appears.
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(*dialogs->chosen); }));
    // Both clicks reached the path question, so a cancelled save does not block the next one.
    EXPECT_EQ(dialogs->asked, 2);
    QFile file(*dialogs->chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    EXPECT_EQ(csv.count(QStringLiteral("\r\n")), 10); // header and nine rows
    // Saving the list is a side step and must not count as accepting the import.
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
}

} // namespace
} // namespace tavlo
