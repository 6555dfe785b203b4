/*
 * Gives each test a temporary support directory and a database object on the file in it, and turns
 * the asynchronous operations into blocking calls. The query helpers and row builders pass a
 * lambda to the database's run, or call one of its parts, and wait for the future with await. They
 * dereference the database pointer, so openDb has to come first. The script helpers go to the file
 * through a plain sqlite3 handle instead, and can prepare it before the program's own open.
 */
#pragma once

#include "tavlo/db/answer_memo.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/item_stream.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tavlo::db::test {

using tavlo::test::await;

// A database in a temporary support directory, opened through the directory provider.
class AppDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        AppDirs::setSupportDir(_dir.path());
    }
    void TearDown() override
    {
        // Drops the database while the support directory is still set.
        _db.reset();
        AppDirs::setSupportDir({});
    }

    QString file() const { return AppDirs::databaseFile(); }

    // A new database object on the file; nothing runs until its first operation.
    AppDatabase& openDb()
    {
        // An open database is closed and waited for first, so a second call acts like a restart of
        // the program on the same file.
        if (_db)
            await(_db->close());
        _db = std::make_unique<AppDatabase>(file());
        return *_db;
    }
    AppDatabase& db() { return *_db; }
    AnswerMemo& memo() { return _db->memo(); }

    void closeDb()
    {
        if (_db)
            await(_db->close());
        _db.reset();
    }

    // Runs an SQL script straight on the file, with no migration (old-version fixtures).
    void runScript(const QString& sql)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &h), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
        // The message belongs to SQLite and is copied before it is freed. The handle is closed
        // before the last assertion, which returns on failure and would leave the file open.
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
    }
    void loadFixture(const QString& name)
    {
        QFile f(tavlo::test::fixturePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        runScript(QString::fromUtf8(f.readAll()));
    }

    SqlRows select(const QString& sql, const SqlArgs& args = {})
    {
        return await(db().run([sql, args](DbContext& c) { return c.select(sql, args); }));
    }
    SqlValue scalar(const QString& sql, const SqlArgs& args = {})
    {
        return await(db().run([sql, args](DbContext& c) { return c.scalar(sql, args); }));
    }
    void exec(const QString& sql, const SqlArgs& args = {}, const QStringList& writes = {})
    {
        await(db().run([sql, args, writes](DbContext& c) { c.execute(sql, args, writes); }));
    }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        // Table and condition are pasted in as SQL text. The default condition also counts rows
        // marked as deleted.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        for (const SqlRow& r : select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            names << r.value(QStringLiteral("name")).toText();
        return names;
    }

    // Starts recording the worker's table notices.
    void recordNotices()
    {
        // The connection belongs to the current database's worker, so it has to be made again
        // after openDb replaces the object.
        QObject::connect(db().worker(), &DbWorker::tablesUpdated,
            [this](const QSet<QString>& t) { notices.push_back(t); });
    }
    // Waits until every notice of the work submitted so far has arrived (notices come in order),
    // then returns them and forgets them.
    std::vector<QSet<QString>> settleNotices()
    {
        // The marker is no table: it travels as the declared write of a harmless SELECT, behind
        // the notices of earlier work.
        const QString marker = QStringLiteral("marker");
        exec(QStringLiteral("SELECT 1"), {}, { marker });
        EXPECT_TRUE(
            tavlo::test::spinUntil([&] { return !notices.empty() && notices.back().contains(marker); }));
        // Leaves out the marker's own notice: {A}, {B}, {marker} gives {A}, {B}. With nothing
        // received, nothing is subtracted, since stepping back from the end of an empty vector is
        // invalid.
        std::vector<QSet<QString>> got(notices.begin(), notices.end() - (notices.empty() ? 0 : 1));
        notices.clear();
        return got;
    }

    qint64 addItem(const QString& guid, double fBalance = 0.0, int isDelete = 0)
    {
        return await(db().run([=](DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, ANa, FBalance, IsDelete) VALUES (?, ?, ?, ?)"),
                { guid, QStringLiteral("صنف ") + guid, fBalance, isDelete }, { QStringLiteral("tblMats") });
        }));
    }
    void addMove(qint64 mid, std::optional<qint64> wid, int itype, double quant, int mode, int isDelete = 0)
    {
        await(db().run([=](DbContext& c) {
            // Moves share the document GUID 'doc' and differ by a fresh LnGuid. The store comes
            // last, as in the column list, and may be absent.
            c.execute(
                QStringLiteral(
                    "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, IsDelete, WID) "
                    "VALUES (?, 'doc', ?, ?, ?, ?, ?, ?)"),
                { newGuid(), itype, mid, quant, mode, isDelete, wid }, { QStringLiteral("tblMatMoves") });
        }));
    }
    qint64 addStore(const QString& name, int isTransit = 0)
    {
        StocksCompanion s;
        s.aNa = name;
        s.isTransit = isTransit;
        return await(db().stock().saveStore(s));
    }

    // Declared before the database, so the directory is destroyed after it.
    QTemporaryDir _dir;
    std::vector<QSet<QString>> notices;
    std::unique_ptr<AppDatabase> _db;
};

} // namespace tavlo::db::test
