/*
 * Follows roll receipts from the fields of a sale or voucher to the printer, at three depths. Laid
 * pages show which texts appear, in what order, size and place; the bytes of buildRoll are read
 * back with the Poppler tools, where broken words and reordered signs show; and printRoll hands
 * its jobs to a fake print service that records them. All services of a test share one set of
 * settings, so a paper width, column, logo or printer set in a test holds for its later calls
 * until it is set again.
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

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavlo {
namespace {

using test::await;
using test::popplerText;

// Points per millimetre, for sizes that are given in millimetres but laid out in points.
constexpr double rollMm = PdfPageFormat::mm;

// A fixed date, so that the printed "2024-03-05 14:30" can be compared as text.
const QDateTime rollDate(QDate(2024, 3, 5), QTime(14, 30));

// A complete sale that adds up: 2 x 1,500 = 3,000, with no discount, tax or delivery fee, so
// subtotal and total are equal. Tests change only the fields they are about. Texts and labels
// switch language together; the direction of the page is passed separately.
ReceiptDoc::Fields rollSaleFields(bool arabic)
{
    ReceiptDoc::Fields f;
    f.shop = arabic ? QStringLiteral("متجر الزاوية") : QStringLiteral("Corner Shop");
    f.title = arabic ? QStringLiteral("فاتورة مبيع") : QStringLiteral("Sale invoice");
    f.party = arabic ? QStringLiteral("زبون نقدي") : QStringLiteral("Cash customer");
    f.payText = arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash");
    f.currency = arabic ? QStringLiteral("ل.س") : QStringLiteral("$");
    f.number = 12;
    f.date = rollDate;
    f.labels = arabic ? invoiceLabels(LAr()) : invoiceLabels(LEn());
    f.lines = { ReceiptLine(arabic ? QStringLiteral("شاي") : QStringLiteral("Tea"), 2, 1500, 3000) };
    f.subtotal = 3000;
    f.total = 3000;
    f.footer = { arabic ? QStringLiteral("شكراً لكم") : QStringLiteral("Thank you") };
    return f;
}

// Holds the settings, the fake printer and a temporary folder. GoogleTest makes a new fixture for
// each test, so nothing set in one test reaches the next.
class RollReceiptTest : public ::testing::Test {
protected:
    Settings& settings() { return _fixture.settings(); }
    // Gives a new service on each call, over the same settings and printer. What one service
    // printed can thus be read after it is gone.
    PdfService pdf() { return PdfService(settings(), printer); }

    // Goes through the service's own steps and stops before the bytes, so that positions, sizes
    // and weights stay readable. The order is fixed: the paper gives the margins, both give the
    // printable width, and the logo is fitted into that width before the document can be built
    // around it.
    std::vector<pdf::LaidPage> lay(const ReceiptDoc& doc, bool rtl, int copies = 1)
    {
        const PdfService service = pdf();
        const PdfPageFormat format = service._rollFormat();
        const QMarginsF m = service._rollMargin(format);
        // The document takes a finished logo, so the loading is awaited here.
        const PdfService::RollLogo logo = await(service._rollLogo(format.width - m.left() - m.right()));
        return service._rollDocument(doc, rtl, copies, logo).layout();
    }

    // The texts of the first page, in the order they were laid.
    QStringList texts(const ReceiptDoc& doc, bool rtl = true)
    {
        QStringList out;
        const std::vector<pdf::LaidPage> pages = lay(doc, rtl);
        for (const pdf::LaidBox* box : pages.front().texts())
            out << box->text;
        return out;
    }

    // Finds the first box whose text is equal to the given one, not one that merely contains it.
    // Without a match it records a failure and returns null, and the test goes on. The pointer
    // leads into the page, so the laid pages must be kept while it is used.
    const pdf::LaidBox* textBox(const pdf::LaidPage& page, const QString& text)
    {
        for (const pdf::LaidBox* box : page.texts()) {
            if (box->text == text)
                return box;
        }
        ADD_FAILURE() << "no text " << text.toStdString();
        return nullptr;
    }

    // Writes a PNG in one colour, since only its proportions matter. The size is part of the name,
    // so that two logos in one test don't overwrite each other.
    QString writeLogo(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        const QString file = QDir(_dir.path()).filePath(QStringLiteral("logo-%1x%2.png").arg(w).arg(h));
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }

    // Removed with its files when the fixture is destroyed.
    QTemporaryDir _dir;
    test::PdfSettingsFixture _fixture;
    // Shared with the services, so that the tests can read the recorded calls afterwards.
    std::shared_ptr<test::FakePrintService> printer = std::make_shared<test::FakePrintService>();
};

// A voucher has no item lines. Its texts are compared as one list, which fixes their order as
// well: shop and header, title, number and date, the head rows, the party, the amount, the extra
// rows, the payment text and the footer.
TEST_F(RollReceiptTest, AVoucherPrintsItsHeadOneDividerItsAmountAndItsNote)
{
    ReceiptDoc::Fields f;
    f.shop = QStringLiteral("متجر الزاوية");
    f.title = QStringLiteral("سند قبض");
    f.party = QStringLiteral("أحمد");
    f.payText = QStringLiteral("دفعة على الحساب");
    f.currency = QStringLiteral("$");
    f.number = 7;
    f.date = rollDate;
    f.labels = invoiceLabels(LAr());
    // The net row carries the amount of a voucher, so its label is replaced. The currency is still
    // added to it, which gives the caption "المبلغ $".
    f.labels.net = QStringLiteral("المبلغ");
    f.subtotal = 100;
    f.total = 100;
    // The first header line is printed without its outer spaces, and the blank one gives no line
    // at all.
    f.header = { QStringLiteral("  دمشق  "), QStringLiteral(" ") };
    f.footer = { QStringLiteral("شكراً لكم") };
    f.headRows = { { QStringLiteral("العملة"), QStringLiteral("$ 15,000.00") } };
    f.extraRows = { { QStringLiteral("بالعملة الرئيسية"), QStringLiteral("1,500,000.00 ل.س") } };
    const ReceiptDoc doc(f);

    const QStringList expected = { QStringLiteral("متجر الزاوية"), QStringLiteral("دمشق"),
        QStringLiteral("سند قبض"), QStringLiteral("الرقم: 7"), QStringLiteral("2024-03-05 14:30"),
        QStringLiteral("العملة"), QStringLiteral("$ 15,000.00"), QStringLiteral("أحمد"),
        QStringLiteral("المبلغ $"), QStringLiteral("100.00"), QStringLiteral("بالعملة الرئيسية"),
        QStringLiteral("1,500,000.00 ل.س"), QStringLiteral("دفعة على الحساب"), QStringLiteral("شكراً لكم") };
    EXPECT_EQ(texts(doc), expected);
    const std::vector<pdf::LaidPage> pages = lay(doc, true);
    // Without item lines one divider is enough, between the head and the amount.
    EXPECT_EQ(pages.front().body.byRole(QStringLiteral("rule")).size(), 1u);
    EXPECT_TRUE(pages.front().body.byRole(QStringLiteral("image")).empty());
}

// With nothing added or taken off, the subtotal would equal the net amount, and it is left out.
// Any one of the three sums brings it back, together with the row of that sum only.
TEST_F(RollReceiptTest, TheSubtotalShowsOnlyBesideADiscountTaxOrDeliveryFee)
{
    const ReceiptLabels l = invoiceLabels(LEn());
    const struct {
        double discount, tax, delivery;
        QStringList shown;
    } cases[] = {
        { 0, 0, 0, {} },
        { 0, 0, 5, { l.subtotal, l.delivery } },
        { 2, 0, 0, { l.subtotal, l.discount } },
        { 0, 3, 0, { l.subtotal, l.tax } },
        { 2, 3, 5, { l.subtotal, l.discount, l.tax, l.delivery } },
    };
    for (const auto& c : cases) {
        ReceiptDoc::Fields f = rollSaleFields(false);
        f.discount = c.discount;
        f.tax = c.tax;
        f.delivery = c.delivery;
        const QStringList got = texts(ReceiptDoc(f), false);
        QStringList captions;
        // Walks through the captions in their printed order and keeps those found, so the result
        // can be compared with the list of the case.
        for (const QString& caption : { l.subtotal, l.discount, l.tax, l.delivery }) {
            if (got.contains(caption))
                captions << caption;
        }
        EXPECT_EQ(captions, c.shown) << c.discount << " " << c.tax << " " << c.delivery;
        // Each row directly before the net row, in the order of the table.
        const qsizetype net = got.indexOf(QStringLiteral("Net $"));
        // Must stop here when the net row is missing, since the index is used for counting back.
        ASSERT_GE(net, 0);
        // Each row gives two texts, its caption and its value. Row i of n therefore starts 2 * (n
        // - i) texts before the net caption: with subtotal and discount these are net - 4 and net
        // - 2.
        for (qsizetype i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(got[net - 2 * (c.shown.size() - i)], c.shown[i]);
    }
}

TEST_F(RollReceiptTest, TheNetCaptionTakesTheCurrencyOnlyWhenThereIsOne)
{
    ReceiptDoc::Fields f = rollSaleFields(true);
    f.currency = QString();
    // On a list, contains() compares whole entries. A caption with something after it, even a
    // single space left from an empty currency, would not be found.
    EXPECT_TRUE(texts(ReceiptDoc(f)).contains(QStringLiteral("الصافي")));
    f.currency = QStringLiteral("ل.س");
    EXPECT_TRUE(texts(ReceiptDoc(f)).contains(QStringLiteral("الصافي ل.س")));

    const std::vector<pdf::LaidPage> pages = lay(ReceiptDoc(f), true);
    const pdf::LaidBox* caption = textBox(pages.front(), QStringLiteral("الصافي ل.س"));
    const pdf::LaidBox* value = textBox(pages.front(), QStringLiteral("3,000.00"));
    ASSERT_TRUE(caption && value);
    EXPECT_TRUE(caption->bold);
    EXPECT_TRUE(value->bold);
}

TEST_F(RollReceiptTest, TheLineDetailShowsUnitAndDiscountOnlyWhenTheirColumnsAreOn)
{
    // Sold by weight: 0.85 x 2,000 = 1,700. The last argument asks for three decimals, hence
    // "0.850" in the detail. It has neither a unit nor a discount, so switching those columns on
    // changes nothing.
    const ReceiptLine weighed(QStringLiteral("جبن"), 0.85, 2000, 1700, QString(), 0, 3);
    // 2 x 1,500 less a discount of 250 is 2,750, so both optional parts have something to show.
    const ReceiptLine counted(QStringLiteral("شاي"), 2, 1500, 2750, QStringLiteral("علبة"), 250);
    const struct {
        const ReceiptLine& line;
        bool unit, dis;
        QString detail;
    } cases[] = {
        { weighed, true, false, QStringLiteral("0.850 × 2,000.00") },
        { weighed, true, true, QStringLiteral("0.850 × 2,000.00") },
        { counted, false, false, QStringLiteral("2 × 1,500.00") },
        { counted, true, false, QStringLiteral("2 علبة × 1,500.00") },
        { counted, false, true, QStringLiteral("2 × 1,500.00  −250.00") },
        { counted, true, true, QStringLiteral("2 علبة × 1,500.00  −250.00") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfService::_lineDetail(c.line, c.unit, c.dis), c.detail);

    // Both columns are off unless set.
    ReceiptDoc::Fields plain = rollSaleFields(true);
    // A line that has both a unit and a discount proves that the settings hide them, and not a
    // lack of data.
    plain.lines = { counted };
    EXPECT_TRUE(texts(ReceiptDoc(plain)).contains(QStringLiteral("2 × 1,500.00")));

    // Through the settings, and at the size of the paper.
    settings().setPrintColumn(QStringLiteral("unit"), true);
    ReceiptDoc::Fields f = rollSaleFields(true);
    f.lines = { weighed };
    // The detail and its value share a size that goes with the paper, 8.5 pt on the narrow roll
    // and 10.5 pt on the wide one. The item name stays at 12 pt on both.
    for (const auto& [paper, size] : { std::pair { 58, 8.5 }, std::pair { 80, 10.5 } }) {
        settings().set(QStringLiteral("paperWidth"), paper);
        const std::vector<pdf::LaidPage> pages = lay(ReceiptDoc(f), true);
        const pdf::LaidBox* detail = textBox(pages.front(), QStringLiteral("0.850 × 2,000.00"));
        const pdf::LaidBox* value = textBox(pages.front(), QStringLiteral("1,700.00"));
        ASSERT_TRUE(detail && value);
        EXPECT_DOUBLE_EQ(detail->fontSize, size) << paper;
        EXPECT_DOUBLE_EQ(value->fontSize, size) << paper;
        EXPECT_FALSE(detail->bold);
        EXPECT_TRUE(value->bold);
        EXPECT_DOUBLE_EQ(textBox(pages.front(), QStringLiteral("جبن"))->fontSize, 12.0);
    }
}

// The script of a label decides its direction, not the page: a label without Arabic runs left to
// right even on an Arabic receipt, and an Arabic one right to left on an English receipt. The page
// decides only the sides, so the value is checked at the end side of the row.
TEST_F(RollReceiptTest, RowLabelsTakeTheirDirectionFromTheirArabic)
{
    using test::layPdf;
    struct Case {
        bool rtl;
        QString label;
        Qt::LayoutDirection direction;
        int pieces;
    } cases[] = {
        { true, QStringLiteral("المجموع"), Qt::RightToLeft, 1 },
        { true, QStringLiteral("2 × 1,500.00"), Qt::LeftToRight, 1 },
        { false, QStringLiteral("Subtotal"), Qt::LeftToRight, 1 },
        { false, QStringLiteral("المجموع"), Qt::RightToLeft, 1 },
        { false, QStringLiteral("2 علبة × 1,500.00"), Qt::LeftToRight, 3 }, // split by script
    };
    for (const Case& c : cases) {
        const pdf::LaidBox laid
            = layPdf(PdfService::row(c.label, QStringLiteral("1,500.00"), c.rtl), c.rtl, 200);
        const std::vector<const pdf::LaidBox*> texts = laid.texts();
        // One more than the pieces of the label, for the value, which comes last. In the mixed
        // label the script changes twice, before and after the Arabic unit, which makes three
        // pieces.
        ASSERT_EQ(int(texts.size()), c.pieces + 1) << c.label.toStdString();
        EXPECT_EQ(texts.front()->direction, c.direction) << c.label.toStdString();
        EXPECT_FALSE(texts.front()->bold);
        const pdf::LaidBox* value = texts.back();
        EXPECT_TRUE(value->bold);
        // The value at its natural width on the end side, 6 pt from the label's room.
        if (c.rtl)
            EXPECT_NEAR(value->rect.left(), laid.rect.left(), 0.01) << c.label.toStdString();
        else
            EXPECT_NEAR(value->rect.right(), laid.rect.right(), 0.01) << c.label.toStdString();
    }
    // A Latin label on a right-to-left receipt sits at the right.
    const pdf::LaidBox laid = layPdf(
        PdfService::row(QStringLiteral("2 × 1,500.00"), QStringLiteral("3,000.00"), true), true, 200);
    // The alignment may hold vertical flags too, so only the horizontal part is compared. The text
    // itself still runs left to right; it is merely placed at the right.
    EXPECT_EQ(laid.texts().front()->align & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// The picture keeps its proportions inside the square. At 300 x 100 the width is the limit, and
// the height becomes 25.2 / 3 = 8.4 mm; at 50 x 50 both sides reach 25.2 mm.
TEST_F(RollReceiptTest, TheLogoIsFittedIntoSixTenthsOfThePrintableWidth)
{
    // 57 mm with 7.5 mm margins: 42 mm printable, a square of 25.2 mm.
    const struct {
        int w, h;
        double wMm, hMm;
    } cases[] = { { 300, 100, 25.2, 8.4 }, { 50, 50, 25.2, 25.2 } };
    for (const auto& c : cases) {
        // The logo is looked up again for each layout, so the second picture takes the place of
        // the first.
        settings().setLogoPath(writeLogo(c.w, c.h));
        const std::vector<pdf::LaidPage> pages = lay(ReceiptDoc(rollSaleFields(true)), true);
        const std::vector<const pdf::LaidBox*> images = pages.front().body.byRole(QStringLiteral("image"));
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NEAR(images[0]->rect.width(), c.wMm * rollMm, 1e-6);
        EXPECT_NEAR(images[0]->rect.height(), c.hMm * rollMm, 1e-6);
        // Centred, 3 pt above the shop name.
        const double middle = pages.front().size.width() / 2;
        EXPECT_NEAR(images[0]->rect.center().x(), middle, 0.01);
        const pdf::LaidBox* shop = textBox(pages.front(), QStringLiteral("متجر الزاوية"));
        ASSERT_TRUE(shop);
        EXPECT_NEAR(shop->rect.top() - images[0]->rect.bottom(), 3.0, 0.01);
    }
    // A missing file: no picture and no gap.
    settings().setLogoPath(QDir(_dir.path()).filePath(QStringLiteral("gone.png")));
    const std::vector<pdf::LaidPage> pages = lay(ReceiptDoc(rollSaleFields(true)), true);
    EXPECT_TRUE(pages.front().body.byRole(QStringLiteral("image")).empty());
    EXPECT_NEAR(textBox(pages.front(), QStringLiteral("متجر الزاوية"))->rect.top(),
        pages.front().margins.top(), 0.01);
}

// Gives the height in points from the "Page size" line, which pdfinfo prints when no page range is
// asked for. Without a match the test is marked as failed and the result is 0, as an empty capture
// converts to that.
double rollPageHeight(const QByteArray& pdf)
{
    const QString info = popplerText(QStringLiteral("pdfinfo"), {}, pdf);
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    EXPECT_TRUE(m.hasMatch()) << info.toStdString();
    return m.captured(2).toDouble();
}

// A long sale is built, written and read back, to see that no item, amount or closing row is lost
// on the way, and that the page grows with the content instead of breaking.
TEST_F(RollReceiptTest, AnArabicSaleOn80MmComesBackFromThePdf)
{
    settings().set(QStringLiteral("paperWidth"), 80);
    const QStringList names = { QStringLiteral("شاي"), QStringLiteral("سكر"), QStringLiteral("رز"),
        QStringLiteral("زيت"), QStringLiteral("حليب"), QStringLiteral("جبن"), QStringLiteral("خبز"),
        QStringLiteral("تمر"), QStringLiteral("عسل"), QStringLiteral("ملح"), QStringLiteral("بن"),
        QStringLiteral("عدس"), QStringLiteral("فول"), QStringLiteral("حمص"), QStringLiteral("برغل"),
        QStringLiteral("طحين"), QStringLiteral("معكرونة"), QStringLiteral("صابون"), QStringLiteral("ماء"),
        QStringLiteral("عصير") };
    // Takes up to twenty items, one for each name. Quantity and price both rise with i, so every
    // line has an amount of its own: the third is 3 x 1,500 = 4,500. All twenty make 875,000, with
    // delivery 875,500, which leaves 124,500 of the million paid.
    auto sale = [&](int count) {
        ReceiptDoc::Fields f = rollSaleFields(true);
        f.lines.clear();
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            const double price = 1000 + 250 * i;
            f.lines.push_back(ReceiptLine(names[i], i + 1, price, (i + 1) * price));
            sum += (i + 1) * price;
        }
        // The totals are worked out here from the same lines, as the fields are filled in one by
        // one.
        f.subtotal = sum;
        f.delivery = 500;
        f.total = sum + 500;
        f.extraRows = { { QStringLiteral("المدفوع"), QStringLiteral("1,000,000.00 ل.س") },
            { QStringLiteral("الباقي"), Fmt::money(1000000 - f.total) } };
        return ReceiptDoc(f);
    };
    const ReceiptDoc twenty = sale(20);
    const QByteArray bytes = await(pdf().buildRoll(twenty, true));
    const QStringList lines = test::pdfTextLines(bytes);
    const QString all = lines.join(QLatin1Char('\n'));
    for (int i = 0; i < names.size(); ++i) {
        // The name must be a line of its own, while the amount only has to appear somewhere in the
        // text.
        EXPECT_TRUE(lines.contains(names[i])) << names[i].toStdString();
        EXPECT_TRUE(all.contains(Fmt::money((i + 1) * (1000 + 250 * i)))) << i;
    }
    // The extractor gives a row's caption and value as lines of their own, next to each other.
    auto rowOf = [&](const QString& caption, const QString& value) {
        // Whether the value comes before or after its caption is up to the extractor, so both
        // neighbours count. At either end of the list value() gives an empty string instead of
        // reading past it.
        const qsizetype at = lines.indexOf(caption);
        return at >= 0 && (lines.value(at - 1).contains(value) || lines.value(at + 1).contains(value));
    };
    EXPECT_TRUE(rowOf(QStringLiteral("المجموع"), Fmt::money(twenty.subtotal()))) << all.toStdString();
    EXPECT_TRUE(rowOf(QStringLiteral("أجرة التوصيل"), QStringLiteral("500.00"))) << all.toStdString();
    EXPECT_TRUE(rowOf(QStringLiteral("الصافي ل.س"), Fmt::money(twenty.total()))) << all.toStdString();
    EXPECT_TRUE(rowOf(QStringLiteral("المدفوع"), QStringLiteral("1,000,000.00"))) << all.toStdString();
    EXPECT_TRUE(rowOf(QStringLiteral("الباقي"), Fmt::money(1000000 - twenty.total()))) << all.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("نقدي")));
    // The extractor may give a vowel mark before its letter.
    const QRegularExpression marks(QStringLiteral("\\p{Mn}"));
    // The last line has to be the footer, so nothing may follow it on the receipt.
    EXPECT_EQ(QString(lines.last()).remove(marks), QStringLiteral("شكراً لكم").remove(marks));

    // One page as wide as the roll and as tall as its content: ten more lines, a taller page.
    const QByteArray ten = await(pdf().buildRoll(sale(10), true));
    const double tall = rollPageHeight(bytes);
    const double short_ = rollPageHeight(ten);
    // Each of the ten further items must add more than 20 pt on average, as it takes a name and a
    // detail line.
    EXPECT_GT(tall, short_ + 10 * 20);
    // The page size in the file is in whole points, so it may differ from the laid height by up to
    // one.
    EXPECT_NEAR(tall, lay(twenty, true).front().size.height(), 1.0);
    // The width stays that of the 80 mm roll, 226.8 pt rounded up, however long the receipt gets.
    EXPECT_TRUE(popplerText(QStringLiteral("pdfinfo"), {}, bytes).contains(QStringLiteral("227 x")));
}

// Copies take two forms. With no receipt printer set they are pages of one document; with one they
// are jobs of their own, and the names carry a count.
TEST_F(RollReceiptTest, CopiesArePagesOfOneDocumentOrJobsNamedAfterTitleAndNumber)
{
    const ReceiptDoc doc(rollSaleFields(false));
    const QByteArray two = await(pdf().buildRoll(doc, false, 2));
    const QString text
        = popplerText(QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, two);
    // The extractor ends each page with a form feed, so the empty part after the last one is
    // dropped. Two equal parts are two full copies.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Corner Shop")));

    // Without a printer: one dialog holding both copies.
    await(pdf().printRoll(doc, 2, false));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("dialog"));
    // One job holds both copies, so its name is only the title and the number.
    EXPECT_EQ(printer->calls[0].jobName, QStringLiteral("Sale invoice 12"));
    EXPECT_EQ(printer->calls[0].format, PdfPageFormat::roll57());
    EXPECT_TRUE(popplerText(QStringLiteral("pdfinfo"), {}, printer->calls[0].pdf)
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

    // To the receipt printer: one job per copy.
    printer->calls.clear();
    // A printer address in the settings is what turns the dialog into direct printing.
    settings().set(QStringLiteral("receiptPrinterUrl"), QStringLiteral("usb://thermal"));
    settings().set(QStringLiteral("receiptPrinterName"), QStringLiteral("Thermal"));
    settings().set(QStringLiteral("paperWidth"), 80);
    await(pdf().printRoll(doc, 2, false));
    ASSERT_EQ(printer->calls.size(), 2u);
    // The jobs must arrive in order, with "(1/2)" before "(2/2)".
    EXPECT_EQ(printer->jobNames(),
        (QStringList { QStringLiteral("Sale invoice 12 (1/2)"), QStringLiteral("Sale invoice 12 (2/2)") }));
    // Both copies go to the printer from the settings, in the format of the paper set just before.
    for (const auto& call : printer->calls) {
        EXPECT_EQ(call.kind, QStringLiteral("direct"));
        EXPECT_EQ(call.printerUrl, QStringLiteral("usb://thermal"));
        EXPECT_EQ(call.printerName, QStringLiteral("Thermal"));
        EXPECT_EQ(call.format, PdfPageFormat::roll80());
    }
}

// Whether one of the extracted lines holds `part` whole.
bool rollTextHas(const QStringList& lines, const QString& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); });
}

// Runs in both languages on both rolls, since word widths and the room beside a value differ in
// each. The text is read back from the finished PDF, where a word broken over two lines appears as
// two pieces and no longer matches.
TEST_F(RollReceiptTest, LabelsStayWholeBesideLongAmountsOnBothRolls)
{
    // "المدفوع" beside "330,000.00 ل.س" on 57 mm paper printed as "المدف" / "وع", and "Change" as
    // "Chang" / "e": a label now wraps at a space, or its value goes under it.
    for (int paper : { 58, 80 }) {
        for (bool arabic : { true, false }) {
            settings().set(QStringLiteral("paperWidth"), paper);
            ReceiptDoc::Fields f = rollSaleFields(arabic);
            f.currency = arabic ? QStringLiteral("ل.س") : QStringLiteral("SYP");
            f.lines
                = { ReceiptLine(arabic ? QStringLiteral("شاي") : QStringLiteral("Tea"), 110, 3000, 330000) };
            // The figures fit together: 110 x 3,000 = 330,000, less 12,500, plus 4,500 tax and
            // 2,000 delivery, makes 324,000.
            f.subtotal = 330000;
            f.discount = 12500;
            f.tax = 4500;
            f.delivery = 2000;
            f.total = 324000;
            const QString paid = arabic ? QStringLiteral("المدفوع") : QStringLiteral("Paid");
            const QString change = arabic ? QStringLiteral("الباقي") : QStringLiteral("Change");
            // The longest values of the receipt, to leave the least room for their labels. They
            // fit the total as well: 1,574,000 - 324,000 = 1,250,000.
            f.extraRows = { { paid, QStringLiteral("1,574,000.00 ") + f.currency },
                { change, QStringLiteral("1,250,000.00 ") + f.currency } };
            const ReceiptDoc doc(f);
            const QStringList lines = test::pdfTextLines(await(pdf().buildRoll(doc, arabic)));
            // Printed with each failure, as the way the lines were broken explains it best.
            const std::string where = lines.join(u'|').toStdString();
            const ReceiptLabels& labels = doc.labels();
            // A label may wrap at its spaces; each of its words stays whole.
            for (const QString& label : { labels.subtotal, labels.discount, labels.tax, labels.delivery,
                     labels.net + u' ' + f.currency, paid, change }) {
                // Checked word by word, because a caption of two words may rightly stand on two
                // lines.
                for (const QString& word : label.split(u' '))
                    EXPECT_TRUE(rollTextHas(lines, word))
                        << paper << " " << word.toStdString() << ": " << where;
            }
            for (const char* amount :
                { "330,000.00", "12,500.00", "324,000.00", "1,574,000.00", "1,250,000.00" })
                EXPECT_TRUE(rollTextHas(lines, QString::fromLatin1(amount)))
                    << paper << " " << amount << ": " << where;
        }
    }
}

// Signs and brackets have no direction of their own, so on a right-to-left page they can move to
// the other end of a Latin or numeric line. Such lines must keep the order in which they were
// typed, on the rolls as well as on A4.
TEST_F(RollReceiptTest, LinesWithoutArabicKeepTheirOwnOrderOnArabicPages)
{
    // A phone number, an e-mail and a tax number among the header and footer lines of an Arabic
    // document print as written ("+963 11 555 0101" came out as "963 11 555 0101+").
    ReceiptDoc::Fields f = rollSaleFields(true);
    f.header = { QStringLiteral("+963 11 555 0101"), QStringLiteral("info@nour.example"),
        QStringLiteral("الرقم الضريبي: 300-112-559") };
    f.footer = { QStringLiteral("www.nour.example/ar"), QStringLiteral("(011) 555-0102") };
    // The party is in Latin script too, so the rule is also checked outside the header and footer.
    f.party = QStringLiteral("Nour Trading Co.");
    const ReceiptDoc doc(f);
    struct Case {
        const char* what;
        int paper;
        bool a4;
    } cases[] = { { "57 mm", 58, false }, { "80 mm", 80, false }, { "A4", 58, true } };
    for (const Case& c : cases) {
        // Set for each case, so that none of them depends on the width left by the one before.
        settings().set(QStringLiteral("paperWidth"), c.paper);
        // A4 pages and rolls are built by different methods, and both have to keep the order.
        const QByteArray bytes = await(c.a4 ? pdf().build(doc, true) : pdf().buildRoll(doc, true));
        const QStringList lines = test::pdfTextLines(bytes);
        // Each text must be found in one piece within a line. The tax number stands after an
        // Arabic label, so only the number itself is looked for.
        for (const char* line : { "+963 11 555 0101", "info@nour.example", "www.nour.example/ar",
                 "(011) 555-0102", "Nour Trading Co.", "300-112-559" })
            EXPECT_TRUE(rollTextHas(lines, QString::fromLatin1(line)))
                << c.what << " " << line << ": " << lines.join(u'|').toStdString();
    }
}

} // namespace
} // namespace tavlo
