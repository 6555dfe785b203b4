/*
 * Follows the database file through creation, seeding, upgrade, refusal, backup and closing, and
 * checks what is on the disk as well as what is answered. openDb only makes the object, so the
 * file is created, upgraded or refused by the first operation after it, often a plain SELECT 1.
 * What a failed open left behind is read with a bare DbWorker or a sqlite3 handle, because an
 * AppDatabase would start the creation, seeding or upgrade again.
 */
#include "app_database_fixture.h"
#include "db/expected_tables.h"
#include "tavlo/db/file_access.h"
#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/stock/stock_db.h"

#include <unistd.h>

#include <QCryptographicHash>

namespace tavlo::db::test {
using ::tavlo::test::kCreationOrder;
namespace {

// Gives an empty array when the file cannot be read. Callers check the first hash for that, since
// two failed reads would compare as equal.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using OpenTest = AppDatabaseTest;

TEST_F(OpenTest, NothingTouchesTheFileBeforeTheFirstOperation)
{
    openDb();
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(AppDatabase::databaseFile(), _dir.filePath("tavlo.sqlite"));
}

TEST_F(OpenTest, NewFileGetsAllTablesInOrderAndTheDefaultRows)
{
    openDb();
    QStringList created;
    // In a new file the rowids of sqlite_master rise as tables are created, so sorting by them
    // gives the creation order.
    for (const SqlRow& r :
        select("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'tbl%' ORDER BY rowid"))
        created << r.value("name").toText();
    EXPECT_EQ(created, kCreationOrder);
    EXPECT_EQ(scalar("PRAGMA user_version").toInt(), 11);
    EXPECT_EQ(scalar("PRAGMA foreign_keys").toInt(), 1);
    EXPECT_EQ(
        count("sqlite_master", "type = 'index' AND name IN ('IX_MatMoves_MID_WID', 'IX_MatMoves_GUID')"), 2);

    const SqlRows stores
        = select("SELECT WNo, ANa, ENa, IsMain, IsTransit, Ord, IsDelete, length(GUID) AS g FROM tblStocks");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].value("WNo").toText(), "1");
    EXPECT_EQ(stores[0].value("ANa").toText(), "المستودع الرئيسي");
    EXPECT_EQ(stores[0].value("ENa").toText(), "Main store");
    EXPECT_EQ(stores[0].value("IsMain").toInt(), 1);
    EXPECT_EQ(stores[0].value("IsTransit").toInt(), 0);
    EXPECT_EQ(stores[0].value("Ord").toInt(), 0);
    // 36 is a GUID as text without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(stores[0].value("g").toInt(), 36);

    const SqlRows currencies = select("SELECT ANa, ENa, Code, Price, IsMain, SubCnt FROM tblCList");
    ASSERT_EQ(currencies.size(), 1u);
    EXPECT_EQ(currencies[0].value("ANa").toText(), "ليرة سورية");
    EXPECT_EQ(currencies[0].value("ENa").toText(), "Syrian pound");
    EXPECT_EQ(currencies[0].value("Code").toText(), "ل.س");
    EXPECT_EQ(currencies[0].value("Price").toReal(), 1.0);
    EXPECT_EQ(currencies[0].value("IsMain").toInt(), 1);
    EXPECT_EQ(currencies[0].value("SubCnt").toInt(), 0);

    const SqlRows methods = select("SELECT ANa, ENa, Tp, IsActive FROM tblEmpProf");
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0].value("ANa").toText(), "الصندوق");
    EXPECT_EQ(methods[0].value("ENa").toText(), "Cash");
    EXPECT_EQ(methods[0].value("Tp").toInt(), 37);
    EXPECT_EQ(methods[0].value("IsActive").toInt(), 1);

    const QStringList expenseNames = { "Shop rent", "Electricity", "Water", "Phone", "Internet",
        "Car expenses", "Salaries", "Cleaning", "Maintenance", "Other expenses" };
    const SqlRows expenses = select("SELECT ExpID, ANa, ENa FROM tblExpenses ORDER BY ExpID");
    ASSERT_EQ(expenses.size(), 10u);
    // The ids run from 1 in the order of the names: 1 is the shop rent and 10 the other expenses.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(expenses[size_t(i)].value("ExpID").toInt(), i + 1);
        EXPECT_EQ(expenses[size_t(i)].value("ENa").toText(), expenseNames[i]);
    }
    EXPECT_EQ(expenses[0].value("ANa").toText(), "أجرة محل");
    EXPECT_EQ(expenses[9].value("ANa").toText(), "مصاريف أخرى");

    // The counts are a list of pairs, so the comparison fixes the order of the six kinds too. The
    // seeded store, currency, cash method and expenses show up in none of them.
    const AppDatabase::Counts counts = await(db().counts());
    const AppDatabase::Counts zero = { { "items", 0 }, { "parties", 0 }, { "sales", 0 }, { "purchases", 0 },
        { "vouchers", 0 }, { "counts", 0 } };
    EXPECT_EQ(counts, zero);
}

TEST_F(OpenTest, AFileThisUserMayNotWriteIsToldAtTheOpenAndStillReads)
{
    openDb();
    // The flag is settled by the open, which waits for the first operation, so it is asked only
    // after one.
    scalar("SELECT 1");
    EXPECT_FALSE(db().readOnlyAtOpen());
    const qint64 units = count("tblUnits");
    closeDb();

    // The system's answer for a 0444 file; an administrator (the test's usual user) may write any
    // file, so the question is answered here as the system answers an ordinary user.
    const QString path = file();
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const bool root = ::geteuid() == 0;
    // The probe refuses this one path and allows the others. It has to be set before openDb, since
    // the question is asked during the open.
    if (root)
        file_access::setProbe([path](const QString& asked) { return asked != path; });
    openDb();
    EXPECT_EQ(count("tblUnits"), units) << "reading goes on";
    EXPECT_TRUE(db().readOnlyAtOpen());
    closeDb();
    // The probe is not part of the fixture and would go on answering after this test. It is taken
    // off, and the permission given back, before the last open, which has to find the file
    // writable.
    file_access::setProbe(nullptr);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    openDb();
    scalar("SELECT 1");
    EXPECT_FALSE(db().readOnlyAtOpen());
}

TEST_F(OpenTest, ReopeningSeedsNothingTwice)
{
    openDb();
    // The store's id is compared across the restart as well as the row count, so a main store that
    // was deleted and made anew would be noticed.
    EXPECT_EQ(await(db().stock().mainStoreId()), 1);
    closeDb();
    openDb();
    EXPECT_EQ(count("tblStocks"), 1);
    EXPECT_EQ(count("tblCList"), 1);
    EXPECT_EQ(count("tblEmpProf"), 1);
    EXPECT_EQ(count("tblExpenses"), 10);
    EXPECT_EQ(await(db().stock().mainStoreId()), 1);
}

TEST_F(OpenTest, SeedingSkipsTablesThatHoldOnlyDeletedRowsAndFillsEmptiedOnes)
{
    openDb();
    exec("UPDATE tblCList SET IsDelete = 1");
    exec("UPDATE tblExpenses SET IsDelete = 1");
    exec("DELETE FROM tblEmpProf");
    // No live main store: the next open makes a new one.
    exec("UPDATE tblStocks SET IsDelete = 1");
    openDb();
    // Rows marked as deleted still fill a table, so currencies and expenses stay at 1 and 10
    // instead of growing to 2 and 20. The table that was really emptied gets its one row back.
    EXPECT_EQ(count("tblCList"), 1);
    EXPECT_EQ(count("tblExpenses"), 10);
    EXPECT_EQ(count("tblEmpProf"), 1);
    // The main store goes by live rows instead: the marked row stays, and a new one with id 2
    // takes over.
    EXPECT_EQ(count("tblStocks"), 2);
    EXPECT_EQ(await(db().stock().mainStoreId()), 2);
}

TEST_F(OpenTest, NewerFileIsRefusedAndLeftByteForByteUnchanged)
{
    // Version 12 is one above the supported 11, the lowest that must be refused.
    runScript("CREATE TABLE tblMats (MID INTEGER PRIMARY KEY, ANa TEXT); INSERT INTO tblMats VALUES (1, 'x');"
              "PRAGMA user_version = 12;");
    const QByteArray before = fileHash(file());
    ASSERT_FALSE(before.isEmpty());
    openDb();
    // The second attempt uses the same object, to show that a refused open does not let the next
    // call through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            scalar("SELECT 1");
            FAIL() << "the newer file was opened";
        } catch (const NewerDatabaseException& e) {
            EXPECT_EQ(e.foundVersion(), 12);
            EXPECT_EQ(e.supportedVersion(), 11);
        }
    }
    // Closed before the hash is taken, so that anything written on closing would show as a
    // difference.
    closeDb();
    EXPECT_EQ(fileHash(file()), before);
}

TEST_F(OpenTest, SeedingCutOffHalfWayLeavesNoPartOfTheKindsAndTheNextOpenSeedsThemAll)
{
    openDb();
    // The table has to be really empty, or the next open would skip it. The trigger then finds 0,
    // 1, 2 and 3 rows at the first four inserts and lets them pass, and at the fifth it finds 4
    // and aborts.
    exec("DELETE FROM tblExpenses");
    // The fifth kind cannot be written, as if the program were stopped there.
    exec(
        "CREATE TRIGGER cutSeeding BEFORE INSERT ON tblExpenses WHEN (SELECT COUNT(*) FROM tblExpenses) >= 4 "
        "BEGIN SELECT RAISE(ABORT, 'cut off'); END");
    openDb();
    EXPECT_THROW(scalar("SELECT 1"), SqliteError);
    closeDb();
    {
        // A worker alone reads the file without seeding it. The count is 0 and not 4, so the rows
        // written before the abort were rolled back with it. The braces end the worker before the
        // script below changes the file.
        DbWorker plain(file());
        EXPECT_EQ(await(plain.run([](DbContext& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblExpenses"));
        })).toInt(),
            0);
    }
    runScript("DROP TRIGGER cutSeeding;");
    openDb();
    EXPECT_EQ(count("tblExpenses"), 10);
    // Ten rows could still hold a name twice, so the distinct names are counted too.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT ENa) FROM tblExpenses").toInt(), 10);
}

TEST_F(OpenTest, FirstOpenCutOffHalfWayLeavesTheFileAsItWasAndTheNextOneCreatesAll)
{
    // A view in the place of a table the seeding writes makes the first open fail after the
    // tables before it were created.
    runScript("CREATE VIEW tblExpenses AS SELECT 1 AS ExpID WHERE 0;");
    openDb();
    EXPECT_THROW(scalar("SELECT 1"), SqliteError);
    closeDb();
    {
        DbWorker plain(file());
        const SqlRows left = await(plain.run([](DbContext& c) {
            return c.select(QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite%'"));
        }));
        // Only the view put there by the test is left, so the tables created before the failure
        // are gone again.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].at(0).toText(), "tblExpenses");
        // SQLite reports 0 for a file whose version was not set, so the next open starts from the
        // beginning.
        EXPECT_EQ(await(plain.run([](DbContext& c) { return c.userVersion(); })), 0);
    }
    runScript("DROP VIEW tblExpenses;");
    openDb();
    EXPECT_EQ(scalar("PRAGMA user_version").toInt(), 11);
    EXPECT_EQ(count("tblExpenses"), 10);
    EXPECT_EQ(count("tblCList"), 1);
    EXPECT_EQ(count("tblEmpProf"), 1);
    EXPECT_EQ(count("tblStocks"), 1);
}

TEST_F(OpenTest, ForeignFileIsRefusedAndLeftByteForByteUnchanged)
{
    // Another program's table, also beside one that bears a name of this schema.
    for (const char* script :
        { "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'x');",
            "CREATE TABLE tblMats (MID INTEGER PRIMARY KEY, Title TEXT); INSERT INTO tblMats VALUES (1, "
            "'y');" }) {
        // Both scripts go to the same file: in the second round it holds notes and tblMats
        // together.
        runScript(script);
        const QByteArray before = fileHash(file());
        ASSERT_FALSE(before.isEmpty());
        openDb();
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                scalar("SELECT 1");
                FAIL() << "the foreign file was taken over";
            } catch (const ForeignDatabaseError& e) {
                // The second round also expects notes alone, because tblMats bears a name of this
                // schema and is not listed as foreign, even with a column the other program chose.
                EXPECT_EQ(e.foreignTables(), QStringList { "notes" });
                EXPECT_EQ(e.path(), file());
            }
        }
        // Closing comes before the hash, and also before the next round's script writes to the
        // file.
        closeDb();
        EXPECT_EQ(fileHash(file()), before);
    }
}

TEST_F(OpenTest, EmptyFileIsCreatedLikeANewOne)
{
    // Opening for writing and closing again leaves a file of zero bytes, which SQLite takes for an
    // empty database.
    QFile empty(file());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    openDb();
    EXPECT_EQ(scalar("PRAGMA user_version").toInt(), 11);
    EXPECT_EQ(count("tblExpenses"), 10);
}

TEST_F(OpenTest, FailingUpgradeKeepsTheOldVersionAndEveryRow)
{
    loadFixture("db_v1.sql");
    // A view in the way of the store table makes the last upgrade step fail.
    runScript("CREATE VIEW tblStocks AS SELECT 1 AS WID;");
    openDb();
    EXPECT_THROW(scalar("SELECT 1"), SqliteError);
    closeDb();
    runScript("DROP VIEW tblStocks;");
    openDb();
    // The failed run left nothing behind; this open upgrades from version 1 again.
    EXPECT_EQ(scalar("PRAGMA user_version").toInt(), 11);
    // A row lost in the failed run would lower these counts, and one copied again by the second
    // run would raise them.
    EXPECT_EQ(count("tblMats"), 4);
    EXPECT_EQ(count("tblMatMoves"), 4);
    EXPECT_EQ(count("tblUnits"), 2);
}

TEST_F(OpenTest, FailedUpgradeRollsBackItsColumns)
{
    loadFixture("db_v1.sql");
    runScript("CREATE VIEW tblStocks AS SELECT 1 AS WID;");
    openDb();
    EXPECT_THROW(scalar("SELECT 1"), SqliteError);
    closeDb();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // One row with three answers: the version, still 1, whether tblMats has the column UID, and
    // whether tblCList exists. Since the view stops only the last step, the two zeros show that
    // the work of earlier steps was undone as well.
    sqlite3_prepare_v2(h,
        "SELECT (SELECT user_version FROM pragma_user_version), "
        "(SELECT COUNT(*) FROM pragma_table_info('tblMats') WHERE name = 'UID'), "
        "(SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblCList')",
        -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    EXPECT_EQ(sqlite3_column_int(st, 2), 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

TEST_F(OpenTest, EveryCallOnAClosedDatabaseFailsWithTheClosedError)
{
    openDb();
    // This compute does not touch the database, so an error from keep after the close has to come
    // from the memo itself.
    const std::function<QFuture<int>()> compute = [] { return QtFuture::makeReadyFuture(1); };
    // Each part is used once while the database is open, so the failures below come from the
    // close, and answers already at hand must not hide it.
    await(db().metaSet("k", "v"));
    await(db().stock().stockLevels());
    await(memo().keep<int>("k", { "tblCList" }, compute));
    await(db().close());
    EXPECT_TRUE(db().isClosed());
    EXPECT_THROW(await(db().metaGet("k")), DatabaseClosedError);
    EXPECT_THROW(await(db().stock().stockLevels()), DatabaseClosedError);
    EXPECT_THROW(await(db().stock().stores()), DatabaseClosedError);
    EXPECT_THROW(await(db().stock().reconcileOpenings()), DatabaseClosedError);
    EXPECT_THROW(await(memo().keep<int>("k", { "tblCList" }, compute)), DatabaseClosedError);
    // The look without computing does not throw: it answers null, although the key was kept before
    // the close.
    EXPECT_EQ(memo().keptNow<int>("k", { "tblCList" }), nullptr);
    // Closing twice is harmless.
    await(db().close());
}

TEST_F(OpenTest, BackupWritesACopyAtAPathWithAnApostropheAndReplacesAnOldFile)
{
    openDb();
    await(db().metaSet("shop", "دكان"));
    const QString target = _dir.filePath("it's a copy.sqlite");
    {
        // The old content is no database, so the backup can only succeed by replacing the file,
        // not by writing into it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    await(db().backupTo(target));
    closeDb();
    sqlite3* h = nullptr;
    // Opened read-only, because a plain sqlite3_open would create a missing file and hide that no
    // backup was written.
    ASSERT_EQ(sqlite3_open_v2(target.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT Value FROM tblTavloMeta WHERE Key = 'shop'", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "دكان");
    sqlite3_finalize(st);
    sqlite3_close(h);
    // Put into SQL text without escaping, the apostrophe would end the path after "it", and a file
    // of that name would be the trace.
    EXPECT_FALSE(QFile::exists(_dir.filePath("it")));
}

TEST_F(OpenTest, BackupTakesCommitsStillInTheWalAndDropsCompanionsOfTheFileItReplaces)
{
    openDb();
    // Committed, and still in the -wal file while the connection is open.
    await(db().metaSet("shop", "one"));
    // Without a -wal file at this point the test would not show that the backup includes commits
    // still held there.
    ASSERT_TRUE(QFile::exists(file() + "-wal"));
    const QString target = _dir.filePath("copy.sqlite");
    await(db().backupTo(target));
    // An older copy's companions, which the next open of the new copy would take as its own.
    for (const char* suffix : { "-wal", "-shm" }) {
        QFile stale(target + QLatin1String(suffix));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'x'));
    }
    // The new value tells the two backups apart: reading "one" at the end would mean that the
    // first copy was still in place.
    await(db().metaSet("shop", "two"));
    await(db().backupTo(target));
    closeDb();
    EXPECT_FALSE(QFile::exists(target + "-wal"));
    EXPECT_FALSE(QFile::exists(target + "-shm"));
    // The copy is opened only after the two checks above, since the open makes companions of its
    // own.
    AppDatabase copy(target);
    EXPECT_EQ(
        await(copy.run([](DbContext& c) { return c.scalar("PRAGMA integrity_check").toText(); })), "ok");
    EXPECT_EQ(await(copy.metaGet("shop")), std::optional<QString>("two"));
    await(copy.close());
}

TEST_F(OpenTest, TheFileIsWrittenThroughAWalSyncedAtEveryCommitAndWholeOnceClosed)
{
    openDb();
    EXPECT_EQ(scalar("PRAGMA journal_mode").toText(), "wal");
    // In SQLite 2 stands for FULL, which in WAL mode syncs the log at each commit, so a finished
    // commit outlasts a power cut.
    EXPECT_EQ(scalar("PRAGMA synchronous").toInt(), 2);
    await(db().metaSet("shop", "one"));
    closeDb();
    // When the last connection closes, SQLite moves the log into the main file and removes both
    // companions, so the one file then holds everything.
    EXPECT_FALSE(QFile::exists(file() + "-wal"));
    EXPECT_FALSE(QFile::exists(file() + "-shm"));
}

TEST_F(OpenTest, AnItemsPicturesAreFoundByItsIdWithoutReadingEveryPicture)
{
    openDb();
    for (const char* sql :
        { "SELECT * FROM tblMatImage WHERE Mid = ?", "DELETE FROM tblMatImage WHERE Mid = ?" }) {
        // EXPLAIN QUERY PLAN describes a statement without running it, so the DELETE removes
        // nothing and the 1 only fills the placeholder.
        const SqlRows plan
            = select(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql), { qint64(1) });
        ASSERT_FALSE(plan.empty()) << sql;
        // A search through the index names it in the plan's detail text, while a walk over the
        // whole table would appear as a scan without it.
        EXPECT_TRUE(plan[0].value("detail").toText().contains("INDEX IX_MatImage_Mid"))
            << sql << ": " << plan[0].value("detail").toText().toStdString();
    }
}

TEST_F(OpenTest, CountsTakeLiveRowsOnly)
{
    openDb();
    addItem("a");
    addItem("b", 0.0, 1);
    exec("INSERT INTO tblMatSettlement (Guid, SNum, SDate) VALUES ('s1', 1, 0), ('s2', 2, 0)");
    const AppDatabase::Counts counts = await(db().counts());
    ASSERT_EQ(counts.size(), 6u);
    // Two items were added and one is marked as deleted, which leaves 1. The two settlements are
    // both live and stand in the last of the six places.
    EXPECT_EQ(counts[0], std::make_pair(QString("items"), qint64(1)));
    EXPECT_EQ(counts[5], std::make_pair(QString("counts"), qint64(2)));
}

} // namespace
} // namespace tavlo::db::test
