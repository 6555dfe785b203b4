/*
 * Checks printed tables on two levels. Most tests lay out a ReportTable with a fixed time and
 * inspect the placed boxes: columns, colours, page breaks and the page footer. Others let the
 * service build real PDF bytes, taken from the fake print service or straight from buildTable, and
 * read them back with the poppler tools. Tables come from the two builders at the top, and what a
 * test prints is recorded by the fixture's one fake printer, so loops clear its calls before
 * counting again.
 */
#include "tavlo/services/pdf_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/core/app_error.h"
#include "tavlo/core/format.h"
#include "tavlo/services/report_table.h"
#include "tavlo/services/table_pdf.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;
using test::popplerText;

// Passed to the layout in place of the current time, so the page footer can be compared with the
// exact text "2024-03-05 14:30".
const QDateTime tableNow(QDate(2024, 3, 5), QTime(14, 30));

// Item, quantity and amount; the last two numeric.
ReportTable stockTable(int rows, bool footer = false)
{
    ReportTable t;
    t.title = QStringLiteral("Stock");
    t.subtitle = QStringLiteral("All stores");
    t.headers = { QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Amount") };
    // Widths are shares of the row, not points: they add up to 5.5, so Item gets 3 / 5.5 of it.
    t.widths = { 3, 1, 1.5 };
    t.numeric = { false, true, true };
    for (int i = 1; i <= rows; ++i) {
        // Padding to four digits keeps one label from being part of another: an unpadded "Row 1"
        // would also be found in "Row 10", and the tests that count each label in the PDF text
        // would fail.
        t.rows.append({ QStringLiteral("Row %1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i),
            Fmt::money(i * 10.0) });
    }
    t.csvRows = t.rows;
    // The amount is a fixed text and not the sum of the rows, while the quantity is the row count,
    // so a table of 0 rows has "0" there.
    if (footer)
        t.footer = QStringList { QStringLiteral("Total"), QString::number(rows), QStringLiteral("9,999.00") };
    return t;
}

// Gives equal, non-numeric columns and no rows, so the only table row laid out is the heading and
// its cell count is the column count.
ReportTable wideTable(int columns)
{
    ReportTable t;
    t.title = QStringLiteral("Wide");
    for (int c = 0; c < columns; ++c) {
        t.headers << QStringLiteral("C%1").arg(c);
        t.widths << 1;
        t.numeric << false;
    }
    return t;
}

// GoogleTest makes a new fixture for each test, so recorded calls do not carry over. Each pdf()
// call builds another service on the same settings and the same printer, which is why a change to
// the settings reaches the next call and all jobs land in one list.
class TablePdfTest : public ::testing::Test {
protected:
    Settings& settings() { return _fixture.settings(); }
    PdfService pdf() { return PdfService(settings(), printer); }
    // The method pdf() does not hide the namespace of the same name: before "::" only namespaces
    // and types are looked up, so pdf::LaidPage still resolves inside this class.
    std::vector<pdf::LaidPage> lay(const ReportTable& table, bool rtl)
    {
        return pdf()._tableDocument(table, rtl, tableNow).layout();
    }

    // The text of each cell of each table row of a page, left to right.
    static QList<QStringList> rowsOn(const pdf::LaidPage& page)
    {
        QList<QStringList> out;
        for (const pdf::LaidBox* row : page.body.byRole(QStringLiteral("tableRow"))) {
            QStringList cells;
            // A cell with no text box becomes an empty string instead of being skipped, so an
            // index in the list still matches the placed column.
            for (const pdf::LaidBox& cell : row->children)
                cells << (cell.texts().empty() ? QString() : cell.texts().front()->text);
            out << cells;
        }
        return out;
    }

    test::PdfSettingsFixture _fixture;
    std::shared_ptr<test::FakePrintService> printer = std::make_shared<test::FakePrintService>();
};

TEST_F(TablePdfTest, SevenColumnsPrintPortraitAndEightLandscape)
{
    // 7 and 8 stand on either side of the switch to landscape; 1 and 12 show that it holds away
    // from that edge.
    for (const int columns : { 1, 7, 8, 12 }) {
        const ReportTable table = wideTable(columns);
        const PdfPageFormat want = columns < 8 ? PdfPageFormat::a4() : PdfPageFormat::a4Landscape();
        EXPECT_EQ(PdfService::_tableFormat(table), want) << columns;
        const std::vector<pdf::LaidPage> pages = lay(table, false);
        EXPECT_EQ(pages.front().size, QSizeF(want.width, want.height)) << columns;
        EXPECT_EQ(rowsOn(pages.front()).front().size(), columns);

        // Dropping the job of the previous column count lets the check below demand exactly one
        // call and read it at index 0.
        printer->calls.clear();
        await(pdf().printTable(table, false));
        ASSERT_EQ(printer->calls.size(), 1u);
        EXPECT_EQ(printer->calls[0].format, want) << columns;
        EXPECT_EQ(printer->calls[0].jobName, QStringLiteral("Wide"));
        EXPECT_TRUE(
            popplerText(QStringLiteral("pdfinfo"), {}, printer->calls[0].pdf)
                .contains(columns < 8 ? QStringLiteral("595 x 842 pts") : QStringLiteral("842 x 595 pts")))
            << columns;
    }
    // To the A4 printer as one job whatever the copies setting.
    settings().set(QStringLiteral("a4PrinterUrl"), QStringLiteral("office"));
    settings().set(QStringLiteral("a4PrinterName"), QStringLiteral("Office A4"));
    settings().setPrintCopies(2);
    printer->calls.clear();
    await(pdf().printTable(wideTable(8)));
    ASSERT_EQ(printer->calls.size(), 1u);
    // The job goes straight to the printer because an A4 printer is now set; with none chosen it
    // would be a "dialog" call.
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("direct"));
    EXPECT_EQ(printer->calls[0].printerUrl, QStringLiteral("office"));
    EXPECT_EQ(printer->calls[0].format, PdfPageFormat::a4Landscape());
}

TEST_F(TablePdfTest, RightToLeftReversesTheColumnsAndNumbersStayLeftToRight)
{
    const ReportTable table = stockTable(2);
    const struct {
        bool rtl;
        QStringList heading;
        Qt::Alignment text;
        Qt::Alignment number;
        Qt::LayoutDirection textDirection;
    } cases[] = {
        { false, { "Item", "Qty", "Amount" }, Qt::AlignLeft, Qt::AlignRight, Qt::LeftToRight },
        { true, { "Amount", "Qty", "Item" }, Qt::AlignRight, Qt::AlignLeft, Qt::RightToLeft },
    };
    for (const auto& c : cases) {
        const std::vector<pdf::LaidPage> pages = lay(table, c.rtl);
        const QList<QStringList> rows = rowsOn(pages.front());
        // The heading and two data rows. This has to be an ASSERT, as the lines below index into
        // the rows.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0], c.heading);
        const auto tableRows = pages.front().body.byRole(QStringLiteral("tableRow"));
        // Index 0 is the heading, so this is the first data row, "Row 0001" with amount 10.00.
        const pdf::LaidBox& line = *tableRows[1];
        // Cells are stored in placed order from left to right, so in a right-to-left table Item is
        // the last child and Amount the first.
        const pdf::LaidBox& item = c.rtl ? line.children[2] : line.children[0];
        const pdf::LaidBox& amount = c.rtl ? line.children[0] : line.children[2];
        const pdf::LaidBox* itemText = item.texts().front();
        const pdf::LaidBox* amountText = amount.texts().front();
        EXPECT_EQ(itemText->text, QStringLiteral("Row 0001"));
        EXPECT_EQ(amountText->text, QStringLiteral("10.00"));
        // The mask drops the vertical alignment flags, so only left or right is compared.
        EXPECT_EQ(itemText->align & Qt::AlignHorizontal_Mask, c.text);
        EXPECT_EQ(itemText->direction, c.textDirection);
        EXPECT_EQ(amountText->align & Qt::AlignHorizontal_Mask, c.number);
        EXPECT_EQ(amountText->direction, Qt::LeftToRight);
        // Widths in the placed order: item 3 of 5.5 shares.
        EXPECT_NEAR(item.rect.width(), line.rect.width() * 3 / 5.5, 1e-6);
        // 8.5 pt cells with 3 pt inside left and right, 2 pt above.
        EXPECT_DOUBLE_EQ(itemText->fontSize, 8.5);
        EXPECT_NEAR(itemText->rect.left() - item.rect.left(), 3.0, 1e-6);
        EXPECT_NEAR(itemText->rect.top() - item.rect.top(), 2.0, 1e-6);
        EXPECT_EQ(item.border, QColor(158, 158, 158));
        EXPECT_DOUBLE_EQ(item.borderWidth, 0.4);
    }
}

TEST_F(TablePdfTest, AHundredAndTwentyRowsRepeatTheHeadingOnEveryPageAndCountThePages)
{
    settings().setShopName(QStringLiteral("Corner Shop"));
    const ReportTable table = stockTable(120, true);
    const std::vector<pdf::LaidPage> pages = lay(table, false);
    // Three pages give at least one that is neither first nor last, where a missing repeated
    // heading would show. The later look at pages[1] also relies on this.
    ASSERT_GE(pages.size(), 3u);
    // Counts data rows across all pages, not per page, so a row lost or doubled at a page break
    // makes every later label differ from the expected one.
    int seen = 0;
    bool footerRowSeen = false;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QList<QStringList> rows = rowsOn(pages[p]);
        const auto boxes = pages[p].body.byRole(QStringLiteral("tableRow"));
        ASSERT_FALSE(rows.isEmpty());
        // The parentheses are needed: the preprocessor does not treat braces as grouping, so the
        // commas of the list would otherwise split the macro's arguments.
        EXPECT_EQ(rows[0], (QStringList { "Item", "Qty", "Amount" })) << "page " << p + 1;
        EXPECT_EQ(boxes[0]->background, QColor(224, 224, 224));
        EXPECT_TRUE(boxes[0]->texts().front()->bold);
        for (qsizetype r = 1; r < rows.size(); ++r) {
            // The footer row is known by its first cell. It may stand only as the last row of the
            // last page, and it must not raise the data row count.
            if (rows[r][0] == u"Total") {
                footerRowSeen = true;
                EXPECT_EQ(p, pages.size() - 1);
                EXPECT_EQ(r, rows.size() - 1);
                EXPECT_EQ(boxes[size_t(r)]->background, QColor(238, 238, 238));
                EXPECT_TRUE(boxes[size_t(r)]->texts().front()->bold);
                continue;
            }
            ++seen;
            EXPECT_EQ(rows[r][0], QStringLiteral("Row %1").arg(seen, 4, 10, QLatin1Char('0')));
            // The second, fourth and every even-numbered row on very light grey.
            if (seen % 2 == 0) {
                EXPECT_EQ(boxes[size_t(r)]->background, QColor(245, 245, 245)) << seen;
            } else {
                EXPECT_FALSE(boxes[size_t(r)]->background.has_value()) << seen;
            }
            EXPECT_FALSE(boxes[size_t(r)]->texts().front()->bold);
        }
        // The page footer: the time at the start side, "n / N" at the end side, dark grey 8 pt.
        ASSERT_TRUE(pages[p].footer.has_value());
        const auto footer = pages[p].footer->texts();
        ASSERT_EQ(footer.size(), 2u);
        EXPECT_EQ(footer[0]->text, QStringLiteral("2024-03-05 14:30"));
        EXPECT_EQ(footer[1]->text, QStringLiteral("%1 / %2").arg(p + 1).arg(pages.size()));
        EXPECT_EQ(footer[1]->color, QColor(97, 97, 97));
        EXPECT_DOUBLE_EQ(footer[1]->fontSize, 8.0);
        EXPECT_LT(footer[0]->rect.left(), footer[1]->rect.left());
        // No block of the body may reach into the page footer; the small tolerance absorbs
        // rounding in the coordinates.
        for (const pdf::LaidBox& block : pages[p].body.children)
            EXPECT_LE(block.rect.bottom(), pages[p].footer->rect.top() + 1e-6);
    }
    // The checks in the loop only see rows that are there, so these two totals are what catches
    // missing rows or a missing footer row.
    EXPECT_EQ(seen, 120);
    EXPECT_TRUE(footerRowSeen);
    // The shop, title and subtitle head the first page only.
    const auto first = pages[0].body.texts();
    EXPECT_EQ(first[0]->text, QStringLiteral("Corner Shop"));
    EXPECT_DOUBLE_EQ(first[0]->fontSize, 15.0);
    EXPECT_EQ(first[1]->text, QStringLiteral("Stock"));
    EXPECT_DOUBLE_EQ(first[1]->fontSize, 13.0);
    EXPECT_EQ(first[2]->text, QStringLiteral("All stores"));
    EXPECT_DOUBLE_EQ(first[2]->fontSize, 10.0);
    // One block is left on the second page, and it holds the table rows checked above, so no shop
    // name or title is repeated.
    EXPECT_EQ(pages[1].body.children.size(), 1u);

    // The real PDF gives each row once, the heading once a page and every "n / N".
    const QByteArray bytes = await(pdf().buildTable(table, false));
    const QString text
        = popplerText(QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, bytes);
    // pdftotext ends every page with a form feed, the last one too. Without skipping empty parts,
    // the list would have one entry more than there are pages.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(size_t(pageTexts.size()), pages.size());
    for (qsizetype p = 0; p < pageTexts.size(); ++p) {
        EXPECT_EQ(pageTexts[p].count(QStringLiteral("Amount")), 1) << p;
        // The extractor drops the spaces around the slash.
        const QRegularExpression pageNumber(
            QStringLiteral("(^|\\s)%1\\s*/\\s*%2(\\s|$)").arg(p + 1).arg(pageTexts.size()));
        // The space or text edge required on both sides stops a partial match, such as "1/4"
        // inside "11/4".
        EXPECT_TRUE(pageTexts[p].contains(pageNumber)) << p << pageTexts[p].right(200).toStdString();
    }
    // Starting at -1 lets the first row pass even at offset 0. Each label must then be found
    // further on than the one before, which proves the order.
    qsizetype at = -1;
    for (int i = 1; i <= 120; ++i) {
        const QString row = QStringLiteral("Row %1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(text.count(row), 1) << i;
        const qsizetype next = text.indexOf(row);
        EXPECT_GT(next, at) << i;
        at = next;
    }
}

TEST_F(TablePdfTest, ATableWithoutRowsPrintsItsHeadingAndFooterRows)
{
    for (const bool footer : { false, true }) {
        const std::vector<pdf::LaidPage> pages = lay(stockTable(0, footer), true);
        ASSERT_EQ(pages.size(), 1u);
        const QList<QStringList> rows = rowsOn(pages[0]);
        ASSERT_EQ(rows.size(), footer ? 2 : 1);
        EXPECT_EQ(rows[0], (QStringList { "Amount", "Qty", "Item" }));
        if (footer) {
            // The footer row is reversed like the heading, and its quantity is the row count, 0.
            EXPECT_EQ(rows[1], (QStringList { "9,999.00", "0", "Total" }));
        }
        // Right to left: the time at the right, the page count at the left.
        const auto footerTexts = pages[0].footer->texts();
        // Unlike table cells, these texts come from the start side to the end side, so index 0 is
        // the time in both directions although it now stands at the right.
        ASSERT_EQ(footerTexts.size(), 2u);
        EXPECT_EQ(footerTexts[1]->text, QStringLiteral("1 / 1"));
        EXPECT_NEAR(footerTexts[0]->rect.right(), pages[0].size.width() - pages[0].margins.right(), 1e-6);
        EXPECT_NEAR(footerTexts[1]->rect.left(), pages[0].margins.left(), 1e-6);
    }
}

TEST_F(TablePdfTest, RaggedRowsAndOddWidthsPrintWithoutLosingCells)
{
    ReportTable table = stockTable(0);
    // A width that is not a number or is negative counts as 1. The shares become 2, 1 and 1 of 4,
    // hence the half and the quarter expected below.
    table.widths = { 2, std::nan(""), -1 };
    // Fewer flags than columns: the other two columns must still be laid out.
    table.numeric = { false };
    // Rows are fitted to the three headings: the short one is filled with empty cells, and the
    // fourth cell of the long one is not placed.
    table.rows = { { QStringLiteral("short") },
        { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("surplus") } };
    const std::vector<pdf::LaidPage> pages = lay(table, false);
    const QList<QStringList> rows = rowsOn(pages[0]);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (QStringList { "short", "", "" }));
    EXPECT_EQ(rows[2], (QStringList { "a", "b", "c" }));
    const auto line = pages[0].body.byRole(QStringLiteral("tableRow"))[1];
    EXPECT_NEAR(line->children[0].rect.width(), line->rect.width() / 2, 1e-6);
    EXPECT_NEAR(line->children[1].rect.width(), line->rect.width() / 4, 1e-6);

    // A table without columns is refused plainly.
    EXPECT_THROW(await(pdf().buildTable(ReportTable {}, true)), AppError);
    EXPECT_THROW(await(pdf().printTable(ReportTable {}, true)), AppError);
    // The refusal comes before anything is handed to the print service.
    EXPECT_TRUE(printer->calls.empty());
}

TEST_F(TablePdfTest, TheSharedFileIsNamedAfterTheCsvExportWithPdf)
{
    const QDate day(2024, 3, 5);
    const struct {
        QString title;
        QString name;
    } cases[] = {
        { "Stock", "Stock 2024-03-05.pdf" },
        { "a\\b/c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j 2024-03-05.pdf" },
        { "  Sales  ", "Sales 2024-03-05.pdf" },
        { " ?? ", "-- 2024-03-05.pdf" },
        { "   ", "report 2024-03-05.pdf" },
        { "Export.csv list", "Export list 2024-03-05.pdf" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfService::_tableShareName(c.title, day), c.name) << c.title.toStdString();

    await(pdf().shareTable(stockTable(3)));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("share"));
    EXPECT_EQ(printer->calls[0].jobName, PdfService::_tableShareName(QStringLiteral("Stock")));
    EXPECT_TRUE(test::pdfTextLines(printer->calls[0].pdf).join(u'\n').contains(QStringLiteral("Row 0003")));
}

TEST_F(TablePdfTest, TheExportMenusServicePrintsAndSharesThroughThePrintService)
{
    const std::unique_ptr<TablePdf> service = TablePdf::make(settings(), printer);
    await(service->printTable(stockTable(2), true));
    await(service->shareTable(stockTable(2), true));
    ASSERT_EQ(printer->calls.size(), 2u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("dialog"));
    EXPECT_EQ(printer->calls[1].kind, QStringLiteral("share"));
    // The stated return type is needed, since a lambda that only throws would be deduced as void.
    // The error must pass through the service's future to the caller instead of being swallowed.
    printer->answers = { []() -> bool { throw AppError(QStringLiteral("dialog broke")); } };
    EXPECT_THROW(await(service->printTable(stockTable(2), true)), AppError);
}

} // namespace
} // namespace tavlo
