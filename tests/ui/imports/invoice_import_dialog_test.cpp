/*
 * Drives the invoice import dialog from small hand-made sheets: guessing columns, finding the
 * title row, choosing columns by hand, new items, skipped rows and the result handed back. Most
 * tests call make() first, which builds the dialog and stores it in the fixture, then read it
 * through helpers that look widgets up by object name. Each change is checked both in the dialog's
 * state, such as its columns and plan, and in the texts on screen. The last test goes through
 * InvoiceImportDialog::open instead and waits on its future.
 */
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/imports/invoice_import_dialog.h"
#include "ui/shell/shell_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tavlo::test {
namespace {

db::ItemView dialogItem(qint64 mid, const QString& code, const QString& aNa)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.aNa = aNa;
    item.mat.uid = 1;
    return item;
}

// firstNumber is the file's number for the first row given. With 4, the row at index 1 is row 5 of
// the file, which lets a test tell indexes and file row numbers apart.
SheetData dialogSheet(const std::vector<QStringList>& cells, int firstNumber = 1)
{
    SheetData sheet;
    int number = firstNumber;
    for (const QStringList& row : cells)
        sheet.rows.append({ number++, row });
    return sheet;
}

class InvoiceImportDialogTest : public ShellTest {
protected:
    // Must run before any of the helpers below, since they work on the dialog stored in under. The
    // screen width is passed in as a number, so the layout does not depend on the machine running
    // the tests. Without lang the texts are English.
    InvoiceImportDialog& make(SheetData sheet, int screenWidth = 1280, const L* lang = nullptr)
    {
        screen.show();
        const ControlContext ctx { &screen, lang ? lang : &en, &host };
        under = new InvoiceImportDialog(ctx, std::move(sheet), items, {}, screenWidth, &screen);
        return *under;
    }
    // The key is the field's part of the object name, so "qty" finds "invImport.col.qty"; a key
    // without a picker gives null.
    QComboBox* picker(const char* key) const
    {
        return under->findChild<QComboBox*>(QStringLiteral("invImport.col.") + QLatin1String(key));
    }
    // Row and column of the picker's cell in the grid of pickers.
    std::pair<int, int> pickerPlace(const char* key) const
    {
        QWidget* cell = picker(key)->parentWidget();
        auto* grid = qobject_cast<QGridLayout*>(cell->parentWidget()->layout());
        // The place stays at -1, -1 when the cell's parent has no grid layout, so the comparison
        // in the test fails with readable numbers instead of a crash.
        int row = -1, column = -1, rows = 0, columns = 0;
        if (grid)
            grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows, &columns);
        return { row, column };
    }
    // A missing label and a hidden one both give an empty string, so use findChild where the
    // difference matters.
    QString labelText(const QString& name) const
    {
        auto* label = under->findChild<QLabel*>(name);
        // isVisibleTo asks whether the label would show once the dialog does, so it works even
        // when the dialog itself is not on screen.
        return label && label->isVisibleTo(under) ? label->text() : QString();
    }
    // Picks the entry of the column (-1: "—") as a user would.
    void choose(const char* key, int column)
    {
        QComboBox* box = picker(key);
        ASSERT_NE(box, nullptr);
        // The entries carry their column as item data. The position in the list is not the column,
        // because the "—" entry with -1 is among them.
        const int index = box->findData(column);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is sent by hand.
        emit box->activated(index);
        // Lets work that the choice has queued finish before the test looks at the result.
        QCoreApplication::processEvents();
    }
    QPushButton* importButton() const
    {
        return under->findChild<QPushButton*>(QStringLiteral("invImport.import"));
    }

    LEn en;
    QWidget screen;
    // The known codes are 111 and 222, and the names are Arabic, so an English name such as "Kiwi"
    // matches neither item.
    db::ItemViews items { dialogItem(1, QStringLiteral("111"), QStringLiteral("تفاح")),
        dialogItem(2, QStringLiteral("222"), QStringLiteral("إجاص")) };
    // Null until make() has run; the test of open() leaves it that way.
    InvoiceImportDialog* under = nullptr;
};

// Columns count from 0 and the letters have no zero digit, so 26 is AA and not BA. The 26 single
// letters and 26 × 26 = 676 pairs fill 0 to 701, which puts ZZ at 701 and starts AAA at 702. XFD
// at 16383 is the last column of an xlsx sheet.
TEST(ColumnLetterTest, BijectiveBase26)
{
    const struct {
        int column;
        const char* want;
    } cases[] = { { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 27, "AB" }, { 51, "AZ" }, { 52, "BA" },
        { 701, "ZZ" }, { 702, "AAA" }, { 16383, "XFD" } };
    for (const auto& c : cases)
        EXPECT_EQ(columnLetter(c.column), QString::fromLatin1(c.want)) << c.column;
}

TEST_F(InvoiceImportDialogTest, TitleRowFoundShowsItsColumnsAndFileRowNumbers)
{
    // A lone "Supplier" cell stands above the titles, so the title row has to be found rather than
    // taken to be the first. The numbering starts at 4.
    SheetData sheet
        = dialogSheet({ { QStringLiteral("Supplier") },
                          { QStringLiteral("Barcode"), QStringLiteral("Item name"), QStringLiteral("Qty"),
                              QStringLiteral("Unit price") },
                          { QStringLiteral("111"), QString(), QStringLiteral("2"), QStringLiteral("3") },
                          { QStringLiteral("999"), QString(), QStringLiteral("1"), QStringLiteral("1") } },
            4);
    sheet.name = QStringLiteral("Invoice");
    sheet.otherSheets = { QStringLiteral("Notes"), QStringLiteral("Old") };
    InvoiceImportDialog& d = make(sheet);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import invoice from Excel"));
    EXPECT_TRUE(d.titlesOn());
    // This is the index within the sheet's rows, while the checkbox text below gives the file's
    // number, 4 + 1 = 5.
    EXPECT_EQ(d.titlesAt(), 1);
    auto* titles = d.findChild<QCheckBox*>(QStringLiteral("invImport.titles"));
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->text(), QStringLiteral("Row 5 holds the column titles"));
    EXPECT_EQ(picker("code")->currentText(), QStringLiteral("A · Barcode"));
    EXPECT_EQ(picker("qty")->currentText(), QStringLiteral("C · Qty"));
    // "Unit price" contains the word unit but must not be taken for the unit column.
    EXPECT_EQ(picker("unit")->currentText(), QStringLiteral("—"));
    // Four columns and the "—" entry.
    EXPECT_EQ(picker("code")->count(), 5);
    // A wide screen: three pickers in a row.
    EXPECT_EQ(pickerPlace("qty"), (std::pair<int, int> { 0, 2 }));
    // The rows up to and including the titles are not counted, which leaves 111 as ready and 999
    // as skipped.
    EXPECT_EQ(labelText(QStringLiteral("invImport.summary")), QStringLiteral("2 rows · 1 ready · 1 skipped"));
    EXPECT_EQ(labelText(QStringLiteral("invImport.found")), QStringLiteral("Items found: 1"));
    auto* other = d.findChild<HintText*>(QStringLiteral("invImport.otherSheets"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), QStringLiteral("Read only \"Invoice\"; the file also has: Notes, Old"));
    auto* issues = d.findChild<QWidget*>(QStringLiteral("invImport.issues"));
    ASSERT_NE(issues, nullptr);
    const QList<QLabel*> lines = issues->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 1);
    // The row at index 3 is row 7 of the file. Its name cell is empty, so besides having an
    // unknown code it cannot become a new item, and the reason names both.
    EXPECT_EQ(lines[0]->text(), QStringLiteral("Row 7: 999 no item with this code, no name"));
    EXPECT_TRUE(importButton()->isEnabled());
}

TEST_F(InvoiceImportDialogTest, TitleSwitchReguessesAndReadsTheSameRowAgain)
{
    InvoiceImportDialog& d
        = make(dialogSheet({ { QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty") },
            { QStringLiteral("111"), QStringLiteral("Apple"), QStringLiteral("2.5") },
            { QStringLiteral("222"), QStringLiteral("Pear"), QStringLiteral("3.5") } }));
    EXPECT_EQ(d.plan().rowsCounted, 2);
    // Switching titles off does more than count one row more: the columns are guessed afresh, and
    // the quantity column is lost.
    d._setTitles(false);
    EXPECT_FALSE(d.titlesOn());
    // Guessed from the values, the title row read as a row of its own: its "Qty" keeps the
    // column from counting as numeric.
    EXPECT_EQ(d.columns(), (InvColumns { { InvField::code, 0 }, { InvField::name, 1 } }));
    EXPECT_EQ(d.plan().rowsCounted, 3);
    // Switching back on must restore the first state in full, with the quantity found again by its
    // title and the row no longer counted as data.
    d._setTitles(true);
    EXPECT_EQ(
        d.columns(), (InvColumns { { InvField::code, 0 }, { InvField::name, 1 }, { InvField::qty, 2 } }));
    EXPECT_EQ(d.plan().rowsCounted, 2);
}

TEST_F(InvoiceImportDialogTest, WithoutTitlesSwitchingOnTakesTheFirstRowAndKeepsGuessedColumns)
{
    InvoiceImportDialog& d
        = make(dialogSheet({ { QStringLiteral("111"), QStringLiteral("Apple"), QStringLiteral("2.5") },
            { QStringLiteral("222"), QStringLiteral("Pear"), QStringLiteral("3.5") } }));
    EXPECT_FALSE(d.titlesOn());
    // A copy taken before the click, to compare with the columns afterwards.
    const InvColumns guessed = d.columns();
    EXPECT_EQ(d.plan().lines.size(), 2u);
    auto* titles = d.findChild<QCheckBox*>(QStringLiteral("invImport.titles"));
    // No titles were found, yet the checkbox still has to name a row, and it offers the first one.
    EXPECT_EQ(titles->text(), QStringLiteral("Row 1 holds the column titles"));
    // The first row becomes the titles, but "111", "Apple" and "2.5" name no field. The columns
    // guessed from the values therefore stay, and one line is left, from file row 2.
    titles->click();
    EXPECT_TRUE(d.titlesOn());
    EXPECT_EQ(d.columns(), guessed);
    ASSERT_EQ(d.plan().lines.size(), 1u);
    EXPECT_EQ(d.plan().lines[0].rows, QList<int> { 2 });
}

TEST_F(InvoiceImportDialogTest, ColumnChoicesMoveAndRemoveFields)
{
    InvoiceImportDialog& d
        = make(dialogSheet({ { QStringLiteral("Code"), QStringLiteral("Qty"), QStringLiteral("Price") },
            { QStringLiteral("111"), QStringLiteral("2"), QStringLiteral("3") } }));
    // Column 2 belonged to the price. A column serves one field at a time, so the quantity takes
    // it over and the price falls back to "—", while the old quantity column 1 is left without a
    // field.
    choose("qty", 2);
    EXPECT_EQ(d.columns(), (InvColumns { { InvField::code, 0 }, { InvField::qty, 2 } }));
    EXPECT_EQ(picker("price")->currentText(), QStringLiteral("—"));
    EXPECT_EQ(picker("qty")->currentText(), QStringLiteral("C · Price"));
    // Without a code or a name column no row can be matched to an item, so the hint takes the
    // place of the summary and importing is blocked.
    choose("code", -1);
    EXPECT_EQ(labelText(QStringLiteral("invImport.needColumn")),
        QStringLiteral("Choose the code column or the name column."));
    EXPECT_FALSE(importButton()->isEnabled());
    EXPECT_EQ(under->findChild<QLabel*>(QStringLiteral("invImport.summary")), nullptr);
}

TEST_F(InvoiceImportDialogTest, OnlyNewLinesWithAddNewOffCannotImport)
{
    // Both rows hold the same unknown item at different prices. That makes two lines but one new
    // item, hence the 1 in the checkbox text next to ready() == 2.
    InvoiceImportDialog& d
        = make(dialogSheet({ { QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Price") },
            { QStringLiteral("X1"), QStringLiteral("Kiwi"), QStringLiteral("3") },
            { QStringLiteral("X1"), QStringLiteral("Kiwi"), QStringLiteral("4") } }));
    auto* add = d.findChild<QCheckBox*>(QStringLiteral("invImport.addNew"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add the new items (1)"));
    EXPECT_EQ(labelText(QStringLiteral("invImport.addNewNote")),
        QStringLiteral("Uses the file's code, name and purchase price"));
    EXPECT_EQ(d.ready(), 2);
    EXPECT_TRUE(importButton()->isEnabled());
    add->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.addNew());
    EXPECT_EQ(d.ready(), 0);
    EXPECT_FALSE(importButton()->isEnabled());
    EXPECT_EQ(labelText(QStringLiteral("invImport.addNewNote")), QStringLiteral("Their lines are left out."));
    // Lines held back by the switch are neither ready nor skipped: skipped stays 0 because nothing
    // is wrong with the rows themselves.
    EXPECT_EQ(labelText(QStringLiteral("invImport.summary")), QStringLiteral("2 rows · 0 ready · 0 skipped"));
    for (QLabel* icon : d.findChildren<QLabel*>(QStringLiteral("invImport.icon"))) {
        // Icons that are hidden inside the dialog are passed over, as their state says nothing
        // about what the user sees.
        if (icon->isVisibleTo(&d)) {
            EXPECT_EQ(icon->property("glyph").toUInt(), 0xE147u);
            EXPECT_FALSE(icon->isEnabled());
        }
    }
    // The switch does not plan again.
    EXPECT_EQ(d.plan().lines.size(), 2u);
}

TEST_F(InvoiceImportDialogTest, NineSkippedRowsListEightAndSaveAll)
{
    std::vector<QStringList> cells { { QStringLiteral("Code"), QStringLiteral("Qty") },
        { QStringLiteral("111"), QStringLiteral("1") } };
    // Quantities from -1 to -9 in file rows 3 to 11; the code is known, so the negative quantity
    // is the sole reason for skipping.
    for (int i = 0; i < 9; ++i)
        cells.push_back({ QStringLiteral("111"), QStringLiteral("-%1").arg(i + 1) });
    InvoiceImportDialog& d = make(dialogSheet(cells));
    auto* issues = d.findChild<QWidget*>(QStringLiteral("invImport.issues"));
    ASSERT_NE(issues, nullptr);
    const QList<QLabel*> lines = issues->findChildren<QLabel*>();
    // Eight issues and a final "…" label, which stands for the ninth.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("Row 3: 111 the quantity is negative"));
    EXPECT_EQ(lines[8]->text(), QStringLiteral("…"));

    const ReportTable table = d._skippedTable();
    EXPECT_EQ(table.title, QStringLiteral("Rows left out of the invoice import"));
    EXPECT_EQ(table.headers,
        (QStringList { QStringLiteral("Row"), QStringLiteral("Barcode"), QStringLiteral("Name"),
            QStringLiteral("Reason") }));
    EXPECT_EQ(table.widths, (QList<double> { 1, 3, 3, 4 }));
    ASSERT_EQ(table.csvRows.size(), 9);
    // The ninth row is present in the table although the screen left it out: 2 + 9 = 11 is its
    // file row. The name is empty because the sheet has no name column.
    EXPECT_EQ(table.csvRows[8],
        (QStringList { QStringLiteral("11"), QStringLiteral("111"), QString(),
            QStringLiteral("the quantity is negative") }));

    auto* save = d.findChild<QToolButton*>(QStringLiteral("invImport.saveList"));
    ASSERT_NE(save, nullptr);
    save->click();
    // Here the save runs through the application's file dialog, which the shell fixture looks up
    // by its object name.
    auto* fileDialog = qobject_cast<QFileDialog*>(ShellTest::dialog(QStringLiteral("tableSaveDialog")));
    ASSERT_NE(fileDialog, nullptr);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("skipped.csv"));
    fileDialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
    // possible, and as the method is virtual the file dialog's own version still runs.
    static_cast<QDialog*>(fileDialog)->accept();
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    // One reason per skipped row, so all nine reached the file and not just the eight listed.
    EXPECT_EQ(csv.count(QStringLiteral("the quantity is negative")), 9);
}

TEST_F(InvoiceImportDialogTest, LabelsSampleTheFirstCellsAndWarningsShow)
{
    // One long row among short ones: the sheet's width must follow the longest row, 28, even
    // though the others have a single cell.
    QStringList wide(28, QString());
    wide[0] = QStringLiteral("Apple");
    wide[27] = QStringLiteral(" 12 ");
    InvoiceImportDialog& d
        = make(dialogSheet({ wide, { QStringLiteral("Apple") }, { QStringLiteral("Pear") } }), 500);
    EXPECT_EQ(d.sheetWidth(), 28);
    // Column 27 is AB, since 26 is AA. The sample from the cells is trimmed, and a column without
    // any text, like 5 below, shows its letter alone.
    EXPECT_EQ(d._columnLabel(27), QStringLiteral("AB · 12"));
    EXPECT_EQ(d._columnLabel(5), QStringLiteral("F"));
    // No quantity column: the bold warning; every line unpriced.
    auto* noQty = d.findChild<HintText*>(QStringLiteral("invImport.noQty"));
    ASSERT_NE(noQty, nullptr);
    EXPECT_EQ(noQty->text(), QStringLiteral("No quantity column: each line gets 1"));
    auto* unpriced = d.findChild<HintText*>(QStringLiteral("invImport.unpriced"));
    ASSERT_NE(unpriced, nullptr);
    EXPECT_EQ(unpriced->text(), QStringLiteral("2 lines unpriced: last purchase price used"));
    // A narrow screen puts the pickers two in a row.
    EXPECT_EQ(pickerPlace("qty"), (std::pair<int, int> { 1, 0 }));
    // With two pickers in a row, index 2 lands at row 1, column 0, and the sale price at index 5
    // lands at 5 / 2 = 2 and 5 % 2 = 1.
    EXPECT_EQ(pickerPlace("salePrice"), (std::pair<int, int> { 2, 1 }));
}

TEST_F(InvoiceImportDialogTest, ArabicTexts)
{
    LAr ar;
    InvoiceImportDialog& d = make(dialogSheet({ { QStringLiteral("Code"), QStringLiteral("Qty") },
                                      { QStringLiteral("111"), QStringLiteral("1") } }),
        1280, &ar);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("استيراد فاتورة من Excel"));
    EXPECT_EQ(labelText(QStringLiteral("invImport.summary")), QStringLiteral("1 سطر · 1 جاهز · 0 متروك"));
    EXPECT_EQ(importButton()->text(), QStringLiteral("استيراد"));
}

TEST_F(InvoiceImportDialogTest, OpenYieldsTheChoiceOrNothing)
{
    // open() builds the dialog itself, so make() is not used and the screen has to be shown here.
    screen.show();
    const ControlContext ctx { &screen, &en, &host };
    const SheetData sheet = dialogSheet({ { QStringLiteral("Code"), QStringLiteral("Qty") },
        { QStringLiteral("111"), QStringLiteral("4") } });
    QFuture<std::optional<InvImportChoice>> accepted = InvoiceImportDialog::open(ctx, sheet, items, {});
    QDialog* shown = ShellTest::dialog(QStringLiteral("invoiceImportDialog"));
    ASSERT_NE(shown, nullptr);
    press(shown, QStringLiteral("invImport.import"));
    // The answer arrives through the event loop, so events are run until the future finishes;
    // result() on an unfinished future would block this thread.
    ASSERT_TRUE(spinUntil([&] { return accepted.isFinished(); }));
    ASSERT_TRUE(accepted.result().has_value());
    // Adding new items is on unless the user turns it off, even when the sheet holds none.
    EXPECT_TRUE(accepted.result()->addNew);
    ASSERT_EQ(accepted.result()->plan.lines.size(), 1u);
    EXPECT_EQ(accepted.result()->plan.lines[0].qty, 4);

    QFuture<std::optional<InvImportChoice>> cancelled = InvoiceImportDialog::open(ctx, sheet, items, {});
    press(ShellTest::dialog(QStringLiteral("invoiceImportDialog")), QStringLiteral("invImport.cancel"));
    ASSERT_TRUE(spinUntil([&] { return cancelled.isFinished(); }));
    // Cancelling still finishes the future, with an empty value, so a caller that waits for it
    // gets an answer either way.
    EXPECT_FALSE(cancelled.result().has_value());
}

} // namespace
} // namespace tavlo::test
