/*
 * Runs DbWorker against real SQLite files in a temporary directory. A job given to run or
 * transaction receives a DbContext, and its result or exception comes back through a future that
 * await unwraps. Jobs are queued in order, so a count submitted after a write sees its effect. The
 * tests cover that order, nested transactions, table notices, error types, text checks and
 * closing.
 */
#include "support/test_support.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/sql_cursor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace tavlo;
using namespace tavlo::db;
using tavlo::test::await;

namespace {

// An exception type that the database layer knows nothing about. Catching it by type, and reading
// its code, shows that a job's error arrives without being wrapped or replaced.
struct CustomError : std::runtime_error {
    explicit CustomError(int c)
        : std::runtime_error("custom")
        , code(c)
    {
    }
    int code;
};

// Gives each test its own directory, and so its own database file, with two small tables to write
// to.
class DbWorkerTest : public ::testing::Test {
protected:
    QString file(const QString& name = QStringLiteral("t.sqlite")) const { return _dir.filePath(name); }

    // Awaiting the script means that the tables exist when this returns and that a failed open
    // shows up here. IF NOT EXISTS lets the same file be opened more than once.
    std::unique_ptr<DbWorker> open(DbMigration migration = {})
    {
        auto worker = std::make_unique<DbWorker>(file(), std::move(migration));
        await(worker->run([](DbContext& c) {
            c.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS a (id INTEGER PRIMARY KEY, v TEXT);"
                                           "CREATE TABLE IF NOT EXISTS b (id INTEGER PRIMARY KEY, v TEXT);"));
        }));
        return worker;
    }

    // A table name can't be bound as a parameter, so it is joined into the SQL; pass plain names
    // from the tests. The count is a job of its own and waits for the jobs queued before it.
    static qint64 count(DbWorker& w, const QString& table)
    {
        return await(w.run([table](DbContext& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
        }));
    }

    // A worker held in a test body is destroyed before the fixture's members, so the file is
    // closed before its directory is removed.
    QTemporaryDir _dir;
};

TEST_F(DbWorkerTest, JobsFromSeveralThreadsRunInSubmissionOrderPerThread)
{
    auto w = open();
    constexpr int threads = 4, perThread = 50;
    // Each thread appends to its own list, so the lists need no lock.
    std::vector<QFuture<void>> futures[threads];
    std::vector<std::thread> submitters;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        submitters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                futures[t].push_back(w->run([t, i](DbContext& c) {
                    c.execute(QStringLiteral("INSERT INTO a (v) VALUES (?)"),
                        { QStringLiteral("%1:%2").arg(t).arg(i) });
                }));
            }
        });
    }
    // The threads must be finished before their lists are read below.
    for (auto& s : submitters)
        s.join();
    for (auto& list : futures)
        for (auto& f : list)
            await(f);

    const SqlRows rows
        = await(w->run([](DbContext& c) { return c.select(QStringLiteral("SELECT v FROM a ORDER BY id")); }));
    ASSERT_EQ(int(rows.size()), threads * perThread);
    // Ids rise in the order of insertion, and next[t] is the number expected next from thread t.
    // After "2:0" the next row of thread 2 must be "2:1", however many rows of other threads lie
    // between. No order between threads is expected.
    int next[threads] = {};
    for (const SqlRow& r : rows) {
        const QStringList parts = r.value(QStringLiteral("v")).toText().split(QLatin1Char(':'));
        const int t = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[t]++) << "thread " << t << " ran out of order";
    }
}

TEST_F(DbWorkerTest, ResultRowsKeepColumnOrderAndValueKinds)
{
    auto w = open();
    const SqlRow row = await(w->run([](DbContext& c) {
        // The names are not in alphabetical order, so a row that sorted its columns would fail. 1
        // << 40 doesn't fit in 32 bits, so a shortened integer would show as well.
        return *c.selectFirst(QStringLiteral("SELECT ? AS z, ? AS a, ? AS m, ? AS n"),
            { qint64(1) << 40, 2.5, QStringLiteral("نص"), SqlValue() });
    }));
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row.nameAt(0), QStringLiteral("z"));
    EXPECT_EQ(row.nameAt(3), QStringLiteral("n"));
    EXPECT_TRUE(row.at(0).isInteger());
    EXPECT_EQ(row.at(0).toInt(), qint64(1) << 40);
    EXPECT_TRUE(row.at(1).isReal());
    EXPECT_EQ(row.at(2).toText(), QStringLiteral("نص"));
    EXPECT_TRUE(row.at(3).isNull());
    // Lookups are exact: SQLite's own case folding does not apply here.
    EXPECT_FALSE(row.contains(QStringLiteral("Z")));
}

TEST_F(DbWorkerTest, EachStepsEveryRowAndLeavesTheStatementReusable)
{
    auto w = open();
    await(w->run([](DbContext& c) {
        // The first three rows get ids 1 to 3, so the walk from id 2 meets the NULL, the Arabic
        // digits and row 10.
        c.executeScript(QStringLiteral("INSERT INTO a (v) VALUES ('x'), (NULL), ('١٢');"
                                       "INSERT INTO a (id, v) VALUES (10, '2.5abc');"));
    }));
    const QString sql = QStringLiteral("SELECT id, v FROM a WHERE id >= ? ORDER BY id");
    struct Seen {
        qint64 id;
        bool null;
        bool text;
        std::string utf8;
        double real;
    };
    const auto seen = await(w->run([sql](DbContext& c) {
        std::vector<Seen> out;
        // The text is copied into a std::string inside the callback, because SQLite keeps a
        // column's bytes valid only until the statement moves on.
        c.each(sql, { 2 }, [&](const SqlCursor& r) {
            out.push_back({ r.integer(0), r.isNull(1), r.isText(1), std::string(r.utf8(1)), r.real(1) });
        });
        return out;
    }));
    ASSERT_EQ(seen.size(), 3u);
    // A NULL cell reads as empty text, so isNull is what tells it from a cell that really holds an
    // empty string.
    EXPECT_TRUE(seen[0].null);
    EXPECT_EQ(seen[0].utf8, "");
    EXPECT_EQ(seen[1].utf8, "١٢");
    EXPECT_TRUE(seen[2].text);
    EXPECT_EQ(seen[2].id, 10);
    EXPECT_EQ(seen[2].real, 2.5); // SQLite's own conversion of a text cell

    // A callback that throws ends the walk; the error arrives as it was and the kept statement
    // starts again from the first row next time.
    EXPECT_THROW(await(w->run([sql](DbContext& c) {
        c.each(sql, { 1 }, [](const SqlCursor&) { throw CustomError(1); });
    })),
        CustomError);
    // This uses the same SQL text as the walk that threw, so that it meets the same kept
    // statement. Had the statement not been reset, the first id seen would be 2 instead of 1.
    const qint64 first = await(w->run([sql](DbContext& c) {
        qint64 id = -1;
        c.each(sql, { 1 }, [&](const SqlCursor& r) {
            if (id < 0)
                id = r.integer(0);
        });
        return id;
    }));
    EXPECT_EQ(first, 1);

    // A step that fails is a SQLite error carrying the statement.
    try {
        // The argument is the smallest 64-bit integer, whose absolute value doesn't fit in 64
        // bits. SQLite reports that overflow while stepping, not while preparing, so this reaches
        // the error path of the walk itself.
        await(w->run([](DbContext& c) {
            c.each(QStringLiteral("SELECT abs(-9223372036854775807 - 1)"), {}, [](const SqlCursor&) {});
        }));
        ADD_FAILURE() << "no error";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.extendedCode(), 1);
    }
}

TEST_F(DbWorkerTest, FailedNestedTransactionRollsBackEverything)
{
    auto w = open();
    // The inner failure escapes: everything goes, and the caller sees the inner error's type.
    auto escaped = w->transaction([](DbContext& c) {
        // This row was written before the inner step began, and it must still go when the inner
        // step fails.
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('outer')"), {}, { QStringLiteral("a") });
        c.transaction([&] {
            c.execute(QStringLiteral("INSERT INTO b (v) VALUES ('inner')"), {}, { QStringLiteral("b") });
            throw CustomError(7);
        });
    });
    EXPECT_THROW(await(escaped), CustomError);

    // The inner failure is caught by the outer step: still nothing may be kept.
    auto swallowed = w->transaction([](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('outer')"), {}, { QStringLiteral("a") });
        try {
            c.transaction([&] {
                c.execute(QStringLiteral("INSERT INTO b (v) VALUES ('inner')"));
                throw CustomError(8);
            });
        } catch (const CustomError&) {
        }
        // This write comes after the caught failure and must not survive either. Catching the
        // inner error doesn't rescue the outer transaction, which fails with an error type of its
        // own.
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('after')"));
    });
    EXPECT_THROW(await(swallowed), TransactionAbortedError);
    // The counts cover both transactions above, so a row left by either one would show.
    EXPECT_EQ(count(*w, QStringLiteral("a")), 0);
    EXPECT_EQ(count(*w, QStringLiteral("b")), 0);

    // The connection is usable again and a good transaction commits.
    await(w->transaction([](DbContext& c) {
        // The end of an inner transaction must leave the outer one open, since the commit belongs
        // to the outermost.
        c.transaction([&] { c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('x')")); });
        EXPECT_TRUE(c.inTransaction());
    }));
    EXPECT_EQ(count(*w, QStringLiteral("a")), 1);
}

TEST_F(DbWorkerTest, NoticesFollowCommitsOnlyWithTheUnionOfWrittenTables)
{
    auto w = open();
    std::vector<QSet<QString>> notices;
    QObject::connect(
        w.get(), &DbWorker::tablesUpdated, [&](const QSet<QString>& t) { notices.push_back(t); });

    // The last argument of execute names the tables to announce. Three writes to two tables must
    // give one notice with each table once.
    await(w->transaction([](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('1')"), {}, { QStringLiteral("a") });
        c.execute(QStringLiteral("INSERT INTO b (v) VALUES ('1')"), {}, { QStringLiteral("b") });
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('2')"), {}, { QStringLiteral("a") });
    }));
    tavlo::test::spinUntil([&] { return !notices.empty(); });
    // The wait goes on after the first notice so that a second one, such as one per statement,
    // would be caught.
    tavlo::test::spinFor(50);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (QSet<QString> { QStringLiteral("a"), QStringLiteral("b") }));

    notices.clear();
    EXPECT_THROW(await(w->transaction([](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('3')"), {}, { QStringLiteral("a") });
        throw CustomError(1);
    })),
        CustomError);
    // That nothing arrives can be shown only by waiting a while.
    tavlo::test::spinFor(100);
    EXPECT_TRUE(notices.empty()) << "a rolled-back write must not be announced";

    // A write in a plain run, outside transaction, is announced too.
    await(w->run(
        [](DbContext& c) { c.execute(QStringLiteral("DELETE FROM b"), {}, { QStringLiteral("b") }); }));
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0], QSet<QString> { QStringLiteral("b") });
}

TEST_F(DbWorkerTest, ErrorsKeepTheirTypeAndSqliteExtendedCode)
{
    auto w = open();
    try {
        // The return type is spelled out because a lambda that just throws would be taken as
        // returning void. This way the error travels through a future that carries a value.
        await(w->run([](DbContext&) -> int { throw CustomError(42); }));
        FAIL() << "no error";
    } catch (const CustomError& e) {
        EXPECT_EQ(e.code, 42);
    }

    // Table p stays empty, so any pid put into ch lacks its parent row.
    await(w->run([](DbContext& c) {
        c.executeScript(QStringLiteral("CREATE TABLE u (k TEXT UNIQUE NOT NULL);"
                                       "CREATE TABLE p (id INTEGER PRIMARY KEY);"
                                       "CREATE TABLE ch (pid INTEGER REFERENCES p (id));"
                                       "INSERT INTO u VALUES ('x');"));
    }));
    // An extended code holds the primary code in its low byte. The three constraint errors share
    // 19: 2067 is 8 * 256 + 19, 1299 is 5 * 256 + 19 and 787 is 3 * 256 + 19. Comparing primary
    // codes would not tell them apart.
    struct Case {
        const char* sql;
        int extendedCode;
    };
    const Case cases[] = {
        { "INSERT INTO u VALUES ('x')", 2067 }, // SQLITE_CONSTRAINT_UNIQUE
        { "INSERT INTO u VALUES (NULL)", 1299 }, // SQLITE_CONSTRAINT_NOTNULL
        { "INSERT INTO ch VALUES (5)", 787 }, // SQLITE_CONSTRAINT_FOREIGNKEY: foreign keys are on
        { "SELECT * FROM missing", 1 }, // SQLITE_ERROR
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        try {
            await(w->run([sql](DbContext& ctx) { ctx.execute(sql); }));
            ADD_FAILURE() << c.sql << " succeeded";
        } catch (const SqliteError& e) {
            EXPECT_EQ(e.extendedCode(), c.extendedCode) << c.sql;
            EXPECT_EQ(e.sql(), sql);
        }
    }
}

TEST_F(DbWorkerTest, WrongNumberOfBoundValuesIsAnError)
{
    auto w = open();
    // SQLite itself treats an unbound parameter as NULL and would insert the row. The mismatch has
    // to be refused before the statement runs, so the table must stay empty.
    EXPECT_THROW(
        await(w->run([](DbContext& c) { c.execute(QStringLiteral("INSERT INTO a (v) VALUES (?)")); })),
        SqliteError);
    EXPECT_EQ(count(*w, QStringLiteral("a")), 0);
}

TEST_F(DbWorkerTest, TextsAreStoredWholeAndABrokenOneIsRefused)
{
    auto w = open();
    struct Case {
        const char* what;
        QString text;
        bool stored;
    };
    // A QString can hold half of a surrogate pair, which has no valid UTF-8 form. 0xD83C followed
    // by 0xDF75 is the emoji of the second case; either half alone, or both swapped, must be
    // refused instead of being stored with a replacement character.
    const Case cases[] = {
        { "Arabic", QStringLiteral("شاي أخضر"), true },
        { "an emoji and a character beyond the first plane",
            QString::fromUtf8("\xF0\x9F\x8D\xB5 \xF0\xA0\x80\x80"), true },
        { "a lone high surrogate", QStringLiteral("a") + QChar(0xD83C) + QStringLiteral("b"), false },
        { "a lone low surrogate", QStringLiteral("a") + QChar(0xDF75), false },
        { "a pair in the wrong order", QString(QChar(0xDF75)) + QChar(0xD83C), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = count(*w, QStringLiteral("a"));
        // The text is copied in the capture because the parameter c hides the case of the same
        // name inside the body. Writing and reading back in one job gives the stored form of this
        // very text.
        auto insert = [text = c.text](DbContext& c) {
            c.execute(QStringLiteral("INSERT INTO a (v) VALUES (?)"), { text });
            return c.scalar(QStringLiteral("SELECT v FROM a ORDER BY id DESC LIMIT 1")).toText();
        };
        if (c.stored) {
            EXPECT_EQ(await(w->run(insert)), c.text);
        } else {
            EXPECT_THROW(await(w->run(insert)), BrokenTextError);
            EXPECT_EQ(count(*w, QStringLiteral("a")), before);
        }
    }
    // The statement that refused a text is usable again.
    EXPECT_EQ(await(w->run([](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES (?)"), { QStringLiteral("after") });
        return c.scalar(QStringLiteral("SELECT v FROM a ORDER BY id DESC LIMIT 1")).toText();
    })),
        QStringLiteral("after"));
}

TEST_F(DbWorkerTest, CloseWaitsForQueuedJobsAndLaterCallsFail)
{
    auto w = open();
    std::atomic<bool> slowDone = false;
    auto slow = w->run([&](DbContext& c) {
        // The pause keeps this job unfinished when close is called, so close has something to wait
        // for.
        QThread::msleep(100);
        c.execute(QStringLiteral("INSERT INTO a (v) VALUES ('late')"));
        slowDone = true;
    });
    auto closed = w->close();
    await(closed);
    EXPECT_TRUE(slowDone);
    EXPECT_TRUE(slow.isFinished());
    EXPECT_TRUE(w->isClosed());

    // A call after closing must fail with its own error type instead of waiting for an answer that
    // can't come.
    EXPECT_THROW(await(w->run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); })),
        DatabaseClosedError);
    await(w->close()); // closing twice is harmless

    // The write of the queued job reached the file.
    DbWorker again(file());
    // A second worker opens the same file, so the count comes from what was written to disk and
    // not from the closed connection.
    EXPECT_EQ(count(again, QStringLiteral("a")), 1);
}

TEST_F(DbWorkerTest, OpenFailureIsTheFirstJobsFailure)
{
    // SQLite creates a missing file but not missing directories, so this open fails. The worker is
    // built outside EXPECT_THROW, so the constructor itself must not throw; the error belongs to
    // the first job.
    DbWorker w(_dir.filePath(QStringLiteral("no/such/dir/x.sqlite")));
    EXPECT_THROW(
        await(w.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); })), SqliteError);
}

} // namespace
