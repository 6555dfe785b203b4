/*
 * Tests the period summary page: its shared text, figures, net profit, and the way it queries for
 * a period. Static functions are checked with a made-up summary, and the rest open a SummaryPage
 * on the test database and spin until shown() holds an answer. Tests about timing hold the
 * database worker before the page is shown, so its query is certain to be waiting while they
 * change, inspect or delete the page. The asked() counter tells how many queries the page has
 * made.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/reports/summary_page.h"

#include <QAbstractButton>

namespace tavlo::test {

namespace {

// Collects shared texts in a list so that tests can read them back.
class RecordingShare : public TextShare {
public:
    void share(QWidget*, const QString& text) override { shared.append(text); }
    QStringList shared;
};

class SummaryPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        TextShare::setCurrent(&share);
    }
    void TearDown() override
    {
        // The recorder belongs to the fixture, so the global pointer must be cleared before it is
        // destroyed.
        TextShare::setCurrent(nullptr);
        PageTest::TearDown();
    }

    // Waits for the first answer, so a caller can read figures at once. A test that needs the
    // state before the answer builds the page itself.
    SummaryPage* open()
    {
        auto* page = add<SummaryPage>();
        page->resize(800, 900);
        page->show();
        EXPECT_TRUE(spinUntil([&] { return page->shown().has_value(); }));
        return page;
    }

    RecordingShare share;
};

// The amounts all differ, so two lines swapped in the shared text would show up. Receivables have
// a thousands part and a half to exercise the number format.
db::PeriodSummary sampleSummary()
{
    db::PeriodSummary s;
    s.sales = 100;
    s.saleReturns = 4;
    s.purchases = 60;
    s.purchaseReturns = 2;
    s.damaged = 5;
    s.grossProfit = 30;
    s.expenses = 10;
    s.receivables = 1250.5;
    s.payables = 300;
    return s;
}

TEST_F(SummaryPageTest, TheSharedTextHasElevenLinesWithOrWithoutAShopName)
{
    // The end carries a time of day, which must not appear in the text's date line.
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime to(QDate(2025, 3, 31), QTime(18, 30));
    const QString en = SummaryPage::summaryText(
        scope->l(), QStringLiteral("Corner Shop"), QStringLiteral("$"), from, to, sampleSummary());
    // The profit line is the net figure, 30 - 10 - 5 = 15, and not the gross profit. The last line
    // has no line break after it.
    EXPECT_EQ(en,
        QStringLiteral("Corner Shop - Daily summary\n"
                       "2025-03-01 - 2025-03-31\n"
                       "Sales: 100.00 $\n"
                       "Sale Return: 4.00 $\n"
                       "Purchases: 60.00 $\n"
                       "Purchase Return: 2.00 $\n"
                       "Damaged (cost): 5.00 $\n"
                       "Expenses: 10.00 $\n"
                       "Profit: 15.00 $\n"
                       "Customer debts: 1,250.50 $\n"
                       "Supplier debts: 300.00 $"));

    // Without a shop name the first line keeps its separator and starts with a blank, so the text
    // still has eleven lines and the indexes below hold.
    settings->setLocale(QStringLiteral("ar"));
    const QString ar
        = SummaryPage::summaryText(scope->l(), QString(), QStringLiteral("ل.س"), from, to, sampleSummary());
    const QStringList lines = ar.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral(" - الملخص اليومي")) << "a shop without a name";
    EXPECT_EQ(lines[8], QStringLiteral("الربح: 15.00 ل.س"));
    EXPECT_EQ(lines[10], QStringLiteral("ديون الموردين: 300.00 ل.س"));
}

TEST_F(SummaryPageTest, AnEmptyPeriodShowsZerosAndSharesThroughTheShareLayer)
{
    settings->setShopName(QStringLiteral("Corner Shop"));
    SummaryPage* page = open();
    for (const char* key : { "sum.sales", "sum.saleReturns", "sum.purchases", "sum.damaged", "sum.receipts",
             "sum.cashOut", "sum.profit", "sum.net", "sum.receivables", "sum.payables" })
        EXPECT_EQ(page->rowAmount(QString::fromUtf8(key)), QStringLiteral("0.00")) << key;
    EXPECT_EQ(page->documentsLine(), QStringLiteral("Documents: Sales 0 · Purchases 0 · Receipt/Payment 0"));
    EXPECT_EQ(page->rowColour(QStringLiteral("sum.net")), ReportLook::signColour(0));

    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("sum.share"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_TRUE(share.shared[0].startsWith(QStringLiteral("Corner Shop - Daily summary\n")));
    // Ten line breaks separate eleven lines.
    EXPECT_EQ(share.shared[0].count(QLatin1Char('\n')), 10);
}

TEST_F(SummaryPageTest, TheNetProfitTakesOffExpensesAndDamagedGoods)
{
    db::PeriodSummary s = sampleSummary();
    EXPECT_EQ(SummaryPage::netProfit(s), 15);
    // Raising the expenses to 40 gives 30 - 40 - 5 = -15, a loss, which takes the theme's error
    // colour.
    s.expenses = 40;
    EXPECT_EQ(SummaryPage::netProfit(s), -15);
    EXPECT_EQ(ReportLook::signColour(-15), quv::tavloTheme().scheme.error);
    EXPECT_NE(ReportLook::signColour(15), quv::tavloTheme().scheme.error);
}

TEST_F(SummaryPageTest, OneQueryPerPeriod)
{
    SummaryPage* page = open();
    EXPECT_EQ(page->asked(), 1);
    page->refresh();
    page->refresh();
    EXPECT_EQ(page->asked(), 1) << "drawing again asks nothing new";

    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
    // Passing back the page's own end leaves the start as the one change. Repeating the same pair
    // must then cost no query.
    page->setPeriod(from, page->to());
    EXPECT_EQ(page->asked(), 2);
    page->setPeriod(from, page->to());
    EXPECT_EQ(page->asked(), 2) << "the same pair again";
    ASSERT_TRUE(spinUntil([&] { return page->shown().has_value(); }));

    // The period bar's choices reach the page.
    page->rangeBar()->chooseAllTime();
    EXPECT_EQ(page->asked(), 3);
    EXPECT_EQ(page->from().date(), QDate(2020, 1, 1));
}

TEST_F(SummaryPageTest, ASaleInThePeriodShowsInTheFigures)
{
    // The sale is stored before the page opens and dated now, so the page's first query over its
    // default period finds it.
    await(database->transaction([](db::DbContext& c) {
        c.execute(
            QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, Total,"
                           " LTotal) VALUES ('sum-sale', 22, 1, ?, 1, 120, 120, 120)"),
            { QDateTime::currentDateTime() }, { QStringLiteral("tblSaleInvoice") });
    }));
    SummaryPage* page = open();
    EXPECT_EQ(page->shown()->saleCount, 1);
    EXPECT_TRUE(page->documentsLine().contains(QStringLiteral("Sales 1")));
}

TEST_F(SummaryPageTest, FiguresWarmedWhileTheQueryRunsLookAsThoseShownAtOnce)
{
    settings->setLocale(QStringLiteral("ar"));
    // Counted before the page exists, so any helper window left behind by the warming would raise
    // the number.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    auto* warmed = add<SummaryPage>();
    warmed->resize(800, 900);
    // Holding the worker keeps the answer away, so the warming has to happen while the page is
    // still waiting.
    holdWorker();
    warmed->show();
    ASSERT_TRUE(spinUntil([&] { return warmed->warmed(); }))
        << "the waiting view painted, then the warming ran";
    EXPECT_FALSE(warmed->shown().has_value());
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return warmed->shown().has_value(); }));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "nothing of the warming is left";
    const QImage warmedPicture = warmed->grab().toImage();
    delete warmed;

    SummaryPage* plain = open();
    // The pictures can be compared directly because both pages have the same size, language and
    // empty database.
    EXPECT_EQ(plain->grab().toImage(), warmedPicture);
    EXPECT_EQ(plain->rowAmount(QStringLiteral("sum.net")), QStringLiteral("0.00"));
}

TEST_F(SummaryPageTest, OnlyTheLatestPeriodsAnswerIsShown)
{
    await(database->transaction([](db::DbContext& c) {
        // Lies in January 2024, outside the default period, so a sale count of 1 can only come
        // from the second query.
        c.execute(
            QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, Total,"
                           " LTotal) VALUES ('old-sale', 22, 1, ?, 1, 70, 70, 70)"),
            { QDateTime(QDate(2024, 1, 5), QTime(10, 0)) }, { QStringLiteral("tblSaleInvoice") });
    }));
    auto* page = add<SummaryPage>();
    holdWorker();
    page->show(); // today's query waits behind the held worker
    page->setPeriod(QDate(2024, 1, 1).startOfDay(), QDate(2024, 1, 31).startOfDay());
    EXPECT_EQ(page->asked(), 2);
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return page->shown().has_value(); }));
    // Leaves the overtaken answer time to arrive, should it still do harm.
    spinFor(30);
    EXPECT_EQ(page->shown()->saleCount, 1) << "today's answer, overtaken, is never shown";
    EXPECT_EQ(page->rowAmount(QStringLiteral("sum.sales")), QStringLiteral("70.00"));
}

TEST_F(SummaryPageTest, AFailingQueryLeavesTheProgressIndicatorAndIsOnlyLogged)
{
    // A database that is already closed makes the page's query fail.
    db::AppDatabase closed(QStringLiteral(":memory:"));
    await(closed.close());
    scope->setDb(&closed);
    auto* page = add<SummaryPage>();
    page->show();
    // A failure gives no signal to wait for, so the test lets a fixed time pass.
    spinFor(50);
    EXPECT_FALSE(page->shown().has_value());
    EXPECT_EQ(snack(), QString());
    EXPECT_TRUE(log().contains(QStringLiteral("summary: ")));
    // The page goes first, then the scope gets the fixture's database back, because the closed one
    // is a local that ends with this test. The checks above are EXPECTs, so a failing one does not
    // skip this.
    delete page;
    scope->setDb(database.get());
}

TEST_F(SummaryPageTest, APageGoneWhileReadingIsQuiet)
{
    auto* page = add<SummaryPage>();
    holdWorker();
    page->show();
    EXPECT_FALSE(page->shown().has_value());
    // The query is still waiting at this point, so its answer arrives for a page that no longer
    // exists and must be dropped without a message.
    delete page;
    releaseWorker();
    spinFor(20);
    EXPECT_EQ(snack(), QString());
}

} // namespace

} // namespace tavlo::test
