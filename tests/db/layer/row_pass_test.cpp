/*
 * Runs one SELECT tail through RowPass and through a plain cursor on a small SQLite table and
 * compares the cells. byPass and byCursor both turn rows into text with readRow, so whole results
 * compare with one ==. Two further tests leave a pass by an exception or a rollback, then count
 * rows with byPass to show that the same connection still works. Database work goes through the
 * worker, and await brings its result or its exception back to the test.
 */
#include "support/test_support.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/row_pass.h"
#include "tavlo/db/sql_cursor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace tavlo::db::test {
namespace {

using tavlo::test::await;

// Carries a number out of the visit, so the catch can tell which row threw and that the exception
// kept its own type.
struct PassStopped : std::runtime_error {
    explicit PassStopped(qint64 at)
        : std::runtime_error("stopped")
        , at(at)
    {
    }
    qint64 at;
};

// One row as read by either reader: kind and value of each of three cells, as text.
using ReadRow = std::vector<QString>;

// Takes any reader with these accessors, as RowPass::Cells and SqlCursor have. The integer, real,
// text and value forms are read whatever the kind, so a conversion that differs between the
// readers shows too, as with the text 12.5 read as an integer.
template <typename Reader> ReadRow readRow(const Reader& r)
{
    ReadRow out;
    for (int i = 0; i < 3; ++i) {
        const QString kind = r.isNull(i) ? QStringLiteral("null")
            : r.isInteger(i)             ? QStringLiteral("int")
            : r.isText(i)                ? QStringLiteral("text")
                                         : QStringLiteral("other");
        const std::string_view text = r.utf8(i);
        // 17 significant digits keep two different doubles from printing alike; fewer could hide a
        // small difference in 0.1.
        out.push_back(kind + QLatin1Char(':') + QString::number(r.integer(i)) + QLatin1Char(':')
            + QString::number(r.real(i), 'g', 17) + QLatin1Char(':')
            + QString::fromUtf8(text.data(), qsizetype(text.size())) + QLatin1Char(':')
            + r.value(i).toText());
    }
    return out;
}

class RowPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _worker = std::make_unique<DbWorker>(_dir.filePath(QStringLiteral("t.sqlite")), DbMigration {});
        await(_worker->run([](DbContext& c) {
            // a, b and c have no declared type, so SQLite keeps what is bound unconverted: the
            // text 12.5 stays text. id is the row id, so a plain scan steps 1, 2, 5, 9.
            c.executeScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a, b, c);"));
            // Every kind of cell, in an order that is not the key order.
            const SqlArgs rows[] = {
                { 5, 1, 2.5, QStringLiteral("x") },
                { 2, SqlValue(), QStringLiteral("12.5"), 7 },
                { 9, QStringLiteral("مادة"), -3, 0.1 },
                { 1, 4000000000LL, SqlValue(), QStringLiteral("") },
            };
            for (const SqlArgs& r : rows)
                c.execute(QStringLiteral("INSERT INTO t (id, a, b, c) VALUES (?, ?, ?, ?)"), r);
        }));
    }

    // tail follows the table name directly, so it has to be empty or begin with a space.
    std::vector<ReadRow> byPass(const QString& tail, const SqlArgs& args = {})
    {
        return await(_worker->run([=](DbContext& c) {
            std::vector<ReadRow> out;
            RowPass::run(c, QStringLiteral("SELECT tavlo_pass(a, b, c) FROM t") + tail, args,
                [&](const RowPass::Cells& r) { out.push_back(readRow(r)); });
            return out;
        }));
    }

    std::vector<ReadRow> byCursor(const QString& tail, const SqlArgs& args = {})
    {
        return await(_worker->run([=](DbContext& c) {
            std::vector<ReadRow> out;
            c.each(QStringLiteral("SELECT a, b, c FROM t") + tail, args,
                [&](const SqlCursor& r) { out.push_back(readRow(r)); });
            return out;
        }));
    }

    // Declared before the worker and so destroyed after it: the directory outlives the worker that
    // has a database file in it.
    QTemporaryDir _dir;
    std::unique_ptr<DbWorker> _worker;
};

// The sums of the reports rest on the pass visiting the rows as the plain statement steps them.
TEST_F(RowPassTest, CellsAndRowOrderAreThoseOfThePlainStatement)
{
    const struct {
        QString tail;
        SqlArgs args;
        size_t rows;
    } cases[] = {
        { QString(), {}, 4 },
        { QStringLiteral(" WHERE id > ?"), { 1 }, 3 },
        { QStringLiteral(" WHERE id BETWEEN ?1 AND ?2"), { 2, 5 }, 2 },
        { QStringLiteral(" WHERE id > 100"), {}, 0 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tail.toStdString());
        const std::vector<ReadRow> expected = byCursor(k.tail, k.args);
        // Without the count, two readers that both returned nothing would compare equal.
        ASSERT_EQ(expected.size(), k.rows);
        EXPECT_EQ(byPass(k.tail, k.args), expected);
    }
}

TEST_F(RowPassTest, AFailureInTheVisitComesOutWithItsTypeAndThePassCanRunAgain)
{
    const qint64 seen = await(_worker->run([](DbContext& c) {
        qint64 visited = 0;
        try {
            // The scan goes by id, so the second visit is the row with id 2, and the visit count
            // and the exception's number are both 2.
            RowPass::run(c, QStringLiteral("SELECT tavlo_pass(id) FROM t"), {}, [&](const RowPass::Cells& r) {
                ++visited;
                if (visited == 2)
                    throw PassStopped(r.integer(0));
            });
            ADD_FAILURE() << "the failure did not come out";
        } catch (const PassStopped& e) {
            EXPECT_EQ(e.at, 2);
        }
        return visited;
    }));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(byPass(QString()).size(), 4u);
    // The connection is not left inside a statement: a write still goes through.
    await(_worker->run([](DbContext& c) { c.execute(QStringLiteral("DELETE FROM t WHERE id = 9")); }));
    EXPECT_EQ(byPass(QString()).size(), 3u);
}

TEST_F(RowPassTest, APassAfterARollbackAndOutsideAPass)
{
    // A rollback forgets what the connection keeps; the pass registers itself again.
    EXPECT_THROW(await(_worker->run([](DbContext& c) {
        c.transaction([&] {
            RowPass::run(c, QStringLiteral("SELECT tavlo_pass(id) FROM t"), {}, [](const RowPass::Cells&) {});
            c.execute(QStringLiteral("INSERT INTO t (id) VALUES (50)"));
            throw PassStopped(0);
        });
    })),
        PassStopped);
    // Row 50 went with the rollback; had it stayed, the pass would count 5.
    EXPECT_EQ(byPass(QString()).size(), 4u);
    // The function named in a statement of its own is an error, not a crash.
    EXPECT_THROW(
        await(_worker->run([](DbContext& c) { c.select(QStringLiteral("SELECT tavlo_pass(id) FROM t")); })),
        SqliteError);
    EXPECT_EQ(byPass(QString()).size(), 4u);
}

} // namespace
} // namespace tavlo::db::test
