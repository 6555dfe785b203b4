/*
 * Runs the shell against a real database and checks the delayed read that fills its caches: the
 * catalogue, the days that have sales, and the sales of the newest day. The tests write rows
 * directly, advance the fixture's timers and then look at the "kept" accessors, which give null
 * until a read has filled them. The later tests close or swap the database around the warm-up, or
 * queue another read beside it. The app has to be started before the timers are advanced, since
 * its start is what arms the delay.
 */
#include "shell_fixture.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/list_warmup.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QSignalSpy>

namespace tavlo::test {

namespace {

// The tests look days up by this type while addSale writes the literal 22, so the two have to
// agree or the day lists come back empty.
constexpr int kSale = ListWarmup::kSaleType;

class ListWarmupTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The shell was given a pointer to host, so it goes first, and the events it leaves queued
        // run before the base fixture is torn down.
        boot.reset();
        QCoreApplication::processEvents();
        ShellTest::TearDown();
    }

    TavloApp* start()
    {
        boot = std::make_unique<Bootstrap>(nullptr, &host);
        // Waits for any end of the start, good or bad; the callers check the returned pointer for
        // null.
        EXPECT_TRUE(spinUntil([&] { return boot->state() != Bootstrap::State::running; }));
        return boot->app();
    }

    static void addSale(db::AppDatabase& database, const QString& guid, int number, const QDateTime& at)
    {
        // The values are captured by copy because the lambda is handed to the database; await
        // holds the test until the row is written.
        await(database.transaction([guid, number, at](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, Total, LTotal)"
                               " VALUES (?, 22, ?, ?, 1, 40, 40)"),
                { guid, number, at }, { QStringLiteral("tblSaleInvoice") });
        }));
    }

    // Fires the warm-up's timer and waits until it has ended.
    bool warm(TavloApp* app)
    {
        timers.advance(TavloApp::warmMs);
        auto* warmup = app->findChild<ListWarmup*>();
        if (!warmup)
            return false;
        // The spy counts from here on, so this relies on the warm-up not ending inside advance().
        QSignalSpy ended(warmup, &ListWarmup::finished);
        return spinUntil([&] { return ended.count() == 1; });
    }

    std::unique_ptr<Bootstrap> boot;
};

} // namespace

TEST_F(ListWarmupTest, FillsTheCatalogueTheSaleDaysAndTheNewestDaysSales)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    const QDateTime today(QDate::currentDate(), QTime(10, 0));
    addSale(app->db(), QStringLiteral("older"), 1, today.addDays(-3));
    addSale(app->db(), QStringLiteral("newest"), 2, today);
    // Neither the start nor the two inserts fill a cache, so what is found later comes from the
    // warm-up.
    ASSERT_EQ(app->db().catalogue().catalogKept(), nullptr);
    ASSERT_EQ(app->db().ledger().docDaysKept(kSale), nullptr);

    // With the 3 s delay this stops at 2999 ms; warm() then advances another 3000, and the timer
    // falls due in its first millisecond.
    timers.advance(TavloApp::warmMs - 1);
    EXPECT_EQ(app->findChild<ListWarmup*>(), nullptr) << "nothing before the 3 s";
    ASSERT_TRUE(warm(app));

    EXPECT_NE(app->db().catalogue().catalogKept(), nullptr);
    auto days = app->db().ledger().docDaysKept(kSale);
    ASSERT_NE(days, nullptr);
    ASSERT_EQ(days->size(), 2u);
    // Days are keyed by their midnight: the sale at 10:00 today is found under today 00:00.
    const QDateTime newest(today.date(), QTime(0, 0));
    EXPECT_EQ(days->front().day, newest);
    auto sales = app->db().ledger().docsOnKept(kSale, newest);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->size(), 1u);
    EXPECT_EQ(app->db().ledger().docsOnKept(kSale, days->back().day), nullptr)
        << "only the newest day is warmed";
}

TEST_F(ListWarmupTest, AShopWithoutSalesReadsOnlyTheDays)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(warm(app));
    auto days = app->db().ledger().docDaysKept(kSale);
    // An empty list is kept as an answer of its own; null would mean that the days were never
    // read.
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(days->empty());
    EXPECT_NE(app->db().catalogue().catalogKept(), nullptr);
}

TEST_F(ListWarmupTest, AFailingReadEndsSilentlyWithoutTheErrorBar)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    // Closed behind the shell's back: every read of the warm-up fails.
    await(app->db().close());
    ASSERT_TRUE(warm(app));
    // Lets a report that was still queued arrive before the list of problems is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
}

TEST_F(ListWarmupTest, ADatabaseSwappedBeforeTheTimerIsWarmedAsTheNewObject)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    db::AppDatabase* old = &app->db();
    await(app->reopenDatabase());
    // The old pointer serves for this comparison of addresses alone and is not followed after the
    // swap.
    ASSERT_NE(&app->db(), old);
    ASSERT_TRUE(warm(app));
    EXPECT_NE(app->db().catalogue().catalogKept(), nullptr);
    EXPECT_NE(app->db().ledger().docDaysKept(kSale), nullptr);
}

TEST_F(ListWarmupTest, ADatabaseSwappedDuringTheWarmUpIsNotWarmedFurther)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    addSale(app->db(), QStringLiteral("one"), 1, QDateTime::currentDateTime());
    std::unique_ptr<db::AppDatabase> owned = db::AppDatabase::open();
    db::AppDatabase& other = *owned;
    // The shop's object is another one once the first read has been asked.
    int asked = 0;
    // Started by hand, with the app's own timer left alone. The getter gives the shop's database
    // on its first call and the other one afterwards, as if a swap came between two reads.
    auto* warmup = ListWarmup::start([&] { return asked++ == 0 ? &app->db() : &other; }, app);
    QSignalSpy ended(warmup, &ListWarmup::finished);
    ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(other.ledger().docDaysKept(kSale), nullptr);
    // The list of days is read on neither object: the warm-up stops instead of going on with the
    // old or the new one.
    EXPECT_EQ(app->db().ledger().docDaysKept(kSale), nullptr);
    await(other.close());
}

TEST_F(ListWarmupTest, AScreensReadAskedDuringTheWarmUpIsAnsweredBeforeItsNextRead)
{
    TavloApp* app = start();
    ASSERT_NE(app, nullptr);
    addSale(app->db(), QStringLiteral("one"), 1, QDateTime::currentDateTime());
    timers.advance(TavloApp::warmMs);
    ASSERT_NE(app->findChild<ListWarmup*>(), nullptr);
    // Asked while the catalogue read is queued: it comes before the warm-up's list of days.
    std::optional<bool> daysKeptWhenAnswered;
    QObject context;
    whenFinished(app->db().metaGet(QStringLiteral("k")), &context, [&](QFuture<std::optional<QString>>) {
        // Notes the cache's state at the moment of the answer; a check after the wait could
        // already see the days filled.
        daysKeptWhenAnswered = app->db().ledger().docDaysKept(kSale) != nullptr;
    });
    ASSERT_TRUE(spinUntil([&] { return daysKeptWhenAnswered.has_value(); }));
    EXPECT_FALSE(*daysKeptWhenAnswered);
    // The read that came between delays the warm-up but does not end it.
    EXPECT_TRUE(spinUntil([&] { return app->db().ledger().docDaysKept(kSale) != nullptr; }));
}

} // namespace tavlo::test
