/*
 * Tests watch, which runs a query as a worker job, delivers its answer to a callback and runs it
 * again when a commit announces a table it reads. Writes therefore have to name their table. The
 * tests spin the event loop to let answers arrive, and use a fixed wait where nothing should
 * arrive. They also cover bursts of writes, a destroyed receiver and a failing query.
 */
#include "support/test_support.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/query_stream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

using namespace tavlo;
using namespace tavlo::db;
using tavlo::test::await;
using tavlo::test::spinFor;
using tavlo::test::spinUntil;

namespace {

class QueryStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        worker = std::make_unique<DbWorker>(dir.filePath(QStringLiteral("s.sqlite")));
        await(worker->run([](DbContext& c) {
            c.executeScript(QStringLiteral("CREATE TABLE a (v INTEGER); CREATE TABLE b (v INTEGER);"));
        }));
    }

    // The table is passed to execute as written; that name, not the SQL, is what this write
    // announces to the streams.
    void write(const QString& table, int v)
    {
        await(worker->run([=](DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (v) VALUES (?)"), { v }, { table });
        }));
    }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the file is closed before its directory is
    // removed.
    std::unique_ptr<DbWorker> worker;
    // Atomic because the query raises it inside a worker job while the test reads it.
    std::atomic<int> runs = 0;
};

TEST_F(QueryStreamTest, RerunsOnWritesToTablesItReadsOnly)
{
    QObject receiver;
    std::vector<qint64> answers;
    auto stream = watch<qint64>(
        worker.get(), { QStringLiteral("a") }, &receiver,
        [this](DbContext& c) {
            ++runs;
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM a")).toInt();
        },
        [&](const qint64& n) { answers.push_back(n); });

    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], 0);

    write(QStringLiteral("b"), 1);
    // The run count is checked after this wait as well as the answers, so a needless run whose
    // equal answer was dropped would still fail.
    spinFor(100);
    EXPECT_EQ(answers.size(), 1u) << "a write to another table must not re-run the query";
    EXPECT_EQ(runs, 1);

    write(QStringLiteral("a"), 1);
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], 1);
}

TEST_F(QueryStreamTest, DeliversOnlyTheLatestAnswerWhenWritesOutrunIt)
{
    QObject receiver;
    std::vector<qint64> answers;
    auto stream = watch<qint64>(
        worker.get(), { QStringLiteral("a") }, &receiver,
        [this](DbContext& c) {
            ++runs;
            // A run takes at least 30 ms and the writes come about 5 ms apart, so several notices
            // fall within one run.
            QThread::msleep(30);
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM a")).toInt();
        },
        [&](const qint64& n) { answers.push_back(n); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));

    // Ten writes while the stream is busy: their notices arrive while a run is under way.
    for (int i = 0; i < 10; ++i) {
        worker->run([i](DbContext& c) {
            c.execute(QStringLiteral("INSERT INTO a (v) VALUES (?)"), { i }, { QStringLiteral("a") });
        });
        spinFor(5);
    }
    ASSERT_TRUE(spinUntil([&] { return !answers.empty() && answers.back() == 10; }));
    spinFor(200);
    EXPECT_EQ(answers.back(), 10);
    // The first answer plus one for each of the ten writes would make 11, so fewer shows that some
    // were merged.
    EXPECT_LT(answers.size(), 11u) << "stale answers were delivered";
    for (size_t i = 1; i < answers.size(); ++i)
        EXPECT_LT(answers[i - 1], answers[i]) << "an older answer came after a newer one";
}

TEST_F(QueryStreamTest, StopsWhenReceiverGoesAndReportsErrors)
{
    auto receiver = std::make_unique<QObject>();
    int answers = 0;
    std::exception_ptr failure;
    auto stream = watch<qint64>(
        worker.get(), { QStringLiteral("a") }, receiver.get(),
        [](DbContext& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM a")).toInt(); },
        [&](const qint64&) { ++answers; });
    ASSERT_TRUE(spinUntil([&] { return answers == 1; }));
    // The stream handle is still held here, so it is the receiver's end alone that must stop the
    // answers.
    receiver.reset();
    write(QStringLiteral("a"), 1);
    spinFor(100);
    EXPECT_EQ(answers, 1);

    QObject other;
    // The column doesn't exist, so the very first run fails and the error goes to the last
    // callback.
    auto failing = watch<qint64>(
        worker.get(), { QStringLiteral("a") }, &other,
        [](DbContext& c) { return c.scalar(QStringLiteral("SELECT nope FROM a")).toInt(); },
        [&](const qint64&) { ++answers; }, [&](std::exception_ptr e) { failure = e; });
    ASSERT_TRUE(spinUntil([&] { return bool(failure); }));
    EXPECT_THROW(std::rethrow_exception(failure), SqliteError);
}

} // namespace
