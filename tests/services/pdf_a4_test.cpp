/*
 * Checks the A4 printout of receipts at three levels: the column and cell choices, the laid-out
 * boxes with their positions in points, and the finished PDF as read back by text extraction and
 * pdfinfo. The fixture holds the settings and a recording print service, and each PdfService made
 * from them sees the current settings and adds to the same list of calls. Geometry tests go from a
 * ReceiptDoc through the layout to boxes found by role or text, and several run left to right and
 * right to left to show that the page is mirrored. Tests that print or share must clear the
 * recorded calls between steps.
 */
#include "tavlo/services/pdf_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/logo.h"
#include "tavlo/services/printing.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;
using test::popplerText;

// Page units per millimetre: settings hold margins in millimetres, while laid-out boxes are
// measured in points.
constexpr double a4Mm = PdfPageFormat::mm;

// Line i has quantity i and price 100 + i, so the default two lines give 1 × 101 + 2 × 102 = 305.
// Discount, tax and delivery of the whole document stay unset, which keeps the subtotal row out
// unless a test sets one of them.
ReceiptDoc::Fields a4SaleFields(bool arabic, int lineCount = 2)
{
    ReceiptDoc::Fields f;
    f.shop = arabic ? QStringLiteral("متجر الزاوية") : QStringLiteral("Corner Shop");
    f.title = arabic ? QStringLiteral("فاتورة مبيع") : QStringLiteral("Sale invoice");
    f.party = arabic ? QStringLiteral("زبون نقدي") : QStringLiteral("Cash customer");
    f.payText = arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash");
    f.currency = arabic ? QStringLiteral("ل.س") : QStringLiteral("$");
    f.number = 12;
    f.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    f.labels = arabic ? invoiceLabels(LAr()) : invoiceLabels(LEn());
    double sum = 0;
    for (int i = 1; i <= lineCount; ++i) {
        const double price = 100 + i;
        // The number is padded to three digits, so names have one length and sort in line order;
        // even lines carry a discount of 5 and odd lines none, so both kinds of cell occur.
        f.lines.push_back(ReceiptLine(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), i, price,
            i * price, QStringLiteral("pc"), i % 2 == 0 ? 5.0 : 0.0));
        sum += i * price;
    }
    f.subtotal = sum;
    f.total = sum;
    f.footer = { arabic ? QStringLiteral("شكراً لكم") : QStringLiteral("Thank you") };
    return f;
}

// The members are destroyed in reverse order, so the temporary folder with the logo files outlives
// the settings that point to them.
class A4LayoutTest : public ::testing::Test {
protected:
    Settings& settings() { return _fixture.settings(); }
    // Returns a fresh service for each call, all sharing the one recording printer. The method
    // does not hide the namespace pdf, because a name before :: is looked up only among namespaces
    // and types. In await(pdf().build(...)) the temporary service lives until the whole expression
    // ends, so it is still there while the result is awaited.
    PdfService pdf() { return PdfService(settings(), printer); }

    // Stops at the laid-out pages, before any PDF is written, so positions can be compared
    // exactly. The logo has to be fitted first, because the document takes it as a ready value; 70
    // is the side in points of the square it must fit.
    std::vector<pdf::LaidPage> lay(const ReceiptDoc& doc, bool rtl, int copies = 1)
    {
        const PdfService service = pdf();
        const PdfService::RollLogo logo = await(service.fittedLogo(70.0));
        return service._a4Document(doc, rtl, copies, logo).layout();
    }

    // The cell texts of the first table row of `page`, left to right.
    static QStringList firstRowTexts(const pdf::LaidPage& page)
    {
        // The rows are pointers into the page, so the page must outlive them.
        const auto rows = page.body.byRole(QStringLiteral("tableRow"));
        if (rows.empty())
            return {};
        QStringList out;
        // A cell with an empty label may hold no text box at all; it still gives an entry, which
        // keeps the positions in the list equal to the column positions.
        for (const pdf::LaidBox& cell : rows.front()->children)
            out << (cell.texts().empty() ? QString() : cell.texts().front()->text);
        return out;
    }

    // Finds the first box whose text matches exactly, so extra spaces or a joined label make it
    // fail. A miss is recorded as a failure but does not end the test; callers check for null
    // before they use the pointer, which is valid as long as the page.
    static const pdf::LaidBox* textBox(const pdf::LaidPage& page, const QString& text)
    {
        for (const pdf::LaidBox* box : page.texts()) {
            if (box->text == text)
                return box;
        }
        ADD_FAILURE() << "no text " << text.toStdString();
        return nullptr;
    }

    QString writeLogo(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::darkBlue);
        // The size is part of the name, so logos of different sizes can sit side by side in the
        // folder.
        const QString file = QDir(_dir.path()).filePath(QStringLiteral("logo-%1x%2.png").arg(w).arg(h));
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }

    QTemporaryDir _dir;
    test::PdfSettingsFixture _fixture;
    std::shared_ptr<test::FakePrintService> printer = std::make_shared<test::FakePrintService>();
};

// Right to left is the same list reversed, with each share travelling with its key. The row with
// all columns on also fixes the place of the optional ones: unit follows the name and dis comes
// before the total.
TEST_F(A4LayoutTest, ColumnsFollowTheSettingsTheirWidthsAndTheDirection)
{
    const ReceiptLabels l = invoiceLabels(LEn());
    const struct {
        const char* name;
        QStringList on;
        QStringList off;
        QList<QPair<QString, int>> widths;
        bool rtl;
        QStringList keys;
        QList<double> shares;
    } cases[] = {
        { "defaults", {}, {}, {}, false, { "name", "qty", "price", "total" }, { 5, 2, 2, 2 } },
        { "defaults rtl", {}, {}, {}, true, { "total", "price", "qty", "name" }, { 2, 2, 2, 5 } },
        { "name only", {}, { "qty", "price", "total" }, {}, false, { "name" }, { 5 } },
        { "all on rtl", { "unit", "dis" }, {}, {}, true, { "total", "dis", "price", "qty", "unit", "name" },
            { 2, 2, 2, 2, 2, 5 } },
        { "stored widths", {}, {}, { { "name", 8 }, { "qty", 1 }, { "price", 1 }, { "total", 1 } }, false,
            { "name", "qty", "price", "total" }, { 8, 1, 1, 1 } },
        // A hand-edited width below the range still gives the column a share.
        { "width below range", {}, {}, { { "qty", -4 } }, false, { "name", "qty", "price", "total" },
            { 5, 1, 2, 2 } },
    };
    for (const auto& c : cases) {
        // Each case gets its own settings; with the shared fixture, a column switched off or a
        // stored width would carry over into the next case.
        test::PdfSettingsFixture fixture;
        Settings& s = fixture.settings();
        for (const QString& key : c.on)
            s.setPrintColumn(key, true);
        for (const QString& key : c.off)
            s.setPrintColumn(key, false);
        for (const auto& [key, width] : c.widths)
            s.set(QStringLiteral("printColW.") + key, width);
        const std::vector<PdfService::A4Column> columns = PdfService(s)._a4Columns(l, c.rtl);
        QStringList keys;
        QList<double> shares;
        for (const PdfService::A4Column& column : columns) {
            keys << column.key;
            shares << column.width;
        }
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(shares, c.shares) << c.name;
    }
}

TEST_F(A4LayoutTest, TheTablePlacesTheItemColumnAtTheStartSideWithItsShareOfTheWidth)
{
    // The shares are 8 + 1 + 1 + 1 = 11. With margins of 10 mm the table is about 538.6 points
    // wide, so the item column takes about 391.7.
    settings().set(QStringLiteral("printColW.name"), 8);
    for (const QString& key : { QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("total") })
        settings().set(QStringLiteral("printColW.") + key, 1);
    const ReceiptDoc doc(a4SaleFields(false));
    for (const bool rtl : { false, true }) {
        const std::vector<pdf::LaidPage> pages = lay(doc, rtl);
        const QStringList heading = firstRowTexts(pages.front());
        const QStringList ltr = { QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
            QStringLiteral("Total") };
        EXPECT_EQ(heading, (rtl ? QStringList { ltr[3], ltr[2], ltr[1], ltr[0] } : ltr));

        const auto rows = pages.front().body.byRole(QStringLiteral("tableRow"));
        // At least the heading and one line are needed, since rows[1] is read below.
        ASSERT_GE(rows.size(), 2u);
        const pdf::LaidBox& row = *rows.front();
        // Children are stored from left to right in both directions, so the item cell is the last
        // one when the page runs right to left.
        const pdf::LaidBox& item = rtl ? row.children.back() : row.children.front();
        EXPECT_NEAR(item.rect.width(), row.rect.width() * 8 / 11, 1e-6);
        // The table spans the page between the margins, its cells left to right.
        const double margin = 10 * a4Mm;
        EXPECT_NEAR(row.rect.left(), margin, 1e-6);
        EXPECT_NEAR(row.rect.right(), PdfPageFormat::a4().width - margin, 1e-6);
        // Each cell must begin where the one before it ends; a gap or overlap would show even if
        // the total width were right.
        for (size_t i = 1; i < row.children.size(); ++i)
            EXPECT_NEAR(row.children[i].rect.left(), row.children[i - 1].rect.right(), 1e-6);
        // The heading on light grey, bold, every cell framed in grey.
        EXPECT_EQ(row.background, QColor(224, 224, 224));
        for (const pdf::LaidBox& cell : row.children) {
            EXPECT_EQ(cell.border, QColor(117, 117, 117));
            EXPECT_DOUBLE_EQ(cell.borderWidth, 0.5);
            EXPECT_TRUE(cell.texts().front()->bold);
            // The content starts 4 points inside the cell, which is the left padding.
            EXPECT_NEAR(cell.children.front().rect.left() - cell.rect.left(), 4.0, 1e-6);
        }
        EXPECT_FALSE(rows[1]->background.has_value());
    }
}

// The discount of 0 gives an empty cell rather than 0.00, and an unknown key gives an empty text
// instead of an error. The last argument of the second line sets three decimals, so 0.85 prints as
// 0.850, while the first line prints its quantity as a plain 2.
TEST_F(A4LayoutTest, ADiscountCellIsEmptyOnlyWhereTheLineHasNone)
{
    const ReceiptLine none(QStringLiteral("Tea"), 2, 1500, 3000);
    const ReceiptLine some(QStringLiteral("شاي"), 0.85, 2000, 1600, QStringLiteral("kg"), 100, 3);
    const struct {
        // The cases only refer to the two lines, so both must be declared before the array and
        // outlive it.
        const ReceiptLine& line;
        QString key;
        QString text;
    } cases[] = {
        { none, "name", "Tea" },
        { none, "unit", "" },
        { none, "qty", "2" },
        { none, "price", "1,500.00" },
        { none, "dis", "" },
        { none, "total", "3,000.00" },
        { some, "unit", "kg" },
        { some, "qty", "0.850" },
        { some, "dis", "100.00" },
        { some, "other", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfService::cell(c.line, c.key), c.text) << c.key.toStdString();
}

// A voucher is a receipt without lines: its amount goes in as subtotal and total, and the label of
// the net row is replaced to name it. The table still prints its heading, with an empty cell where
// the item label was cleared.
TEST_F(A4LayoutTest, AVoucherPrintsTheHeadingRowAloneAndItsAmount)
{
    ReceiptDoc::Fields f;
    f.shop = QStringLiteral("متجر الزاوية");
    f.title = QStringLiteral("سند قبض");
    f.party = QStringLiteral("أحمد");
    f.payText = QStringLiteral("دفعة على الحساب");
    f.currency = QStringLiteral("$");
    f.number = 7;
    f.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    f.labels = invoiceLabels(LAr());
    f.labels.net = QStringLiteral("المبلغ");
    f.labels.item = QString();
    f.labels.unit = QString();
    f.labels.delivery = QString();
    f.labels.note = QString();
    f.subtotal = 100;
    f.total = 100;
    f.extraRows = { { QStringLiteral("بالعملة الرئيسية"), QStringLiteral("1,500,000.00 ل.س") } };
    const ReceiptDoc doc(f);

    const std::vector<pdf::LaidPage> pages = lay(doc, true);
    ASSERT_EQ(pages.size(), 1u);
    const auto rows = pages.front().body.byRole(QStringLiteral("tableRow"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(firstRowTexts(pages.front()),
        (QStringList {
            QStringLiteral("الإجمالي"), QStringLiteral("السعر"), QStringLiteral("الكمية"), QString() }));
    QStringList texts;
    for (const pdf::LaidBox* box : pages.front().texts())
        texts << box->text;
    // The net label and the currency form one text, so the search is for both together. indexOf
    // gives -1 on a miss, hence the check before the slice.
    const qsizetype net = texts.indexOf(QStringLiteral("المبلغ $"));
    ASSERT_GE(net, 0) << texts.join(u'|').toStdString();
    // The order is fixed too: net row, then the extra rows, then the payment text.
    EXPECT_EQ(texts.mid(net, 5),
        (QStringList { QStringLiteral("المبلغ $"), QStringLiteral("100.00"),
            QStringLiteral("بالعملة الرئيسية"), QStringLiteral("1,500,000.00 ل.س"),
            QStringLiteral("دفعة على الحساب") }));
    // Without a logo the main column starts at the start edge.
    EXPECT_TRUE(pages.front().body.byRole(QStringLiteral("image")).empty());
    const pdf::LaidBox* shop = textBox(pages.front(), QStringLiteral("متجر الزاوية"));
    ASSERT_TRUE(shop);
    // In a right-to-left page the start edge is the right margin.
    EXPECT_NEAR(shop->rect.right(), PdfPageFormat::a4().width - 10 * a4Mm, 1e-6);
    // No subtotal without discount, tax or delivery; one divider above the net row.
    EXPECT_FALSE(texts.contains(f.labels.subtotal));
    EXPECT_EQ(pages.front().body.byRole(QStringLiteral("rule")).size(), 1u);
}

TEST_F(A4LayoutTest, TheHeadBandHasLogoMainAndSideColumnsFromTheStartSide)
{
    settings().setLogoPath(writeLogo(300, 100));
    ReceiptDoc::Fields f = a4SaleFields(false);
    // The first header line is padded with spaces on purpose: the exact search for the bare text
    // below succeeds only if the layout trims it.
    f.header = { QStringLiteral("  Main street 4  "), QStringLiteral(" ") };
    f.headRows = { { QStringLiteral("Currency"), QStringLiteral("USD") } };
    f.note = QStringLiteral("Deliver after 5");
    const ReceiptDoc doc(f);
    const double margin = 10 * a4Mm;
    const double right = PdfPageFormat::a4().width - margin;
    // The labels stay English in both rounds, so the direction is the only thing that changes
    // between them.
    for (const bool rtl : { false, true }) {
        const std::vector<pdf::LaidPage> pages = lay(doc, rtl);
        const pdf::LaidPage& page = pages.front();
        const auto images = page.body.byRole(QStringLiteral("image"));
        ASSERT_EQ(images.size(), 1u);
        // 300 x 100 fitted into 70 x 70, centred in its box at the start side.
        EXPECT_NEAR(images[0]->rect.width(), 70.0, 1e-6);
        // The scale is 70 / 300, so the height is 100 × 70 / 300 = 23.33. The remaining 46.67
        // points are split evenly, which puts the image 23.33 below the top margin.
        EXPECT_NEAR(images[0]->rect.height(), 70.0 / 3, 1e-6);
        EXPECT_NEAR(images[0]->rect.top(), margin + (70.0 - 70.0 / 3) / 2, 1e-6);
        // Distance from the start edge whichever side that is, so one check serves both
        // directions.
        const double logoStart = rtl ? right - images[0]->rect.right() : images[0]->rect.left() - margin;
        EXPECT_NEAR(logoStart, 0.0, 1e-6);

        const pdf::LaidBox* shop = textBox(page, QStringLiteral("Corner Shop"));
        const pdf::LaidBox* header = textBox(page, QStringLiteral("Main street 4"));
        const pdf::LaidBox* number = textBox(page, QStringLiteral("No.: 12"));
        const pdf::LaidBox* date = textBox(page, QStringLiteral("Date: 2024-03-05 14:30"));
        const pdf::LaidBox* party = textBox(page, QStringLiteral("Cash customer"));
        // Stops the test here if one is missing, as the lines below dereference the pointers.
        ASSERT_TRUE(shop && header && number && date && party);
        EXPECT_DOUBLE_EQ(shop->fontSize, 18.0);
        EXPECT_TRUE(shop->bold);
        EXPECT_DOUBLE_EQ(header->fontSize, 10.5);
        EXPECT_DOUBLE_EQ(textBox(page, QStringLiteral("Sale invoice"))->fontSize, 14.0);
        // The main column starts 12 pt after the logo box; the side column ends at the end edge.
        if (rtl) {
            EXPECT_NEAR(shop->rect.right(), right - 82.0, 1e-6);
            EXPECT_NEAR(number->rect.left(), margin, 1e-6);
            EXPECT_NEAR(party->rect.left(), margin, 1e-6);
        } else {
            EXPECT_NEAR(shop->rect.left(), margin + 82.0, 1e-6);
            EXPECT_NEAR(number->rect.right(), right, 1e-6);
            EXPECT_NEAR(party->rect.right(), right, 1e-6);
        }
        EXPECT_NEAR(shop->rect.top(), margin, 1e-6);
        EXPECT_NEAR(number->rect.top(), margin, 1e-6);
        EXPECT_LT(number->rect.top(), date->rect.top());
        // A head row is laid out as two boxes, and the colon is added to the label by the layout.
        EXPECT_TRUE(textBox(page, QStringLiteral("Currency:")) && textBox(page, QStringLiteral("USD")));
        EXPECT_TRUE(textBox(page, QStringLiteral("Note: Deliver after 5")));
    }
}

TEST_F(A4LayoutTest, TheTotalsBoxIs240PointsWideAtTheEndSide)
{
    ReceiptDoc::Fields f = a4SaleFields(false);
    f.discount = 10;
    f.tax = 4;
    // 305 - 10 + 4 = 299, that is 6 below the subtotal. The discount and the tax are what bring
    // the subtotal row in.
    f.total = f.subtotal - 6;
    const ReceiptDoc doc(f);
    const double margin = 10 * a4Mm;
    for (const bool rtl : { false, true }) {
        const std::vector<pdf::LaidPage> pages = lay(doc, rtl);
        const pdf::LaidPage& page = pages.front();
        const pdf::LaidBox* net = textBox(page, QStringLiteral("Net $"));
        const pdf::LaidBox* subtotal = textBox(page, QStringLiteral("Subtotal"));
        ASSERT_TRUE(net && subtotal);
        const auto rules = page.body.byRole(QStringLiteral("rule"));
        ASSERT_EQ(rules.size(), 1u);
        // The divider spans the whole totals box, so its rectangle stands in for the width and
        // position of the box.
        EXPECT_NEAR(rules[0]->rect.width(), 240.0, 1e-6);
        if (rtl) {
            EXPECT_NEAR(rules[0]->rect.left(), margin, 1e-6);
        } else {
            EXPECT_NEAR(rules[0]->rect.right(), PdfPageFormat::a4().width - margin, 1e-6);
        }
        EXPECT_DOUBLE_EQ(net->fontSize, 13.0);
        EXPECT_TRUE(net->bold);
        EXPECT_DOUBLE_EQ(subtotal->fontSize, 11.0);
        EXPECT_FALSE(subtotal->bold);
        EXPECT_LT(subtotal->rect.top(), rules[0]->rect.top());
        EXPECT_GT(net->rect.top(), rules[0]->rect.top());
        // The footer line is centred below the box.
        const pdf::LaidBox* thanks = textBox(page, QStringLiteral("Thank you"));
        ASSERT_TRUE(thanks);
        // The alignment may also hold vertical flags, so only the horizontal bits are compared.
        EXPECT_EQ(thanks->align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // At least 24 points lie between the net text and the footer; the small tolerance lets an
        // exact 24 pass.
        EXPECT_GT(thanks->rect.top(), net->rect.bottom() + 24.0 - 1e-6);
    }
}

TEST_F(A4LayoutTest, TheMarginSettingMovesAllFourMargins)
{
    const ReceiptDoc doc(a4SaleFields(false));
    // 3 mm is about 8.5 points and 30 mm about 85. Each round must lay the document out again,
    // since the margin is read from the settings when the document is built.
    for (const double mm : { 3.0, 30.0 }) {
        settings().setA4Margin(mm);
        const std::vector<pdf::LaidPage> pages = lay(doc, false);
        const QMarginsF m = pages.front().margins;
        EXPECT_NEAR(m.left(), mm * a4Mm, 1e-9);
        EXPECT_NEAR(m.top(), mm * a4Mm, 1e-9);
        EXPECT_NEAR(m.right(), mm * a4Mm, 1e-9);
        EXPECT_NEAR(m.bottom(), mm * a4Mm, 1e-9);
        // The first block starts right at the top margin, and the table below loses the margin
        // twice, once on each side.
        EXPECT_NEAR(pages.front().body.children.front().rect.top(), mm * a4Mm, 1e-9);
        const auto rows = pages.front().body.byRole(QStringLiteral("tableRow"));
        EXPECT_NEAR(rows.front()->rect.width(), PdfPageFormat::a4().width - 2 * mm * a4Mm, 1e-6);
    }
}

// 300 lines run over several pages; every line comes once, in order, and the heading only on the
// first page.
TEST_F(A4LayoutTest, ALongInvoiceRunsOverPagesWithoutLosingOrRepeatingALine)
{
    const ReceiptDoc doc(a4SaleFields(false, 300));
    const std::vector<pdf::LaidPage> pages = lay(doc, false);
    ASSERT_GE(pages.size(), 3u);
    // Counts across pages, so a line lost or repeated at a page break shifts every later
    // comparison and fails.
    int seen = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto rows = pages[p].body.byRole(QStringLiteral("tableRow"));
        for (size_t r = 0; r < rows.size(); ++r) {
            const QString first = rows[r]->texts().front()->text;
            // Only the very first row may be the heading. If it were repeated, the text Item would
            // be compared with a numbered name and fail.
            if (p == 0 && r == 0) {
                EXPECT_EQ(first, QStringLiteral("Item"));
                continue;
            }
            // EXPECT_EQ evaluates its arguments once, so the increment inside it is counted once
            // per row.
            EXPECT_EQ(first, QStringLiteral("Item %1").arg(++seen, 3, 10, QLatin1Char('0')))
                << "page " << p + 1;
        }
        // Every block must end above the bottom margin, within rounding.
        for (const pdf::LaidBox& block : pages[p].body.children)
            EXPECT_LE(block.rect.bottom(), PdfPageFormat::a4().height - 10 * a4Mm + 1e-6);
    }
    EXPECT_EQ(seen, 300);
    // The totals and the footer follow the last line on the last page.
    EXPECT_TRUE(textBox(pages.back(), QStringLiteral("Net $")));
    EXPECT_TRUE(textBox(pages.back(), QStringLiteral("Thank you")));

    // The same document now goes through the real PDF, which shows that drawing and text encoding
    // keep what the layout promised.
    const QByteArray bytes = await(pdf().build(doc, false));
    const QStringList lines = test::pdfTextLines(bytes);
    const QString all = lines.join(u'\n');
    for (int i = 1; i <= 300; ++i) {
        const QString name = QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
        // The word boundaries keep a name from matching as a piece of longer text, and the count
        // of one catches both missing and doubled lines.
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))), 1)
            << name.toStdString();
    }
    EXPECT_EQ(all.count(QStringLiteral("Qty")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Thank you")), 1);
    // pdfinfo must report as many pages as the layout produced.
    EXPECT_TRUE(popplerText(QStringLiteral("pdfinfo"), {}, bytes)
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))));
}

TEST_F(A4LayoutTest, AnArabicInvoiceComesBackFromThePdf)
{
    // Built with no generated lines, so the sums are set by hand: 3,000 + 2,250 = 5,250, plus 500
    // for delivery, gives 5,750.
    ReceiptDoc::Fields f = a4SaleFields(true, 0);
    f.lines = { ReceiptLine(QStringLiteral("شاي أخضر"), 2, 1500, 3000),
        ReceiptLine(QStringLiteral("سكر"), 1, 2250, 2250) };
    f.subtotal = 5250;
    f.delivery = 500;
    f.total = 5750;
    const QStringList lines = test::pdfTextLines(await(pdf().build(ReceiptDoc(f), true)));
    const QString all = lines.join(u'\n');
    // Each text is looked for anywhere in the output, so the test fixes that the Arabic stays
    // readable and the numbers keep their order, not the position on the page.
    for (const QString& want : { QStringLiteral("متجر الزاوية"), QStringLiteral("شاي أخضر"),
             QStringLiteral("سكر"), QStringLiteral("3,000.00"), QStringLiteral("2,250.00"),
             QStringLiteral("5,750.00"), QStringLiteral("أجرة التوصيل"), QStringLiteral("الصافي ل.س"),
             QStringLiteral("2024-03-05 14:30") })
        EXPECT_TRUE(all.contains(want)) << want.toStdString() << "\n" << all.toStdString();
}

// Printing through the dialog sends one job that holds all copies, while printing to the stored
// printer sends one job per copy, numbered in the job name. Sharing sends a single copy as a file.
TEST_F(A4LayoutTest, CopiesAreFlowsOfOneDocumentOrJobsAndTheShareIsOneCopy)
{
    // Sixty lines keep the document longer than the two-line sample; the counts below are
    // multiples of onePass, so they hold for any page count.
    const ReceiptDoc doc(a4SaleFields(false, 60));
    const size_t onePass = lay(doc, false).size();
    const std::vector<pdf::LaidPage> two = lay(doc, false, 2);
    ASSERT_EQ(two.size(), 2 * onePass);
    // The second copy starts on a page of its own with the head.
    EXPECT_EQ(two[onePass].body.texts().front()->text, QStringLiteral("Corner Shop"));

    await(pdf().printA4(doc, 2, false));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("dialog"));
    EXPECT_EQ(printer->calls[0].jobName, QStringLiteral("Sale invoice 12"));
    EXPECT_EQ(printer->calls[0].format, PdfPageFormat::a4());
    EXPECT_TRUE(popplerText(QStringLiteral("pdfinfo"), {}, printer->calls[0].pdf)
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(2 * onePass))));

    // The fake keeps adding to its list, so it is cleared for calls[0] to mean the first call of
    // this step. The printer is stored only now, after the dialog has been tested without one.
    printer->calls.clear();
    settings().set(QStringLiteral("a4PrinterUrl"), QStringLiteral("office"));
    settings().set(QStringLiteral("a4PrinterName"), QStringLiteral("Office A4"));
    await(pdf().printA4(doc, 2, true));
    ASSERT_EQ(printer->calls.size(), 2u);
    EXPECT_EQ(printer->jobNames(),
        (QStringList { QStringLiteral("Sale invoice 12 (1/2)"), QStringLiteral("Sale invoice 12 (2/2)") }));
    EXPECT_EQ(printer->calls[0].printerUrl, QStringLiteral("office"));
    EXPECT_EQ(printer->calls[0].printerName, QStringLiteral("Office A4"));

    printer->calls.clear();
    await(pdf().sharePdf(doc, false));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("share"));
    EXPECT_EQ(printer->calls[0].jobName, QStringLiteral("Sale invoice-12.pdf"));
    EXPECT_TRUE(popplerText(QStringLiteral("pdfinfo"), {}, printer->calls[0].pdf)
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(onePass))));

    // A cancelled share ends quietly; a failed one reaches the caller.
    printer->answers
        = { [] { return false; }, []() -> bool { throw AppError(QStringLiteral("disk full")); } };
    EXPECT_NO_THROW(await(pdf().sharePdf(doc, false)));
    EXPECT_THROW(await(pdf().sharePdf(doc, false)), AppError);
}

} // namespace
} // namespace tavlo
