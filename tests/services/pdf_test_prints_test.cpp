/*
 * Checks the printer test pages and the conversion of PDF pages to pictures. The margin ruler,
 * test receipt and A4 page are first examined as laid-out boxes, with exact positions in points,
 * and then sent through the fake print service to see the printer, job name and paper format
 * chosen. Settings must be changed before the call that prints, because they decide both the paper
 * and whether a job goes direct or to the dialog. The last test needs neither settings nor a
 * printer and works on PDF bytes alone.
 */
#include "tavlo/services/pdf_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/core/format.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/pdf_raster.h"
#include "tavlo/services/printing.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tavlo {
namespace {

using test::await;

// Points in one millimetre, about 2.83. Layout coordinates are in points, so lengths given in
// millimetres are multiplied by this.
constexpr double printsMm = PdfPageFormat::mm;

// All services made by pdf() share the fixture's settings and its one recording printer, so a test
// can change a setting, print with a fresh service and read the job from the printer.
class TestPrintsTest : public ::testing::Test {
protected:
    Settings& settings() { return _fixture.settings(); }
    PdfService pdf() { return PdfService(settings(), printer); }

    std::shared_ptr<test::FakePrintService> printer = std::make_shared<test::FakePrintService>();

private:
    test::PdfSettingsFixture _fixture;
};

// The ruler's labels, each as its text and left edge, in the order laid, of one row (`top` pt below
// the ruler's top).
QList<QPair<QString, double>> rulerLabels(const pdf::LaidBox& ruler, double top)
{
    QList<QPair<QString, double>> out;
    for (const pdf::LaidBox* text : ruler.texts()) {
        // The row is picked by its distance from the ruler's own top, so the ruler may move on the
        // page without breaking the test.
        if (std::abs(text->rect.top() - ruler.rect.top() - top) < 1e-6)
            out << qMakePair(text->text, text->rect.left());
    }
    return out;
}

TEST_F(TestPrintsTest, TheMarginRulerCountsFromBothSidesOfBothRolls)
{
    struct Case {
        int paper;
        QStringList fromLeft;
        QStringList fromRight;
        QString dotsLine;
        double boxInsetMm;
        int ticks;
    };
    // The second row gives the distance to the right edge at the same places as the first: on 57
    // mm paper the label under 10 is 47. Ticks stand at both ends, so there is one more than the
    // millimetres, 58 and 81.
    const Case cases[] = {
        { 58, QStringLiteral("0 10 20 30 40 50").split(' '), QStringLiteral("57 47 37 27 17 7").split(' '),
            QStringLiteral("384 dots   L 3   R 3 mm"), 7.5, 58 },
        { 80, QStringLiteral("0 10 20 30 40 50 60 70 80").split(' '),
            QStringLiteral("80 70 60 50 40 30 20 10 0").split(' '), QStringLiteral("576 dots   L 3   R 3 mm"),
            7.0, 81 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        settings().setPaperWidth(c.paper);
        const std::vector<pdf::LaidPage> pages = pdf()._marginTestDocument().layout();
        ASSERT_EQ(pages.size(), 1u);
        const pdf::LaidPage& page = pages.front();
        const double width = page.size.width();
        // The setting 58 stands for a page 57 mm wide, which is why the labels from the right
        // start at 57 and not 58.
        EXPECT_DOUBLE_EQ(width, (c.paper == 80 ? 80 : 57) * printsMm);
        EXPECT_EQ(page.direction, Qt::LeftToRight);

        const std::vector<const pdf::LaidBox*> rulers = page.body.byRole(QStringLiteral("canvas"));
        // Must stop the test on failure, as the only ruler is dereferenced next.
        ASSERT_EQ(rulers.size(), 1u);
        const pdf::LaidBox& ruler = *rulers.front();
        EXPECT_DOUBLE_EQ(ruler.rect.left(), 0.0);
        EXPECT_DOUBLE_EQ(ruler.rect.width(), width);
        EXPECT_DOUBLE_EQ(ruler.rect.height(), 30.0);
        EXPECT_TRUE(ruler.clip);

        QStringList left;
        QStringList right;
        for (const auto& [text, x] : rulerLabels(ruler, 8.0)) {
            left << text;
            EXPECT_GE(x, 0.0);
            EXPECT_LE(x, width - 12.0 + 1e-9);
            // A label starts 4 pt left of its millimetre but is kept on the paper, with 12 pt
            // reserved for it. Label 0 would start at -4 and moves to 0; on the 80 mm roll, label
            // 80 would start at about 222.8 and moves back to about 214.8.
            EXPECT_DOUBLE_EQ(x, std::clamp(text.toInt() * printsMm - 4.0, 0.0, width - 12.0));
        }
        for (const auto& [text, x] : rulerLabels(ruler, 17.0))
            right << text;
        EXPECT_EQ(left, c.fromLeft);
        EXPECT_EQ(right, c.fromRight);

        // The ticks: every millimetre, long every fifth, the last one kept on the paper.
        std::vector<const pdf::LaidBox*> ticks;
        for (const pdf::LaidBox& child : ruler.children) {
            // Ticks are told from the ruler's other children by having a background and being
            // exactly 0.6 pt wide; changing the tick width means changing this filter too.
            if (child.background && std::abs(child.rect.width() - 0.6) < 1e-9)
                ticks.push_back(&child);
        }
        ASSERT_EQ(int(ticks.size()), c.ticks);
        for (int i = 0; i < c.ticks; ++i) {
            // The tick at 80 mm would begin right at the paper's edge and be clipped away, so the
            // last one is pulled back by its own width.
            EXPECT_NEAR(ticks[size_t(i)]->rect.left(), std::min(i * printsMm, width - 0.6), 1e-9) << i;
            EXPECT_DOUBLE_EQ(ticks[size_t(i)]->rect.height(), i % 5 == 0 ? 6.0 : 3.0) << i;
        }

        QStringList texts;
        for (const pdf::LaidBox* text : page.texts())
            texts << text->text;
        EXPECT_TRUE(texts.contains(c.dotsLine)) << texts.join('|').toStdString();

        // The box inside the margins.
        const pdf::LaidBox* frame = nullptr;
        // Keeps the last bordered box found, so the page is expected to have a single one. Its
        // equal insets leave 42 of 57 mm, or 66 of 80 mm.
        for (const pdf::LaidBox* box : page.body.byRole(QStringLiteral("box")))
            if (box->border)
                frame = box;
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->rect.left(), c.boxInsetMm * printsMm, 1e-9);
        EXPECT_NEAR(width - frame->rect.right(), c.boxInsetMm * printsMm, 1e-9);
        EXPECT_DOUBLE_EQ(frame->rect.height(), 28.0);
        EXPECT_DOUBLE_EQ(frame->borderWidth, 1.0);
    }
}

TEST_F(TestPrintsTest, TheMarginTestPrintsBothLabelRowsOnTheReceiptPrinter)
{
    for (const int paper : { 58, 80 }) {
        SCOPED_TRACE(paper);
        // Both paper widths share one recorder, so the jobs of the first must go before the second
        // is counted.
        printer->calls.clear();
        settings().setPaperWidth(paper);
        settings().setReceiptPrinter(QStringLiteral("roll-queue"), QStringLiteral("Roll"));
        await(pdf().marginTestRoll());
        ASSERT_EQ(printer->calls.size(), 1u);
        const test::FakePrintService::Call& call = printer->calls.front();
        EXPECT_EQ(call.kind, QStringLiteral("direct"));
        EXPECT_EQ(call.jobName, QStringLiteral("Margin test"));
        EXPECT_EQ(call.printerUrl, QStringLiteral("roll-queue"));
        // As in the layout, the paper setting 58 is printed on the 57 mm format.
        EXPECT_EQ(call.format, paper == 80 ? PdfPageFormat::roll80() : PdfPageFormat::roll57());

        // With -layout the tool keeps texts at the same height on one line, so a whole row of
        // labels can be compared as one string.
        const QString text = test::popplerText(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("%pdf"), QStringLiteral("-") }, call.pdf);
        QStringList lines;
        // The tool pads with spaces to imitate the positions; simplified() reduces each run to one
        // space, giving "0 10 20" whatever the gaps were.
        for (const QString& line : text.split('\n'))
            lines << line.simplified();
        const QString fromLeft
            = paper == 80 ? QStringLiteral("0 10 20 30 40 50 60 70 80") : QStringLiteral("0 10 20 30 40 50");
        const QString fromRight
            = paper == 80 ? QStringLiteral("80 70 60 50 40 30 20 10 0") : QStringLiteral("57 47 37 27 17 7");
        EXPECT_TRUE(lines.contains(fromLeft)) << text.toStdString();
        EXPECT_TRUE(lines.contains(fromRight)) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("MARGIN TEST"))) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("QUV 0123456789"))) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Both zeros visible = nothing is cut")))
            << text.toStdString();
    }
}

TEST_F(TestPrintsTest, TheTestReceiptIsOneRightToLeftCopyWhateverTheSettings)
{
    // Two copies and an English locale are set on purpose: the test receipt must ignore both and
    // still come out as one job, laid out right to left.
    settings().setPrintCopies(2);
    settings().setLocale(QStringLiteral("en"));
    settings().setReceiptPrinter(QStringLiteral("roll-queue"), QStringLiteral("Roll"));
    await(pdf().testRoll(QStringLiteral("Corner Shop")));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls.front().jobName, QStringLiteral("TEST 0"));
    const QStringList lines = test::pdfTextLines(printer->calls.front().pdf);
    EXPECT_TRUE(lines.contains(QStringLiteral("Corner Shop"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("TEST"))) << lines.join('|').toStdString();

    const QDateTime now(QDate(2024, 3, 5), QTime(9, 15));
    // The time is passed in, so the footer can be compared with the exact formatted date.
    const ReceiptDoc doc = PdfService::_testReceipt(QString(), QStringLiteral("ل.س"), now);
    EXPECT_EQ(doc.title(), QStringLiteral("TEST"));
    EXPECT_EQ(doc.party(), QStringLiteral("QUV Tavlo"));
    EXPECT_EQ(doc.labels().number, QStringLiteral("#"));
    EXPECT_EQ(doc.labels().net, QString());
    ASSERT_EQ(doc.lines().size(), 1);
    EXPECT_EQ(doc.lines().front().name(), QStringLiteral("1234567890 ABC أبجد"));
    EXPECT_EQ(doc.footer(), QStringList { Fmt::dateTime(now) });
    EXPECT_EQ(doc.total(), 1.0);
    // Laid out right to left.
    const PdfService service = pdf();
    const PdfPageFormat format = service._rollFormat();
    const QMarginsF m = service._rollMargin(format);
    // The logo is made for the width left between the margins and loaded asynchronously, so it has
    // to be awaited before the document can be built with it.
    const auto logo = await(service._rollLogo(format.width - m.left() - m.right()));
    EXPECT_EQ(service._rollDocument(doc, true, 1, logo).layout().front().direction, Qt::RightToLeft);
}

TEST_F(TestPrintsTest, TheA4TestPageLeavesOutABlankTextButKeepsItsGaps)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 15));
    // Both variants get the same time, so any difference between them comes from the text alone.
    const auto pagesOf = [&](const QString& text) { return pdf()._a4TestDocument(text, now).layout(); };
    // The spaces around the name test trimming, and the other text is nothing but spaces, which
    // must count as blank.
    const std::vector<pdf::LaidPage> textPages = pagesOf(QStringLiteral("  Corner Shop "));
    const std::vector<pdf::LaidPage> blankPages = pagesOf(QStringLiteral("   "));
    ASSERT_EQ(textPages.size(), 1u);
    ASSERT_EQ(blankPages.size(), 1u);
    const auto withText = textPages.front().texts();
    const auto blank = blankPages.front().texts();
    // Title, given text, date and a right-to-left line. Without the text the date moves from index
    // 2 to index 1, which the position checks below rely on.
    ASSERT_EQ(withText.size(), 4u);
    ASSERT_EQ(blank.size(), 3u);
    EXPECT_EQ(withText[0]->text, QStringLiteral("QUV Tavlo - A4 TEST"));
    EXPECT_TRUE(withText[0]->bold);
    EXPECT_DOUBLE_EQ(withText[0]->fontSize, 22.0);
    EXPECT_EQ(withText[1]->text, QStringLiteral("Corner Shop"));
    EXPECT_DOUBLE_EQ(withText[1]->fontSize, 18.0);
    EXPECT_EQ(withText[2]->text, Fmt::dateTime(now));
    EXPECT_EQ(withText[3]->direction, Qt::RightToLeft);
    const double margin = 10 * printsMm;
    // The title starts 40 pt below the 10 mm page margin.
    EXPECT_NEAR(withText[0]->rect.top(), margin + 40, 1e-9);
    // The date sits 12 + 12 below the title without the text, and the text's height lower with it.
    EXPECT_NEAR(blank[1]->rect.top(), withText[0]->rect.bottom() + 24, 1e-9);
    EXPECT_NEAR(withText[2]->rect.top(), withText[1]->rect.bottom() + 12, 1e-9);
    for (const pdf::LaidBox* line : withText)
        EXPECT_EQ(line->align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    settings().setA4Printer(QStringLiteral("a4-queue"), QStringLiteral("Office"));
    await(pdf().testA4(QStringLiteral("Corner Shop")));
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls.front().jobName, QStringLiteral("A4 test"));
    EXPECT_EQ(printer->calls.front().printerUrl, QStringLiteral("a4-queue"));
    EXPECT_EQ(printer->calls.front().format, PdfPageFormat::a4());
}

TEST_F(TestPrintsTest, WithoutAChosenPrinterTheTestsGoToTheDialogAndFailuresReachTheCaller)
{
    // No printer has been chosen in this test, so both the roll and the A4 page must fall back to
    // the dialog.
    await(pdf().marginTestRoll());
    await(pdf().testA4(QString()));
    ASSERT_EQ(printer->calls.size(), 2u);
    EXPECT_EQ(printer->calls[0].kind, QStringLiteral("dialog"));
    EXPECT_EQ(printer->calls[1].kind, QStringLiteral("dialog"));

    printer->answers.push_back([]() -> bool { throw AppError(QStringLiteral("spooler gone")); });
    // The future is kept so that the failure can be seen to arrive through it. Once it has
    // finished, waitForFinished() does not block and rethrows the stored exception.
    QFuture<void> failed = pdf().testA4(QString());
    test::spinUntil([&] { return failed.isFinished(); });
    EXPECT_THROW(failed.waitForFinished(), AppError);
}

TEST(PdfRasterTest, EveryPageBecomesAPictureOfItsSizeAtTheResolution)
{
    pdf::PdfDocument doc(PdfFonts::get());
    for (const PdfPageFormat& format : { PdfPageFormat::a4(), PdfPageFormat::a4Landscape() }) {
        // A new section for each format, as it is moved into the document and must not be used
        // again.
        pdf::PdfDocument::Section section;
        section.format = format;
        section.blocks.push_back(pdf::text(QStringLiteral("page")));
        doc.add(std::move(section));
    }
    const std::vector<QImage> pages = await(PdfRaster::pages(doc.toPdf(), 120));
    ASSERT_EQ(pages.size(), 2u);
    // The PDF keeps its page sizes in whole points.
    EXPECT_NEAR(pages[0].width(), 210 / 25.4 * 120, 1.5);
    EXPECT_NEAR(pages[0].height(), 297 / 25.4 * 120, 1.5);
    // The second page is landscape, so its picture has the first one's sides swapped.
    EXPECT_EQ(pages[1].size(), pages[0].size().transposed());
    EXPECT_EQ(pages[0].format(), QImage::Format_RGBA8888);

    // The call itself stands outside the throw check: unreadable bytes must be reported through
    // the future.
    QFuture<std::vector<QImage>> bad = PdfRaster::pages(QByteArray("not a pdf"), 120);
    test::spinUntil([&] { return bad.isFinished(); });
    EXPECT_THROW(bad.waitForFinished(), AppError);
    // The document is valid here, so it is the resolution of 0 that is refused.
    EXPECT_THROW(PdfRaster::pagesSync(doc.toPdf(), 0), AppError);
}

} // namespace
} // namespace tavlo
