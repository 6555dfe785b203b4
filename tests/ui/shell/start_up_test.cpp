/*
 * Runs the real start against a temporary folder and checks where it ends: at home, at the login
 * or on the failure page. Tests that need certain files write them first, then `start()` builds a
 * Bootstrap and runs the event loop until its state leaves `running`. Further tests act on the
 * running app: they turn the login on, swap the database, resize the window or run the close step.
 * The helpers for SQLite and plain files look at the disk without going through the app.
 */
#include "shell_fixture.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/gate.h"
#include "tavlo/ui/shell/login_page.h"
#include "tavlo/ui/shell/start_failed_page.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <sqlite3.h>

#include "quv_ui/src/fx.h"
#include "quv_ui/src/palette.h"

#include <QDir>
#include <QLabel>

namespace tavlo::test {

namespace {

// Returns -1 when the file can't be opened or read. The read-only open does not create a missing
// file, so the check can't itself produce the database it looks for.
int userVersion(const QString& path)
{
    sqlite3* handle = nullptr;
    int version = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Reached after a failed open too, because SQLite can hand out a handle even then; closing a
    // null handle does nothing.
    sqlite3_close(handle);
    return version;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both read as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StartUpTest : public ShellTest {
protected:
    // The window goes first, and the events its end leaves behind are processed, while the folder,
    // timers and host it was built on still exist.
    void TearDown() override
    {
        boot.reset();
        QCoreApplication::processEvents();
        ShellTest::TearDown();
    }

    // Uses EXPECT because ASSERT can't leave a function that returns a value. After a timeout the
    // caller gets a Bootstrap that is still `running`, so tests check the state themselves. The
    // window is not shown here; a test that needs frames calls `show()`.
    Bootstrap& start()
    {
        boot = std::make_unique<Bootstrap>(nullptr, &host);
        boot->resize(1000, 700);
        EXPECT_TRUE(spinUntil([&] { return boot->state() != Bootstrap::State::running; }));
        return *boot;
    }

    // Takes raw bytes, so a test can also store broken JSON. Call it before `start()`.
    void writeSettings(const QByteArray& json)
    {
        writeFile(QDir(dir.path()).filePath(SafePrefsStore::defaultFileName()), json);
    }

    QString dbPath() const { return QDir(dir.path()).filePath(QStringLiteral("tavlo.sqlite")); }

    std::unique_ptr<Bootstrap> boot;
};

TEST_F(StartUpTest, EmptyFolderStartsIntoHomeWithANewDatabase)
{
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::done);
    ASSERT_NE(b.app(), nullptr);
    EXPECT_EQ(b.app()->gate()->shows(), Gate::Shows::home);
    EXPECT_NE(b.app()->findChild<QWidget*>(QStringLiteral("dashboardPage")), nullptr);
    // A new database carries version 11; the test for a newer file uses 12, just one above.
    EXPECT_EQ(userVersion(dbPath()), 11);
    // The seeded main currency's symbol is the setting.
    EXPECT_FALSE(b.app()->settings().currency().isEmpty());
}

TEST_F(StartUpTest, NewerDatabaseShowsItsOwnPageWithoutRepairAndLeavesTheFile)
{
    {
        sqlite3* handle = nullptr;
        sqlite3_open(dbPath().toUtf8().constData(), &handle);
        sqlite3_exec(handle, "CREATE TABLE x(a); PRAGMA user_version = 12;", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    // Taken after the handle is closed, so the later comparison covers the finished file byte for
    // byte.
    const QByteArray before = readFile(dbPath());
    writeSettings(R"({"tavlo.locale":"en"})");
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::failed);
    StartFailedPage* page = b.failurePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->newerDatabase());
    EXPECT_EQ(page->title(), QStringLiteral("This data is from a newer QUV Tavlo"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("startRepair")), nullptr);
    EXPECT_EQ(readFile(dbPath()), before);
    EXPECT_TRUE(log().contains(QStringLiteral("start failed: ")));
}

TEST_F(StartUpTest, DamagedFileShowsRepairAndRetryRunsAgain)
{
    // These bytes lack the SQLite header, so opening them as a database fails. An empty file would
    // not do: SQLite accepts it as a new database.
    writeFile(dbPath(), QByteArray(4096, 'x'));
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::failed);
    StartFailedPage* page = b.failurePage();
    EXPECT_FALSE(page->newerDatabase());
    // Arabic: no settings stored.
    EXPECT_EQ(page->title(), QStringLiteral("تعذّر تشغيل QUV Tavlo"));
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("startRepair")), nullptr);
    EXPECT_FALSE(page->detailsOpen());
    page->toggleDetails();
    EXPECT_TRUE(page->detailsOpen());
    EXPECT_TRUE(log().contains(QStringLiteral("[app] start failed: ")));

    // The file is mended: retry keeps the page until the new attempt ends in home.
    QFile::remove(dbPath());
    page->retry();
    EXPECT_EQ(b.failurePage(), page);
    ASSERT_TRUE(spinUntil([&] { return b.state() == Bootstrap::State::done; }));
    // The old file was removed, so version 11 here means the retry built a new database.
    EXPECT_EQ(userVersion(dbPath()), 11);
}

TEST_F(StartUpTest, LoginRequiredShowsTheLoginPageUntilTheRightPassword)
{
    {
        auto settings = loadSettings();
        settings->setPassword("cash1");
        settings->setRequireLogin(true);
        settings->setLocale(QStringLiteral("en"));
        // The writes must have reached the disk before the store is replaced below, since the
        // start takes the password and the login flag from there.
        await(SafePrefsStore::instance()->settled());
    }
    SafePrefsStore::install();
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::done);
    Gate* gate = b.app()->gate();
    ASSERT_EQ(gate->shows(), Gate::Shows::login);
    auto* login = qobject_cast<LoginPage*>(gate->page());
    ASSERT_NE(login, nullptr);
    login->passwordField()->setText("wrong");
    login->login();
    EXPECT_EQ(gate->shows(), Gate::Shows::login);
    login->passwordField()->setText("cash1");
    login->login();
    EXPECT_EQ(gate->shows(), Gate::Shows::home);
    // A later settings notice keeps home: the login passed once for this run.
    b.app()->settings().setShopName("Corner");
    EXPECT_EQ(gate->shows(), Gate::Shows::home);
}

TEST_F(StartUpTest, TurningLoginOnDuringARunShowsTheLoginPage)
{
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::done);
    Settings& s = b.app()->settings();
    s.setPassword("cash1");
    // A password alone does not lock the app; the page changes only once the login is also
    // required. Both checks run without spinning the event loop, so the gate must react within the
    // setter call.
    EXPECT_EQ(b.app()->gate()->shows(), Gate::Shows::home);
    s.setRequireLogin(true);
    EXPECT_EQ(b.app()->gate()->shows(), Gate::Shows::login);
}

TEST_F(StartUpTest, ReopenTakesTheSwappedFileIntoUse)
{
    Bootstrap& b = start();
    TavloApp* app = b.app();
    // Still used after the reopen, so the test relies on the app keeping the closed object alive.
    // That also makes the address comparison sound, as the new object can't reuse its place.
    db::AppDatabase* old = &app->db();
    await(app->reopenDatabase());
    EXPECT_NE(&app->db(), old);
    EXPECT_EQ(&app->scope().db(), &app->db());
    EXPECT_TRUE(old->isClosed());
    // A call on the old object fails with a typed error, it does not crash.
    EXPECT_THROW(await(old->metaGet("x")), DatabaseClosedError);
    await(app->db().metaSet("k", "v"));
    EXPECT_EQ(await(app->db().metaGet("k")), std::optional<QString>("v"));
}

TEST_F(StartUpTest, AReopenedDatabaseReachesHomeWithoutARestart)
{
    Bootstrap& b = start();
    b.show();
    TavloApp* app = b.app();
    auto* home = app->findChild<DashboardPage*>();
    ASSERT_NE(home, nullptr);
    // Waits for a first result from the old database, so that home is already listening when the
    // swap happens.
    ASSERT_TRUE(spinUntil([&] { return home->todayCard()->summary().has_value(); }));
    await(app->reopenDatabase());
    ASSERT_EQ(app->findChild<DashboardPage*>(), home) << "home stays; its streams move to the new object";

    db::StocksCompanion store;
    store.aNa = QStringLiteral("فرع");
    await(app->db().stock().saveStore(store));
    EXPECT_TRUE(spinUntil([&] { return home->multiStore(); }));
    // The invoice is dated now so that it counts as today's. It is the only sale in a database
    // that started empty, so the count must become exactly 1.
    await(app->db().transaction([](db::DbContext& c) {
        c.execute(
            QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, Total, LTotal)"
                           " VALUES ('after-reopen', 22, 1, ?, 1, 40, 40)"),
            { QDateTime::currentDateTime() }, { QStringLiteral("tblSaleInvoice") });
    }));
    EXPECT_TRUE(spinUntil([&] { return home->todayCard()->summary()->saleCount == 1; }));
}

TEST_F(StartUpTest, ReopenThatFailsTwiceShowsTheStartFailurePage)
{
    Bootstrap& b = start();
    TavloApp* app = b.app();
    QPointer<TavloApp> guard(app);
    // Swap in a broken file, as a failed restore could leave.
    auto closing = app->closeDatabase();
    // The file must be closed before it is overwritten, or the app would still hold it open.
    await(closing);
    writeFile(dbPath(), QByteArray(4096, 'x'));
    auto reopened = app->reopenDatabase();
    // Spins instead of awaiting, so that the failure page can be built in the meantime;
    // `waitForFinished` then rethrows the stored error.
    EXPECT_TRUE(spinUntil([&] { return reopened.isFinished(); }));
    EXPECT_THROW(reopened.waitForFinished(), SqliteError);
    EXPECT_EQ(b.state(), Bootstrap::State::failed);
    ASSERT_NE(b.failurePage(), nullptr);
    // The app object goes away through the event loop after the failure, so `app` must not be used
    // from here on; the guard turns null when it is gone.
    EXPECT_TRUE(spinUntil([&] { return guard.isNull(); }));
    // One `reopenDatabase` call logs two failures: it tries a second time before giving up.
    EXPECT_EQ(log().count(QStringLiteral("reopen failed")), 2);
}

TEST_F(StartUpTest, HealNoticeShowsOnceAfterTheFirstFrame)
{
    writeSettings(QByteArray("{broken"));
    writeFile(
        QDir(dir.path()).filePath(SafePrefsStore::defaultFileName() + ".bak"), R"({"tavlo.locale":"en"})");
    // The mark that the notice was shown outlasts a single test, so it is cleared in case an
    // earlier test in this process set it.
    TavloApp::resetHealShown();
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::done);
    b.show();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("healNotice")) != nullptr; }));
    // The English text also proves that the copy was read: with no stored locale the app would
    // start in Arabic.
    EXPECT_EQ(dialog(QStringLiteral("healNotice"))->findChild<HintText*>(QStringLiteral("healText"))->text(),
        QStringLiteral("Settings were damaged: restored from the last copy"));
    EXPECT_EQ(dialog(QStringLiteral("healNotice"))->windowTitle(), QStringLiteral("QUV Tavlo"));
    const int shown = host.dialogs.size();
    // A settings change is a chance for the notice to come up again; the short spin gives a second
    // dialog time to appear before the count is compared.
    b.app()->settings().setLocale(QStringLiteral("ar"));
    spinFor(50);
    EXPECT_EQ(host.dialogs.size(), shown);
}

TEST_F(StartUpTest, WideWindowsKeepThePageBackgroundInTheirCentredColumn)
{
    // A short home (no cards, every section folded), so that the sampled points show the page.
    writeSettings(R"({"tavlo.showToday":false,"tavlo.showRates":false,"tavlo.fold.dashboard.sales":false,)"
                  R"("tavlo.fold.dashboard.purchases":false,"tavlo.fold.dashboard.accounts":false,)"
                  R"("tavlo.fold.dashboard.stock":false,"tavlo.fold.dashboard.other":false})");
    Bootstrap& b = start();
    ASSERT_EQ(b.state(), Bootstrap::State::done);
    b.resize(1920, 1080);
    b.show();
    spinFor(20);
    const QImage wide = b.grab().toImage();
    // At 1920 the column starts at 310, which leaves 1920 - 2 * 310 = 1300 for it. So x = 5 lies
    // in the side margin, 960 in the middle and 315 just inside the left edge.
    EXPECT_EQ(wide.pixelColor(5, 600).rgb(), quv::wallDeep().rgb()) << "beside the column";
    EXPECT_EQ(wide.pixelColor(960, 600).rgb(), quv::C::bg().rgb()) << "inside the column";
    EXPECT_EQ(wide.pixelColor(310 + 5, 600).rgb(), quv::C::bg().rgb()) << "at the column's start";
    b.resize(1400, 900);
    spinFor(20);
    // A centred column of 1300 would leave 50 on each side at 1400, yet x = 5 must show the page:
    // margins appear only in wider windows.
    EXPECT_EQ(b.grab().toImage().pixelColor(5, 600).rgb(), quv::C::bg().rgb()) << "no side margins";
}

TEST_F(StartUpTest, CloseStepBacksUpIntoTheFolderAndWaitsForTheSettings)
{
    Bootstrap& b = start();
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("backups"));
    b.app()->settings().setBackupDir(folder);
    // The slash would split the file name into a folder and a file; the backup's name must carry
    // `Corner_Shop` instead.
    b.app()->settings().setShopName(QStringLiteral("Corner/Shop"));
    await(b.app()->closeStep());
    // The test does not create the folder itself, so one file found here shows that the folder was
    // made as well.
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.sqlite") }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("tavlo-backup-Corner_Shop-"))) << files[0].toStdString();
    EXPECT_TRUE(b.app()->settings().backupOkAt().has_value());
}

} // namespace

} // namespace tavlo::test
