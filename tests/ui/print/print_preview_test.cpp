/*
 * Tests the print preview: the resolution it draws at, the width it shows each sheet at, and the
 * sample receipt it can be fed with. Page tests set the paper and the window size first, then
 * showPage() opens the page and waits until drawing is over, since pictures and sheets are read
 * right after. The width rule and the sample receipt are also tested directly, without a page.
 */
#include "tavlo/ui/print_preview.h"

#include "tavlo/db/schema/tables.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "ui/page_fixture.h"

#include <QLabel>
#include <QScrollArea>

#include <cmath>

namespace tavlo::test {

namespace {

class PrintPreviewTest : public PageTest {
protected:
    // The page takes the size of root() at this moment, so a test that needs another size resizes
    // root() before the call.
    PrintPreviewPage* showPage()
    {
        auto* page = add<PrintPreviewPage>();
        page->resize(root()->size());
        page->show();
        EXPECT_TRUE(spinUntil([page] { return !page->rendering(); }));
        return page;
    }
};

TEST_F(PrintPreviewTest, TheRollIsDrawnAt203DpiAndShownAtMost380Wide)
{
    PrintPreviewPage* page = showPage();
    EXPECT_EQ(page->errorText(), QString());
    EXPECT_TRUE(page->thermal());
    ASSERT_EQ(page->pictures().size(), 1u);
    const QImage& picture = page->pictures().front();
    // A 57 mm roll (paper 58) at 203 dpi; the PDF keeps its page size in whole points.
    EXPECT_NEAR(picture.width(), 57 / 25.4 * 203, 1.5);
    EXPECT_GT(picture.height(), picture.width());
    ASSERT_EQ(page->sheets().size(), 1);
    EXPECT_EQ(page->sheets().front()->width(), 380);
    // The height shrinks by the same ratio as the width, so the sheet is not distorted.
    EXPECT_EQ(page->sheets().front()->height(), qRound(double(picture.height()) * 380 / picture.width()));

    // A narrow window still shows the sheet 120 wide.
    root()->resize(140, 600);
    page->resize(140, 600);
    spinFor(20);
    // 140 less 32 would leave 108, so the lower limit of 120 applies.
    EXPECT_EQ(page->sheets().front()->width(), 120);
}

TEST_F(PrintPreviewTest, A4PagesAreDrawnAt120DpiAndShownAtMost820Wide)
{
    // The paper is set before the page opens, because an open page keeps the paper it started
    // with.
    settings->setPrintPaper(QStringLiteral("a4"));
    root()->resize(1200, 800);
    PrintPreviewPage* page = showPage();
    EXPECT_EQ(page->errorText(), QString());
    EXPECT_FALSE(page->thermal());
    ASSERT_GE(page->pictures().size(), 1u);
    for (const QImage& picture : page->pictures()) {
        // A4 is 210 by 297 mm, which at 120 dpi is about 992 by 1403 pixels.
        EXPECT_NEAR(picture.width(), 210 / 25.4 * 120, 1.5);
        EXPECT_NEAR(picture.height(), 297 / 25.4 * 120, 1.5);
    }
    EXPECT_EQ(page->sheets().front()->width(), 820);
    // Settings changed while open do not redraw.
    settings->setPrintPaper(QStringLiteral("thermal"));
    spinFor(50);
    EXPECT_FALSE(page->thermal());
    EXPECT_NEAR(page->pictures().front().width(), 210 / 25.4 * 120, 1.5);
}

TEST(PrintPreviewWidthTest, TheDisplayWidthIsClampedPerPaper)
{
    struct Case {
        int available;
        bool thermal;
        int width;
    };
    // Both papers lose 32 to the margins and then meet their limits: 200 gives 168, while 151
    // gives 119 and is raised to 120. The thermal sheet stops at 380 and the A4 sheet at 820.
    for (const Case& c :
        { Case { 100, true, 120 }, Case { 151, true, 120 }, Case { 200, true, 168 }, Case { 1000, true, 380 },
            Case { 100, false, 120 }, Case { 600, false, 568 }, Case { 2000, false, 820 } })
        EXPECT_EQ(PrintPreviewPage::displayWidth(c.available, c.thermal), c.width) << c.available;
    EXPECT_EQ(PrintPreviewPage::dpiFor(true), 203.0);
    EXPECT_EQ(PrintPreviewPage::dpiFor(false), 120.0);
}

TEST_F(PrintPreviewTest, TheSampleFollowsTheLanguageAndTheSettings)
{
    const ReceiptDoc en = sampleReceipt(LEn(), *settings, QStringLiteral("pc"));
    EXPECT_EQ(en.title(), QStringLiteral("Sale Invoice"));
    EXPECT_EQ(en.party(), QStringLiteral("Cash customer"));
    EXPECT_EQ(en.payText(), QStringLiteral("Cash"));
    EXPECT_EQ(en.currency(), QStringLiteral("ل.س"));
    EXPECT_EQ(en.number(), 1);
    EXPECT_EQ(en.total(), 8300.0);
    ASSERT_EQ(en.lines().size(), 3);
    EXPECT_EQ(en.lines()[0].name(), QStringLiteral("Item 1"));
    EXPECT_EQ(en.lines()[0].unit(), QStringLiteral("pc"));
    EXPECT_EQ(en.lines()[1].discount(), 400.0);
    // Only the third line goes without a unit, although one was passed in, and its quantity is a
    // fraction shown with three decimals.
    EXPECT_EQ(en.lines()[2].unit(), QString());
    EXPECT_EQ(en.lines()[2].qtyText(), QStringLiteral("0.850"));
    EXPECT_EQ(en.footer(), QStringList { QStringLiteral("Thank you") });
    EXPECT_TRUE(en.header().isEmpty());
    EXPECT_EQ(en.note(), QStringLiteral("Deliver in the evening (example)"));

    const ReceiptDoc ar = sampleReceipt(LAr(), *settings, QString());
    EXPECT_EQ(ar.title(), QStringLiteral("فاتورة مبيع"));
    EXPECT_EQ(ar.party(), QStringLiteral("زبون نقدي"));
    EXPECT_EQ(ar.lines()[2].name(), QStringLiteral("مادة 3"));
    EXPECT_EQ(ar.footer(), QStringList { QStringLiteral("شكراً لكم") });
    EXPECT_EQ(ar.note(), QStringLiteral("التوصيل مساءً (مثال)"));

    // Turning the note off empties it in the receipt itself, so the same sample call as before now
    // gives no note.
    settings->setPrintNote(false);
    settings->setShopName(QStringLiteral("Corner"));
    const ReceiptDoc quiet = sampleReceipt(LEn(), *settings, QString());
    EXPECT_EQ(quiet.note(), QString());
    EXPECT_EQ(quiet.shop(), QStringLiteral("Corner"));
}

} // namespace

} // namespace tavlo::test
