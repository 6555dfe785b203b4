/*
 * Drives the export button of a grid: its menu, the print and share calls, the CSV save with its
 * questions, and the snack bar that tells the outcome. The fixture hands the button a table
 * through a callback and a recording PDF service through setPdfMaker, so most tests read strings
 * from a log instead of printing. Exports finish through the event loop, so tests choose an entry,
 * answer dialogs kept by the fake host, and then spin until the result shows. One test leaves the
 * PDF maker unset and lets a real file be written.
 */
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/services/table_pdf.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

using namespace tavlo;
using namespace tavlo::test;

namespace {

// Records what was printed or shared and fails when told to.
struct ExportPdfLog {
    QStringList calls;
    // When set, a call is still recorded but its future carries this error.
    std::exception_ptr error;
};

class RecordingTablePdf : public TablePdf {
public:
    // The button's maker gives the service away as a unique_ptr, so the log is shared with the
    // test and can be read whatever becomes of the service.
    explicit RecordingTablePdf(std::shared_ptr<ExportPdfLog> log)
        : _log(std::move(log))
    {
    }
    QFuture<void> printTable(const ReportTable& table, bool rtl) override
    {
        return _note("print", table, rtl);
    }
    QFuture<void> shareTable(const ReportTable& table, bool rtl) override
    {
        return _note("share", table, rtl);
    }

private:
    QFuture<void> _note(const char* what, const ReportTable& table, bool rtl)
    {
        // Gives entries such as "print Stock ltr": the action, the table title and the direction.
        _log->calls.append(QStringLiteral("%1 %2 %3").arg(what, table.title, rtl ? "rtl" : "ltr"));
        if (_log->error)
            return QtFuture::makeExceptionalFuture(_log->error);
        return QtFuture::makeReadyFuture();
    }
    std::shared_ptr<ExportPdfLog> _log;
};

ReportTable exportButtonTable()
{
    ReportTable table;
    table.title = QStringLiteral("Stock");
    table.headers = QStringList { "Item", "Qty" };
    table.widths = { 2, 1 };
    table.numeric = { false, true };
    table.rows = table.csvRows = { { "Tea", "3" } };
    return table;
}

class GridExportButtonTest : public ShellTest {
protected:
    // The language is fixed to English before the screen is built, as the tests compare captions.
    // The snack bar has to be set on the scope, since that is where messages of the controls on
    // this screen are read from.
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        place = std::make_unique<ScopedScreen>(settings.get(), &host);
        snackBar = new SnackBar(&place->root);
        place->scope->setSnackBar(snackBar);
        place->root.show();
    }
    void TearDown() override
    {
        // The screen goes before the settings, because it was built with a plain pointer to them.
        place.reset();
        settings.reset();
        ShellTest::TearDown();
    }

    GridExportButton* make(QList<GridExportEntry> extra = {})
    {
        // The callback reads the fixture's table when it is called, so a test may reset the table
        // after the button is made.
        auto* button = new GridExportButton([this] { return table; }, std::move(extra), place->screen);
        button->setPdfMaker([this](const Settings&) { return std::make_unique<RecordingTablePdf>(pdfLog); });
        return button;
    }
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Accepts the save dialog with `path`.
    void answerSave(const QString& path)
    {
        // Written with this-> because the local variable of the same name hides the fixture's
        // method.
        auto* dialog = qobject_cast<QFileDialog*>(this->dialog(QStringLiteral("tableSaveDialog")));
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // QFileDialog makes accept() protected; through the QDialog base it is public, and the
        // virtual call still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    }

    std::shared_ptr<Settings> settings;
    std::unique_ptr<ScopedScreen> place;
    SnackBar* snackBar = nullptr;
    // Empty stands for a page that has no table to export.
    std::optional<ReportTable> table = exportButtonTable();
    std::shared_ptr<ExportPdfLog> pdfLog = std::make_shared<ExportPdfLog>();
};

TEST_F(GridExportButtonTest, MenuHoldsTheThreeExportsThenThePageEntries)
{
    int extraRuns = 0;
    GridExportButton* button = make({ { 0xE0C9, QStringLiteral("Share as text"), [&] {
                                           ++extraRuns;
                                           return QtFuture::makeReadyFuture();
                                       } } });
    EXPECT_EQ(button->toolTip(), QStringLiteral("Share"));
    // Sent by hand, so that whatever the menu does before it opens has been done when its actions
    // are read, without a popup on screen.
    emit button->popup()->aboutToShow();
    QStringList labels;
    for (QAction* action : button->popup()->actions())
        labels.append(action->text());
    EXPECT_EQ(labels, QStringList({ "Print A4", "Share PDF", "Export CSV (Excel)", "Share as text" }));

    // The page's entry runs without asking for the table.
    table.reset();
    // Entries 0 to 2 are the built-in exports, so the first one of the page is at 3.
    button->popup()->actions().at(3)->trigger();
    EXPECT_EQ(extraRuns, 1);

    settings->setLocale(QStringLiteral("ar"));
    QStringList arabic;
    for (const GridExportEntry& entry : button->entries())
        arabic.append(entry.label);
    // The built-in labels follow the new language, while the page's entry keeps the text it was
    // given.
    EXPECT_EQ(arabic, QStringList({ "طباعة A4", "مشاركة PDF", "تصدير CSV (إكسل)", "Share as text" }));
}

TEST_F(GridExportButtonTest, PrintAndShareFollowTheLanguageDirection)
{
    GridExportButton* button = make();
    button->choose(0);
    button->choose(1);
    settings->setLocale(QStringLiteral("ar"));
    button->choose(0);
    spinFor(10);
    // The direction is taken at each choice: the same button prints ltr, then rtl after the switch
    // to Arabic.
    EXPECT_EQ(pdfLog->calls, QStringList({ "print Stock ltr", "share Stock ltr", "print Stock rtl" }));
    EXPECT_TRUE(snackBar->text().isEmpty());
}

TEST_F(GridExportButtonTest, WithoutATableTheExportsDoNothing)
{
    table.reset();
    GridExportButton* button = make();
    for (int i = 0; i < 3; ++i)
        button->choose(i);
    spinFor(10);
    EXPECT_TRUE(pdfLog->calls.isEmpty());
    // With a table, entry 2 would open a save dialog, so an empty log alone would not prove that
    // the CSV export did nothing.
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(GridExportButtonTest, ErrorsShowWithThePrintingFailedPrefix)
{
    pdfLog->error = std::make_exception_ptr(AppError(QStringLiteral("printer on fire")));
    GridExportButton* button = make();
    button->choose(1);
    ASSERT_TRUE(spinUntil([&] { return !snackBar->text().isEmpty(); }));
    // Entry 1 is sharing, yet its error carries the same prefix as a failed print.
    EXPECT_TRUE(snackBar->text().startsWith(QStringLiteral("Printing failed: ")))
        << snackBar->text().toStdString();
}

TEST_F(GridExportButtonTest, TheProgramsOwnServiceSavesTheTablesPdfWhereTheSaveDialogSays)
{
    auto* plain = new GridExportButton([this] { return table; }, {}, place->screen);
    plain->choose(1);
    QDialog* shown = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (shown = dialog(QStringLiteral("saveDialog"))) != nullptr; }));
    auto* save = qobject_cast<QFileDialog*>(shown);
    ASSERT_NE(save, nullptr);
    // The CSV name of the same title, with its ending swapped for .pdf.
    const QString suggested = TableExport::fileName(QStringLiteral("Stock")).remove(QStringLiteral(".csv"))
        + QStringLiteral(".pdf");
    EXPECT_TRUE(save->selectedFiles().value(0).endsWith(suggested))
        << save->selectedFiles().value(0).toStdString();
    save->selectFile(at("stock.pdf"));
    static_cast<QDialog*>(save)->accept();
    // Accepting the dialog does not mean the file is there yet, so this polls until it opens and
    // begins with the PDF signature.
    ASSERT_TRUE(spinUntil([&] {
        QFile file(at("stock.pdf"));
        return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
    }));
    EXPECT_TRUE(snackBar->text().isEmpty()) << snackBar->text().toStdString();
}

TEST_F(GridExportButtonTest, CsvExportSavesAndTellsWhere)
{
    GridExportButton* button = make();
    button->choose(2);
    auto* dialog = qobject_cast<QFileDialog*>(this->dialog(QStringLiteral("tableSaveDialog")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stock"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
    // Qt's own overwrite question is off because the name can still change after the dialog; the
    // export asks by itself about the final one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    answerSave(at("stock"));
    ASSERT_TRUE(spinUntil([&] { return !snackBar->text().isEmpty(); }));
    // The typed name had no ending, so "stock" is written and reported as "stock.csv".
    EXPECT_EQ(snackBar->text(), QStringLiteral("Saved: ") + at("stock.csv"));
    QFile file(at("stock.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), TableExport::csv(*table).toUtf8());
}

TEST_F(GridExportButtonTest, ReplacingAFileIsAskedAboutTheNameReallyWritten)
{
    {
        // The scope closes this file, and so flushes it, before the export looks for it. A typed
        // "stock.txt" becomes "stock.txt.csv", which is why the old file has that longer name.
        QFile old(at("stock.txt.csv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    GridExportButton* button = make();
    button->choose(2);
    answerSave(at("stock.txt"));
    QDialog* question = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (question = dialog(QStringLiteral("confirmDialog"))) != nullptr; }));
    // Refusing must leave the old content alone, write nothing under the typed name either, and
    // show no message.
    question->reject();
    spinFor(10);
    EXPECT_TRUE(snackBar->text().isEmpty());
    QFile file(at("stock.txt.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(at("stock.txt")));
}

TEST_F(GridExportButtonTest, ACancelledOrAbandonedSaveShowsNothing)
{
    GridExportButton* button = make();
    button->choose(2);
    dialog(QStringLiteral("tableSaveDialog"))->reject();
    spinFor(10);
    EXPECT_TRUE(snackBar->text().isEmpty());

    // The button goes away while its dialog is open: the dialog goes with it, nothing is shown.
    button->choose(2);
    ASSERT_NE(dialog(QStringLiteral("tableSaveDialog")), nullptr);
    // The save is still waiting for its answer here, so its continuation must cope with a button
    // that no longer exists.
    delete button;
    spinFor(10);
    EXPECT_EQ(dialog(QStringLiteral("tableSaveDialog")), nullptr);
    EXPECT_TRUE(snackBar->text().isEmpty());
}

TEST(WidgetTableSaveDialogsTest, NothingIsAskedOnceTheScreenIsGone)
{
    FakeUiHost host;
    auto screen = std::make_unique<QWidget>();
    WidgetTableSaveDialogs dialogs(ControlContext { screen.get(), nullptr, &host });
    screen.reset();
    // The dialogs object outlives the screen it was made for. Its futures must still finish, as
    // await would otherwise have nothing to return: no path here, and a no to replacing below.
    EXPECT_EQ(await(dialogs.chooseSavePath("t", "t.csv", "csv")), std::nullopt);
    EXPECT_FALSE(await(dialogs.confirmReplace("/tmp/t.csv")));
    EXPECT_TRUE(host.dialogs.isEmpty());
}

} // namespace
