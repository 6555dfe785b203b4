/*
 * Checks the page flow of PdfDocument: how sections of blocks are cut into pages, where table
 * headings and footers go, and how large each page becomes. The helpers build a numbered table and
 * an A4 section, so a lost, repeated or misplaced row shows up in the row texts of the laid-out
 * pages. Apart from the last test, which writes a document without pages, the checks read the
 * layout and produce no PDF.
 */
#include "tavlo/services/pdf_document.h"

#include "pdf_test_support.h"
#include "tavlo/db/app_error.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace pdf;

// Rows are numbered from 1, and the heading is a separate row of the specification, so 0 rows
// still leaves a table with a heading. The widths are shares, 3 to 1, not points.
TableSpec numberedTable(int rows, bool repeat)
{
    TableSpec spec;
    spec.widths = { 3, 1 };
    spec.padding = QMarginsF(3, 2, 3, 2);
    spec.heading
        = TableRow { { text(QStringLiteral("Item")), text(QStringLiteral("Qty")) }, QColor(224, 224, 224) };
    spec.repeatHeading = repeat;
    for (int i = 1; i <= rows; ++i)
        spec.rows.push_back({ { text(QStringLiteral("row %1").arg(i)), text(QString::number(i)) } });
    return spec;
}

// The margins of 28 points on every side leave the page height less 56 for blocks and footer;
// several checks below rely on that number.
PdfDocument::Section a4Section(std::vector<BlockPtr> blocks)
{
    PdfDocument::Section s;
    s.format = PdfPageFormat::a4();
    s.margins = QMarginsF(28, 28, 28, 28);
    s.blocks = std::move(blocks);
    return s;
}

// The first cell text of each table row on a page.
QStringList rowsOn(const LaidPage& page)
{
    QStringList out;
    for (const LaidBox* row : page.body.byRole(QStringLiteral("tableRow")))
        out << row->texts().front()->text;
    return out;
}

TEST(PdfDocumentTest, ATableRunsOverPagesRepeatingItsHeading)
{
    PdfDocument::Section s = a4Section({ text(QStringLiteral("Title"), TextStyle {}.bolded().sized(13)),
        gap(8), table(numberedTable(120, true)) });
    // The footer is made for each page from its number and the page count, so its text can only be
    // final once the whole section has been divided.
    s.footer = [](int page, int count) {
        return row({ RowItem::flex(text(QStringLiteral("2024-03-05 14:30"))),
            RowItem::natural(text(QStringLiteral("%1 / %2").arg(page).arg(count), TextStyle {}.sized(8))) });
    };
    s.footerGap = 4;
    PdfDocument doc(PdfFonts::get());
    doc.add(s);
    const std::vector<LaidPage> pages = doc.layout();
    ASSERT_GE(pages.size(), 2u);

    int seen = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const LaidPage& page = pages[p];
        EXPECT_EQ(page.size, QSizeF(PdfPageFormat::a4().width, PdfPageFormat::a4().height));
        const QStringList rows = rowsOn(page);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.front(), QStringLiteral("Item")) << "page " << p + 1;
        // i starts at 1 to pass over the repeated heading, while seen runs on from page to page.
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], QStringLiteral("row %1").arg(++seen));
        // The footer knows the page and the count, and the body stays above it.
        ASSERT_TRUE(page.footer.has_value());
        const auto footerTexts = page.footer->texts();
        EXPECT_EQ(footerTexts.back()->text, QStringLiteral("%1 / %2").arg(p + 1).arg(pages.size()));
        EXPECT_NEAR(page.footer->rect.bottom(), page.size.height() - 28, 1e-9);
        for (const LaidBox& block : page.body.children)
            EXPECT_LE(block.rect.bottom(), page.footer->rect.top() - 4 + 1e-6);
    }
    EXPECT_EQ(seen, 120);
    // Title and gap only on the first page.
    EXPECT_EQ(pages[0].body.texts().front()->text, QStringLiteral("Title"));
    // The second page holds nothing but the rest of the table, which starts right at the top
    // margin.
    EXPECT_EQ(pages[1].body.children.size(), 1u);
    EXPECT_EQ(pages[1].body.children[0].role, QStringLiteral("table"));
    EXPECT_DOUBLE_EQ(pages[1].body.children[0].rect.top(), 28);
}

TEST(PdfDocumentTest, AHeadingThatDoesNotRepeatIsPrintedOnce)
{
    PdfDocument doc(PdfFonts::get());
    doc.add(a4Section({ table(numberedTable(90, false)) }));
    const auto pages = doc.layout();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(rowsOn(pages[0]).front(), QStringLiteral("Item"));
    // The rows on the first page include the heading. With n row boxes there, the page holds rows
    // 1 to n - 1, so the next page must begin with row n.
    EXPECT_EQ(rowsOn(pages[1]).front(), QStringLiteral("row %1").arg(rowsOn(pages[0]).size()));
    EXPECT_FALSE(pages[0].footer.has_value());
}

TEST(PdfDocumentTest, AHeadingNeverStandsAloneAtTheFootOfAPage)
{
    // Leave room on the first page for the heading but not for the heading and a row.
    const LaidBox probe = test::layPdf(table(numberedTable(1, false)), false, 595.275590551181 - 56);
    const double heading = probe.children[0].rect.height();
    const double line = probe.children[1].rect.height();
    const double room = PdfPageFormat::a4().height - 56;
    for (const bool repeat : { false, true }) {
        PdfDocument doc(PdfFonts::get());
        // The gap leaves space for the heading and half a row. The heading alone would fit, but it
        // has to move to the next page together with row 1.
        doc.add(a4Section({ gap(room - heading - line / 2), table(numberedTable(3, repeat)) }));
        const auto pages = doc.layout();
        ASSERT_EQ(pages.size(), 2u) << repeat;
        EXPECT_TRUE(rowsOn(pages[0]).isEmpty()) << repeat;
        // Exactly one heading is expected in both modes; with repetition on, the moved heading
        // must not be followed by a second one.
        EXPECT_EQ(rowsOn(pages[1]),
            (QStringList { QStringLiteral("Item"), QStringLiteral("row 1"), QStringLiteral("row 2"),
                QStringLiteral("row 3") }))
            << repeat;
    }
}

TEST(PdfDocumentTest, ATableWithoutRowsPrintsItsHeading)
{
    PdfDocument doc(PdfFonts::get());
    doc.add(a4Section({ table(numberedTable(0, true)) }));
    const auto pages = doc.layout();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rowsOn(pages[0]), QStringList { QStringLiteral("Item") });
}

// The page height is not taken from the format: it ends at the bottom margin below the last block,
// so forty lines stay on one page instead of being split.
TEST(PdfDocumentTest, ARollPageIsAsTallAsItsContent)
{
    PdfDocument::Section s;
    s.format = PdfPageFormat::roll57();
    s.margins = QMarginsF(21.26, 5.67, 21.26, 5.67);
    s.direction = Qt::RightToLeft;
    for (int i = 0; i < 40; ++i)
        s.blocks.push_back(text(QStringLiteral("سطر %1").arg(i)));
    PdfDocument doc(PdfFonts::get());
    doc.add(s);
    doc.add(s); // a second copy: its own page
    const auto pages = doc.layout();
    ASSERT_EQ(pages.size(), 2u);
    const LaidPage& page = pages[0];
    EXPECT_DOUBLE_EQ(page.size.width(), PdfPageFormat::roll57().width);
    const LaidBox& last = page.body.children.back();
    EXPECT_NEAR(page.size.height(), last.rect.bottom() + 5.67, 1e-9);
    // A lower bound of 12 points a line, 480 in all, shows that the height really grew with the
    // content.
    EXPECT_GT(page.size.height(), 40 * 12.0);
    EXPECT_EQ(page.direction, Qt::RightToLeft);
    EXPECT_DOUBLE_EQ(page.body.children.front().rect.top(), 5.67);
    EXPECT_DOUBLE_EQ(page.body.children.front().rect.width(), PdfPageFormat::roll57().width - 2 * 21.26);
    EXPECT_EQ(pages[1].size, page.size);
}

TEST(PdfDocumentTest, EverySectionStartsOnANewPage)
{
    PdfDocument doc(PdfFonts::get());
    doc.add(a4Section({ text(QStringLiteral("copy 1")) }));
    PdfDocument::Section turned = a4Section({ text(QStringLiteral("copy 2")) });
    // Each section keeps its own format, so portrait and landscape pages can stand in one
    // document.
    turned.format = PdfPageFormat::a4Landscape();
    doc.add(turned);
    const auto pages = doc.layout();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].texts().front()->text, QStringLiteral("copy 1"));
    EXPECT_EQ(pages[1].texts().front()->text, QStringLiteral("copy 2"));
    EXPECT_GT(pages[1].size.width(), pages[1].size.height());
}

// Writing a document to which no section was added throws instead of returning an empty file.
TEST(PdfDocumentTest, NoPagesIsAnError)
{
    PdfDocument doc(PdfFonts::get());
    EXPECT_THROW(doc.toPdf(), AppError);
}

} // namespace
} // namespace tavlo
