/*
 * Tests the card with today's figures, mostly against a fake source that holds every query until
 * the test answers or fails it. That makes the moments between question and answer visible: what
 * the card shows while it loads, how it gathers notices that arrive meanwhile, and what it keeps
 * after a failure. The card's clock runs on the fake timers, which lets the reload after midnight
 * be stepped to the second. The last test leaves the fake out and follows a sale written to the
 * real database.
 */
#include "ui/page_fixture.h"

#include "support/ink.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/dashboard/today_source.h"
#include "tavlo/ui/reports/summary_page.h"
#include "tavlo/ui/shell/navigator.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace tavlo::test {

namespace {

// Answers the card's queries only when the test says so, and sends notices when told.
class FakeTodaySource : public TodaySource {
public:
    // The promise is shared because QPromise can only be moved, while the query must stay in the
    // list to be answered after today() has returned.
    struct Query {
        QDateTime at;
        std::shared_ptr<QPromise<db::TodaySummary>> promise;
    };

    QFuture<db::TodaySummary> today(db::AppDatabase& database, const QDateTime& t) override
    {
        auto promise = std::make_shared<QPromise<db::TodaySummary>>();
        // Started but not finished: the future stays open, and the card stays loading, until
        // answer() or fail() is called with this query's index.
        promise->start();
        queries.push_back({ t, promise });
        asked.push_back(&database);
        return promise->future();
    }
    QMetaObject::Connection watch(
        db::AppDatabase&, QObject* receiver, std::function<void()> onChange) override
    {
        ++subscriptions;
        // A QObject's name change serves as the table notice. The receiver is the connection's
        // context, so Qt drops the connection when the receiver is destroyed. Every watch hangs on
        // the same emitter, whichever database was passed.
        return QObject::connect(&_emitter, &QObject::objectNameChanged, receiver, [onChange] { onChange(); });
    }

    void answer(size_t n, const db::TodaySummary& summary)
    {
        // The summary is given as net sales, number of sales and cash box, in that order. An index
        // that was never asked makes at() throw.
        queries.at(n).promise->addResult(summary);
        queries.at(n).promise->finish();
        // A result may reach the card through the event loop, so the loop is run once to let the
        // card settle before the test looks at it.
        QCoreApplication::processEvents();
    }
    void fail(size_t n)
    {
        // The exception has to be stored before finish(), since a finished promise takes nothing
        // more.
        queries.at(n).promise->setException(std::make_exception_ptr(std::runtime_error("disk gone")));
        queries.at(n).promise->finish();
        QCoreApplication::processEvents();
    }
    // One table notice (a saved document).
    void notify() { _emitter.setObjectName(QString::number(++_notices)); }
    bool open(size_t n) const { return !queries.at(n).promise->future().isFinished(); }

    std::vector<Query> queries;
    std::vector<db::AppDatabase*> asked;
    int subscriptions = 0;

private:
    QObject _emitter;
    // Qt emits objectNameChanged only when the name really differs, so a growing number makes each
    // notify() count as a notice.
    int _notices = 0;
};

class TodayCardTest : public PageTest {
protected:
    // The card that comes back has asked its first question already; the tests answer it as query
    // 0.
    TodayCard* makeCard(const QDateTime& start)
    {
        clockStart = start;
        auto* card = new TodayCard(root(), &source);
        // The card's clock moves with the fake timers.
        card->setClock([this] { return clockStart.addMSecs(timers.now); });
        card->resize(600, 200);
        card->show();
        return card;
    }

    FakeTodaySource source;
    QDateTime clockStart;
};

// The chevron that opens the summary points forward: to the right in English, to the left in Arabic.
TEST_F(TodayCardTest, TheChevronPointsForwardInEitherDirection)
{
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        root()->setLayoutDirection(direction);
        TodayCard* card = makeCard(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        auto* chevron = card->findChild<DirectedGlyph*>();
        ASSERT_NE(chevron, nullptr);
        // The corner pixel is handed over as the background colour that the chevron's ink is told
        // apart from.
        const QImage image = chevron->grab().toImage();
        EXPECT_EQ(chevronPoints(image, image.pixel(0, 0)), direction == Qt::RightToLeft ? -1 : 1);
        delete card;
    }
}

TEST_F(TodayCardTest, NoticesDuringAQueryCostExactlyOneMoreQuery)
{
    TodayCard* card = makeCard(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    ASSERT_EQ(source.queries.size(), 1u);
    EXPECT_TRUE(card->loading());
    EXPECT_EQ(source.subscriptions, 1);

    // A sale saved with its lines and payments: a burst of notices while the first query runs.
    for (int i = 0; i < 5; ++i)
        source.notify();
    EXPECT_EQ(source.queries.size(), 1u) << "nothing more runs while the query is out";
    // The five notices are folded into one mark, which is used up as soon as the next query
    // starts.
    EXPECT_TRUE(card->again());

    source.answer(0, { 100, 1, 50 });
    ASSERT_EQ(source.queries.size(), 2u) << "exactly one more query after the burst";
    EXPECT_TRUE(card->loading());
    EXPECT_FALSE(card->again());
    // The second query is already out here, yet the first answer is not thrown away: the user sees
    // 100 until 250 comes.
    EXPECT_EQ(card->summary()->netSales, 100) << "the first answer is shown meanwhile";

    source.answer(1, { 250, 2, 75 });
    EXPECT_EQ(source.queries.size(), 2u);
    EXPECT_FALSE(card->loading());
    EXPECT_EQ(card->summary()->netSales, 250);

    // Idle again: one notice, one query.
    source.notify();
    EXPECT_EQ(source.queries.size(), 3u);
    source.answer(2, { 250, 2, 75 });
    EXPECT_FALSE(card->loading());
}

TEST_F(TodayCardTest, AFailingQueryKeepsTheFiguresAndReachesTheErrorReport)
{
    TodayCard* card = makeCard(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    source.answer(0, { 10, 1, 5 });
    source.notify();
    ASSERT_EQ(source.queries.size(), 2u);
    source.fail(1);
    EXPECT_FALSE(card->loading());
    // A failure ends the loading state but leaves the last good summary in place, and the problem
    // is counted once in the report.
    EXPECT_EQ(card->summary()->netSales, 10);
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    source.notify();
    EXPECT_EQ(source.queries.size(), 3u) << "the card loads again after a failure";
}

TEST_F(TodayCardTest, TheCardReloadsOneSecondAfterEachLocalMidnight)
{
    const QDateTime start(QDate(2025, 3, 10), QTime(23, 59, 0));
    TodayCard* card = makeCard(start);
    source.answer(0, { 10, 1, 5 });
    ASSERT_TRUE(card->midnightDue());
    EXPECT_EQ(*card->midnightDue(), QDate(2025, 3, 11).startOfDay().addSecs(1));

    timers.advance(60 * 1000);
    EXPECT_EQ(source.queries.size(), 1u) << "not before the second after midnight";
    timers.advance(1000);
    ASSERT_EQ(source.queries.size(), 2u);
    EXPECT_EQ(source.queries[1].at.date(), QDate(2025, 3, 11)) << "the new day's figures";
    source.answer(1, { 0, 0, 5 });

    // Armed again for the next night.
    ASSERT_TRUE(card->midnightDue());
    EXPECT_EQ(*card->midnightDue(), QDate(2025, 3, 12).startOfDay().addSecs(1));
    // The clock stands at 00:00:01 on the 11th, so 24 hours bring it exactly to the due time on
    // the 12th.
    timers.advance(24 * 3600 * 1000);
    ASSERT_EQ(source.queries.size(), 3u);
    EXPECT_EQ(source.queries[2].at.date(), QDate(2025, 3, 12));
    source.answer(2, { 0, 0, 5 });

    delete card;
    EXPECT_EQ(timers.pending(), 0) << "the timer goes with the card";
}

TEST_F(TodayCardTest, TheFiguresReadAsAmountsWithTheCurrencyAndACountOfInvoices)
{
    TodayCard* card = makeCard(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(card->valueText("dash.today.sales"), ellipsis);
    EXPECT_EQ(card->valueText("dash.today.box"), ellipsis);

    struct Case {
        db::TodaySummary summary;
        const char* sales;
        const char* box;
        const char* count;
    };
    const Case cases[] = {
        { { 0, 0, 1500 }, "0.00", "1,500.00", "No invoices" },
        { { 1234.5, 1, -20 }, "1,234.50", "-20.00", "1 invoice" },
        { { -15, 3, 0 }, "-15.00", "0.00", "3 invoices" },
    };
    size_t n = 0;
    for (const Case& c : cases) {
        // The first case answers the query the card made on opening; each later one needs a notice
        // first, or there would be no query n to answer.
        if (n > 0)
            source.notify();
        source.answer(n++, c.summary);
        const QString lri(QChar(0x2066));
        const QString pdi(QChar(0x2069));
        // The figure is wrapped in a left-to-right isolate, which keeps the minus sign before the
        // digits beside an Arabic currency sign.
        EXPECT_EQ(card->valueText("dash.today.sales"), lri + c.sales + pdi + QStringLiteral(" ل.س"));
        EXPECT_EQ(card->valueText("dash.today.box"), lri + c.box + pdi + QStringLiteral(" ل.س"));
        EXPECT_EQ(card->subText("dash.today.sales"), QString::fromUtf8(c.count));
        // The box has no count to show; its second line is a single space and not an empty text.
        EXPECT_EQ(card->subText("dash.today.box"), QStringLiteral(" "));
    }
    settings->setCurrency(QStringLiteral("$"));
    EXPECT_TRUE(card->valueText("dash.today.box").endsWith(QStringLiteral(" $"))) << "at once";

    settings->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(scope->l().todayInvoices(0), QStringLiteral("لا فواتير"));
}

TEST_F(TodayCardTest, ANewDatabaseObjectIsTakenAndTheTapOpensTheDailySummary)
{
    TodayCard* card = makeCard(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    source.answer(0, { 1, 1, 1 });
    db::AppDatabase other(QStringLiteral(":memory:"));
    scope->setDb(&other);
    // The switch takes effect inside setDb: the new query and the new watch are there before the
    // event loop runs again.
    ASSERT_EQ(source.queries.size(), 2u);
    EXPECT_EQ(source.asked.back(), &other);
    EXPECT_EQ(source.subscriptions, 2);
    EXPECT_EQ(card->summary()->netSales, 1) << "the old figures stay until the new answer";
    source.answer(1, { 2, 2, 2 });
    // The scope goes back to the fixture's database before "other" leaves the function; this
    // switch asks once more, as query 2.
    scope->setDb(database.get());
    source.answer(2, { 1, 1, 1 });

    auto* home = new QWidget;
    Navigator nav(home, root());
    // The card is moved under the navigator's home page before it is opened, and the summary is
    // then expected on top of that navigator.
    card->setParent(home);
    card->open();
    EXPECT_NE(qobject_cast<SummaryPage*>(nav.top()), nullptr);
}

// The card over the real database: saving a sale updates it without leaving home.
TEST_F(PageTest, TheTodayCardFollowsASavedSale)
{
    auto* card = new TodayCard(root());
    card->show();
    ASSERT_TRUE(spinUntil([&] { return card->summary().has_value() && !card->loading(); }));
    EXPECT_EQ(card->summary()->saleCount, 0);
    await(database->transaction([](db::DbContext& c) {
        // Dated now so that it falls within today. The one sale of 80 is expected both in the net
        // sales and in the cash box.
        c.execute(
            QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, Total, LTotal)"
                           " VALUES ('today-sale', 22, 1, ?, 1, 80, 80)"),
            { QDateTime::currentDateTime() }, { QStringLiteral("tblSaleInvoice") });
    }));
    ASSERT_TRUE(spinUntil([&] { return card->summary()->saleCount == 1 && !card->loading(); }));
    EXPECT_EQ(card->summary()->netSales, 80);
    EXPECT_EQ(card->summary()->cashBox, 80);
}

} // namespace

} // namespace tavlo::test
