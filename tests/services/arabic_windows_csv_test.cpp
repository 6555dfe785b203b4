// CSV files as a spreadsheet program on Arabic Windows writes them: Windows-1256 without a mark.
// The fixtures were written with Python's cp1256 codec.

#include "support/test_support.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/invoice_import.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// An unopenable fixture is reported with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a
// function that returns a value. The test then goes on with an empty array, so callers check the
// row or line count before they index into the result.
QByteArray windowsFile(const char* name)
{
    QFile file(test::fixturePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Builds a catalogue entry for the plans to match against. The same mid goes into the material and
// its price, so both halves of the view refer to one item.
db::ItemView windowsItem(qint64 mid, const QString& code, const QString& name)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.aNa = name;
    item.mat.uid = 1;
    item.mat.isMat = 1;
    item.price.mid = mid;
    return item;
}

TEST(ArabicWindowsCsvTest, DecodesAsTheArabicCodePageNotLatin1)
{
    // Read as Latin-1, "شركة النور للتجارة" arrived as "ÔÑßÉ ÇáäæÑ ááÊÌÇÑÉ".
    const struct {
        const char* what;
        // Raw file bytes. The French case splits its literal before the final "a" because a hex
        // escape takes every hex digit that follows it, and "\xE7a" would be read as one oversized
        // character.
        QByteArray bytes;
        QString text;
    } cases[] = {
        { "a company name", QByteArray("\xD4\xD1\xDF\xC9 \xC7\xE1\xE4\xE6\xD1 \xE1\xE1\xCA\xCC\xC7\xD1\xC9"),
            QStringLiteral("شركة النور للتجارة") },
        { "letters, hamza forms and the Arabic comma",
            QByteArray("\xC3\xD5\xE4\xC7\xDD\xA1 \xC5\xC8\xD1\xC9 \xC2\xCE\xD1"),
            QStringLiteral("أصناف، إبرة آخر") },
        { "digits and separators stay ASCII", QByteArray("\"1,250\";12.5\t\xE3"),
            QStringLiteral("\"1,250\";12.5\tم") },
        { "the French letters Latin-1 shares",
            QByteArray("caf\xE9 \xE0 \xE7"
                       "a"),
            QStringLiteral("café à ça") },
        { "the marks and the Persian letters", QByteArray("\xFD\xFE\x81\x8D\x90"),
            QStringLiteral("\u200E\u200F\u067E\u0686\u06AF") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvImport::decode(c.bytes), c.text) << c.what;
    // The fixtures decode to what was written, cell for cell.
    const SheetData sheet = CountImport::read(windowsFile("purchase_cp1256.csv"));
    // The cells are indexed below, so a wrong row count has to end the test here.
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[0].cells,
        (QStringList { QStringLiteral("الباركود"), QStringLiteral("اسم المادة"), QStringLiteral("الكمية"),
            QStringLiteral("السعر") }));
    // The missing barcode stays as an empty first cell; dropping it would shift the name, quantity
    // and price one column to the left.
    EXPECT_EQ(sheet.rows[2].cells,
        (QStringList {
            QString(), QStringLiteral("شركة النور للتجارة"), QStringLiteral("2"), QStringLiteral("500") }));
    // Reading keeps the grouping comma as text. Only the plan turns the cell into a number, 1250
    // in the next test.
    EXPECT_EQ(sheet.rows[1].cells[3], QStringLiteral("1,250"));
}

TEST(ArabicWindowsCsvTest, APurchaseInvoiceFileFindsItsTitlesAndItsColumns)
{
    // With the titles garbled the columns were guessed from the values, and the quantity column
    // was taken for the price.
    const SheetData sheet = CountImport::read(windowsFile("purchase_cp1256.csv"));
    const db::ItemViews items { windowsItem(1, QStringLiteral("111"), QStringLiteral("تفاح أحمر")),
        windowsItem(2, QStringLiteral("222"), QStringLiteral("إجاص")) };
    const auto titles = InvoiceImport::findTitles(sheet.rows);
    ASSERT_TRUE(titles.has_value());
    // The title row's index is passed to the plan below, which yields three lines from the four
    // rows.
    EXPECT_EQ(titles->second, 0);
    EXPECT_EQ(titles->first,
        (InvColumns {
            { InvField::code, 0 }, { InvField::name, 1 }, { InvField::qty, 2 }, { InvField::price, 3 } }));

    const InvPlan plan = InvoiceImport::plan(sheet.rows, titles->first, items, {}, titles->second);
    EXPECT_TRUE(plan.issues.empty());
    // The loop below indexes want by the plan's line number, so more than three lines would run
    // past the table.
    ASSERT_EQ(plan.lines.size(), 3u);
    const struct {
        // Empty when no catalogue item is expected to match the line.
        std::optional<qint64> mid;
        QString name;
        double qty;
        double price;
    } want[] = {
        { 1, QStringLiteral("تفاح أحمر"), 3, 1250 },
        { std::nullopt, QStringLiteral("شركة النور للتجارة"), 2, 500 },
        { 2, QStringLiteral("إجاص"), 1000, 75.5 },
    };
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        const InvLine& line = plan.lines[i];
        // The item is tested before it is read, so an unmatched line compares as nullopt.
        EXPECT_EQ(line.item ? std::optional<qint64>(line.item->mat.mid) : std::nullopt, want[i].mid) << i;
        EXPECT_EQ(line.name, want[i].name) << i;
        EXPECT_DOUBLE_EQ(line.qty, want[i].qty) << i;
        ASSERT_TRUE(line.price.has_value()) << i;
        EXPECT_DOUBLE_EQ(*line.price, want[i].price) << i;
    }
    // The company name is the one line without an item.
    EXPECT_EQ(plan.newItems(), 1);
}

TEST(ArabicWindowsCsvTest, ACountFileKeepsItsQuantitiesAndNamesItsProblemsInArabic)
{
    // The same plan serves the stock count and the opening stock.
    const SheetData sheet = CountImport::read(windowsFile("count_cp1256.csv"));
    const db::ItemViews items { windowsItem(1, QStringLiteral("111"), QStringLiteral("تفاح")),
        windowsItem(2, QStringLiteral("222"), QStringLiteral("إجاص")) };
    const CountImportPlan plan = CountImport::plan(sheet.rows, items);
    ASSERT_EQ(plan.lines.size(), 1u);
    EXPECT_EQ(plan.lines[0].item.mat.mid, 1);
    EXPECT_EQ(plan.lines[0].values, QList<double> { 1250 });
    ASSERT_EQ(plan.issues.size(), 2u);
    // Matches neither 111 nor 222, so the row is refused although its quantity, 4, is a valid
    // number.
    EXPECT_EQ(plan.issues[0],
        (CountIssue { 3, QStringLiteral("غير موجود"), QStringLiteral("4"), CountProblem::notFound }));
    // The code 222 is known here, but the quantity is the word for three. The issue carries the
    // cell's decoded text, so this also checks the code page.
    EXPECT_EQ(plan.issues[1],
        (CountIssue { 4, QStringLiteral("222"), QStringLiteral("ثلاثة"), CountProblem::badQuantity }));
    // Refused rows count too: one accepted line and two issues make three.
    EXPECT_EQ(plan.counted, 3);
}

} // namespace
} // namespace tavlo
