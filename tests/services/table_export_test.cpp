// The number columns read the kit's colour scheme.
#include "quv_ui/src/material.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/table_export.h"
#include "tavlo/services/table_save_dialogs.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tavlo;

namespace {

// One source row; the column getters below read it, and the CSV is made from the table they build.
struct ExportRow {
    QString item;
    double price = 0;
    QString note;
};

using ExportCol = GridCol<ExportRow>;

// Three columns with a comma in a title, a summed number column and texts that need quoting.
ReportTable smallExportTable()
{
    // The number column asks for zeros to be shown and for a sum, so the zero price in the second
    // row matters, and the prices add up to 1234.5 + 0 - 3 = 1231.5. Changing a column or a row
    // here also changes what report_table.csv must hold.
    const std::vector<ExportCol> columns {
        ExportCol::text(
            QStringLiteral("Item"), [](const ExportRow& r) { return r.item; }, 200),
        ExportCol::number(QStringLiteral("Price, each"), [](const ExportRow& r) { return r.price; },
            { .blankZero = false, .sum = true }),
        ExportCol::text(
            QStringLiteral("Note"), [](const ExportRow& r) { return r.note; }, 100),
    };
    const std::vector<ExportRow> rows {
        { QStringLiteral("Tea 250g"), 1234.5, QStringLiteral("say \"hi\"") },
        { QStringLiteral("007"), 0, QStringLiteral("two\nlines") },
        { QStringLiteral("Cup, blue"), -3, QStringLiteral("; tab\there") },
    };
    return reportTable(QStringLiteral("Price list"), QString(), columns, rows);
}

// A file that cannot be opened reads as empty, so a missing fixture shows up as a byte mismatch.
// Where absence itself matters, the tests ask QFile::exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE can only be used in a function that does. The bytes reach the
// disk when the QFile closes at the end of the scope.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(TableExportTest, CsvOfASmallTableMatchesItsGoldenBytes)
{
    const QByteArray bytes = TableExport::csv(smallExportTable()).toUtf8();
    EXPECT_EQ(bytes, readAll(test::fixturePath(QStringLiteral("report_table.csv"))));
    // The UTF-8 byte order mark comes first, and the last line is ended as well, not only the ones
    // between.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST(TableExportTest, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote, a line feed or a carriage return calls for quotes; outer spaces,
    // semicolons and tabs do not. Quotes inside are doubled, so a field that is a single quote is
    // written as four.
    const struct {
        const char* field;
        const char* written;
    } cases[] = {
        { "1,234.50", "\"1,234.50\"" },
        { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "\"", "\"\"\"\"" },
        { "a\nb", "\"a\nb\"" },
        { "a\rb", "\"a\rb\"" },
        { " 007 ", " 007 " },
        { "a;b\tc", "a;b\tc" },
        { "", "" },
        { "شاي", "شاي" },
    };
    for (const auto& c : cases) {
        // A table with nothing but one header gives exactly one line, so the field can be compared
        // between the byte order mark and the line end.
        ReportTable table;
        table.headers = QStringList { QString::fromUtf8(c.field) };
        EXPECT_EQ(
            TableExport::csv(table), QChar(0xFEFF) + QString::fromUtf8(c.written) + QStringLiteral("\r\n"))
            << c.field;
    }
}

TEST(TableExportTest, WithoutFootersOneLinePerRowAndOnlyTheCsvRows)
{
    ReportTable table;
    table.headers = QStringList { "A", "B" };
    // The rows and the footer meant for display differ from their CSV counterparts on purpose, so
    // a mix-up would show in the output.
    table.rows = { { "shown 1", "x" }, { "shown 2", "y" } };
    table.csvRows = { { "1", "x" }, { "2", "y" } };
    table.footer = QStringList { "not", "written" };
    EXPECT_EQ(TableExport::csv(table), QStringLiteral("\uFEFFA,B\r\n1,x\r\n2,y\r\n"));
    // Only csvFooter adds a closing line. Its empty second cell still keeps its comma: "3,".
    table.csvFooter = QStringList { "3", "" };
    EXPECT_EQ(TableExport::csv(table), QStringLiteral("\uFEFFA,B\r\n1,x\r\n2,y\r\n3,\r\n"));
}

TEST(TableExportTest, FileNameCleansTheTitleAndAddsTheDate)
{
    const QDate day(2026, 12, 14);
    // Characters such as / : ? * become a dash one for one, while control characters and direction
    // marks vanish. Outer spaces are trimmed, and the word "report" steps in only when nothing is
    // left: "/" still yields "-", but a lone direction mark yields "report".
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        { "Invoice profits", "Invoice profits 2026-12-14.csv" },
        { "A/B: report?", "A-B- report- 2026-12-14.csv" },
        { "", "report 2026-12-14.csv" },
        { "  \t ", "report 2026-12-14.csv" },
        { "a\\b*c\"d<e>f|g", "a-b-c-d-e-f-g 2026-12-14.csv" },
        { "  Stock  ", "Stock 2026-12-14.csv" },
        { "/", "- 2026-12-14.csv" },
        { "أرباح الفواتير", "أرباح الفواتير 2026-12-14.csv" },
        // A party's name with its direction marks and isolates, or a line break, in the title.
        { "\u200F\u2067كشف حساب\u2069\u200E", "كشف حساب 2026-12-14.csv" },
        { "Statement\nAli\u0007", "StatementAli 2026-12-14.csv" },
        { "\u200F", "report 2026-12-14.csv" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableExport::fileName(QString::fromUtf8(c.title), day), QString::fromUtf8(c.name))
            << c.title;
    // A long title is cut at a letter, so that the name stays inside the file system's limit.
    const QString longTitle = QString(200, QChar(0x0645));
    const QString longName = TableExport::fileName(longTitle, day);
    EXPECT_EQ(longName, QString(60, QChar(0x0645)) + QStringLiteral(" 2026-12-14.csv"));
    // The limit counts bytes, not letters: 60 letters of two bytes and the 15 bytes of date and
    // suffix make 135, where the uncut title alone would take 400.
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_EQ(TableExport::fileName(QStringLiteral("x")),
        QStringLiteral("x ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(".csv"));
}

TEST(TableExportTest, CsvSuffixIsAddedUnlessPresentInAnyCase)
{
    // Only a name that ends in ".csv" with its dot counts as having the suffix, so "/tmp/csv" gets
    // one. Another suffix is kept and followed by the new one, and the user's own letter case
    // stays.
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        { "/tmp/list", "/tmp/list.csv" },
        { "/tmp/LIST.CSV", "/tmp/LIST.CSV" },
        { "/tmp/list.Csv", "/tmp/list.Csv" },
        { "/tmp/list.txt", "/tmp/list.txt.csv" },
        { "/tmp/list.", "/tmp/list..csv" },
        { "/tmp/csv", "/tmp/csv.csv" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableExport::withCsvSuffix(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.path))
            << c.chosen;
}

// Answers the save dialog and the replace question at once, and records what they were asked.
class ScriptedSaveDialogs : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& suffix) override
    {
        // Replaced on each call, while replaceAsked below grows. An empty list therefore means
        // that the dialog was not opened since the list was last cleared.
        asked = QStringList { title, suggestedName, suffix };
        // A set error wins over a chosen path and travels inside the future, as a failing dialog
        // would report it.
        if (dialogError)
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(dialogError);
        return QtFuture::makeReadyFuture(chosen);
    }
    QFuture<bool> confirmReplace(const QString& path) override
    {
        replaceAsked.append(path);
        return QtFuture::makeReadyFuture(replace);
    }

    // Left empty, it plays a user who cancels the dialog.
    std::optional<QString> chosen;
    bool replace = false;
    std::exception_ptr dialogError;
    QStringList asked;
    QStringList replaceAsked;
};

class TableSaveTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Waits for the whole save. An error comes out of this call as an exception, which the
    // EXPECT_THROW checks depend on.
    std::optional<QString> save() { return test::await(TableExport::saveCsv(table, dialogs)); }

    QTemporaryDir dir;
    // Built anew for each test, so a test may overwrite its rows without touching the others.
    ReportTable table = smallExportTable();
    std::shared_ptr<ScriptedSaveDialogs> dialogs = std::make_shared<ScriptedSaveDialogs>();
};

TEST_F(TableSaveTest, CancelledDialogWritesNothing)
{
    EXPECT_EQ(save(), std::nullopt);
    // The dialog is offered the table's title, the dated file name made from it, and the suffix
    // without a dot.
    EXPECT_EQ(dialogs->asked, QStringList({ "Price list", TableExport::fileName("Price list"), "csv" }));
    EXPECT_TRUE(dialogs->replaceAsked.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(TableSaveTest, SavesToTheChosenPathWithTheCsvSuffix)
{
    dialogs->chosen = at("list");
    EXPECT_EQ(save(), std::optional<QString>(at("list.csv")));
    EXPECT_EQ(readAll(at("list.csv")), TableExport::csv(table).toUtf8());
    EXPECT_FALSE(QFile::exists(at("list")));

    // A suffix in capitals is accepted as it is. The name also differs from the list.csv just
    // written, so neither save meets an existing file and no replace question comes up.
    dialogs->chosen = at("LIST2.CSV");
    EXPECT_EQ(save(), std::optional<QString>(at("LIST2.CSV")));
    EXPECT_TRUE(QFile::exists(at("LIST2.CSV")));
    EXPECT_TRUE(dialogs->replaceAsked.isEmpty());
}

// The dialog only ever saw "list"; "list.csv" is replaced only after its own question.
TEST_F(TableSaveTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    writeText(at("list.csv"), "old");
    dialogs->chosen = at("list");
    dialogs->replace = false;
    // A refusal ends like a cancelled dialog, with no path and no error, and the old bytes stay.
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(dialogs->replaceAsked, QStringList({ at("list.csv") }));
    EXPECT_EQ(readAll(at("list.csv")), QByteArray("old"));

    dialogs->replace = true;
    EXPECT_EQ(save(), std::optional<QString>(at("list.csv")));
    EXPECT_EQ(readAll(at("list.csv")), TableExport::csv(table).toUtf8());
}

TEST_F(TableSaveTest, AFailedWriteIsAnErrorAndLeavesNoFile)
{
    // The parent folder does not exist. The save must fail and not create it.
    dialogs->chosen = at("missing/list");
    EXPECT_THROW(save(), FileSystemError);
    EXPECT_FALSE(QFile::exists(at("missing/list.csv")));
    EXPECT_FALSE(QFile::exists(at("missing")));

    // A folder of that name: the write fails and no temporary file stays beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    // The replace answer is still false here, and a refused question would end in an empty result,
    // so the throw shows that the folder was not taken for a file to be replaced.
    dialogs->chosen = at("folder.csv");
    EXPECT_THROW(save(), FileSystemError);
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({ "folder.csv" }));
}

TEST_F(TableSaveTest, AstralCharactersAreWrittenWholeAndABrokenTextIsRefusedBeforeAnythingIsAsked)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\xB5");
    table.csvRows = { { emoji + QStringLiteral(" tea"), "1" } };
    dialogs->chosen = at("emoji");
    EXPECT_EQ(save(), std::optional<QString>(at("emoji.csv")));
    EXPECT_TRUE(readAll(at("emoji.csv")).contains("\xF0\x9F\x8D\xB5 tea"));

    // One text ends in a lone high half and the other begins with a lone low half, so both kinds
    // are met at an edge of the text.
    for (const QString& broken :
        { QStringLiteral("a") + QChar(0xD83C), QChar(0xDF75) + QStringLiteral("b") }) {
        table.csvRows = { { broken, "1" } };
        // The successful save above filled this list. Without clearing it, the check that no
        // dialog was opened would fail.
        dialogs->asked.clear();
        dialogs->chosen = at("broken");
        EXPECT_THROW(save(), BrokenTextError);
        EXPECT_TRUE(dialogs->asked.isEmpty());
        EXPECT_FALSE(QFile::exists(at("broken.csv")));
    }
}

TEST_F(TableSaveTest, TheDialogsErrorReachesTheCaller)
{
    // A dialog that fails must not look like one that was cancelled: the caller gets the error,
    // not an empty path.
    dialogs->dialogError = std::make_exception_ptr(AppError(QStringLiteral("no dialog")));
    EXPECT_THROW(save(), AppError);
}

} // namespace
