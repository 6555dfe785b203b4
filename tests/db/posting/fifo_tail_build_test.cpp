// The FIFO tails a file lacks, built while the worker is idle: the same, row for row, as those the
// posts keep, whatever happens between the turns, and sound after a kill in the middle.
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stop_point.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

namespace tavlo::db::test {
namespace {

// Set for the child of the kill test: the file it builds in, the moment it dies and at which reach.
constexpr char kChildBuildFile[] = "TAVLO_TAIL_BUILD_FILE";
constexpr char kChildMoment[] = "TAVLO_TAIL_BUILD_AT";

// One turn a group of items: every job is taken for one waiting.
bool oneTurn(AppDatabase& database)
{
    return await(
        database.run([](DbContext& c) { return posting::buildFifoTailsStep(c, [] { return true; }); }));
}

class FifoTailBuild : public PostingTest {
protected:
    // Items with openings, purchases, returns of both kinds and sales, posted as a shop does (each
    // post keeps its items' tails); a service item and an item without moves among them.
    void makeShop()
    {
        std::vector<qint64> goods;
        for (int i = 0; i < 9; ++i)
            goods.push_back(item(2 + i * 0.5, i % 3 == 0 ? 3 + i : 0, i % 2 == 0 ? 4 + i : 0));
        service = item(1, 1, 0, 11);
        idle = item(3, 3, 5);
        goods.insert(goods.begin() + 4, service);
        const auto lineOf = [&](size_t i, double q, double p) { return line(goods[i % goods.size()], q, p); };
        std::vector<QString> buys;
        std::vector<QString> sales;
        for (int day = 1; day <= 6; ++day) {
            buys.push_back(save(head(DocCode::Purchase, at(2, day)),
                { lineOf(size_t(day), 6, 3 + day), lineOf(size_t(day) + 3, 5, 2.5 + day), lineOf(0, 2, 4) })
                               .guid);
            sales.push_back(save(head(DocCode::Sale, at(2, day, 15)),
                { lineOf(size_t(day), 4, 9), lineOf(size_t(day) + 3, 7, 8), lineOf(size_t(day) + 5, 1, 7),
                    lineOf(0, 1, 9) })
                                .guid);
        }
        InvoiceHead back = head(DocCode::SaleReturn, at(2, 7));
        back.retGuid = sales[2];
        save(back, { lineOf(6, 1, 8) });
        InvoiceHead out = head(DocCode::PurchaseReturn, at(2, 7, 14));
        out.retGuid = buys[3];
        save(out, { lineOf(7, 2, 6) });
        // Two moves in the last second of an item.
        save(head(DocCode::Sale, at(2, 8)), { lineOf(1, 1, 9), lineOf(1, 2, 9) });
        documents = sales;
    }

    // The kept tails, row by row, in MID order.
    std::vector<QString> tails()
    {
        std::vector<QString> rows;
        for (const SqlRow& r : select(QStringLiteral("SELECT MID || '/' || LastDate || '/' || TailOk || '/' "
                                                     "|| Layers FROM TavloFifoTail ORDER BY MID")))
            rows.push_back(r.at(0).toText());
        return rows;
    }
    std::vector<QString> costs()
    {
        std::vector<QString> rows;
        for (const SqlRow& r :
            select(QStringLiteral("SELECT VID || '/' || quote(Price1) FROM tblMatMoves ORDER BY VID")))
            rows.push_back(r.at(0).toText());
        return rows;
    }
    int dryRecost()
    {
        FifoRecostOptions dry;
        dry.dryRun = true;
        return await(db().posting().fifoRecost(dry));
    }
    // The database again on the same file, its own build held.
    void reopenHeld()
    {
        openDb();
        db().worker()->holdIdleSteps(true);
    }

    qint64 service = 0;
    qint64 idle = 0;
    std::vector<QString> documents;
};

TEST_F(FifoTailBuild, TailsBuiltInTurnsEqualThoseThePostsKept)
{
    makeShop();
    const std::vector<QString> kept = tails();
    const std::vector<QString> before = costs();
    ASSERT_EQ(kept.size(), 9u) << "a tail for each item with costed moves, none for the service";
    exec(QStringLiteral("DELETE FROM TavloFifoTail"));
    reopenHeld();

    int turns = 0;
    while (oneTurn(db()))
        ++turns;
    EXPECT_GE(turns, 2) << "a turn walks a few items only";
    EXPECT_EQ(tails(), kept);
    EXPECT_EQ(costs(), before) << "the build changes no cost";
    EXPECT_FALSE(oneTurn(db())) << "nothing is left to build";
    EXPECT_EQ(dryRecost(), 0);
}

// A sale, an edit, a delete and a close between the turns: what the build keeps is what a full
// re-cost keeps, and the sales after it cost what a walk of the whole history gives.
TEST_F(FifoTailBuild, PostsAndACloseBetweenTheTurnsLeaveEveryTailRight)
{
    makeShop();
    exec(QStringLiteral("DELETE FROM TavloFifoTail"));
    reopenHeld();
    const std::vector<qint64> mids = [&] {
        std::vector<qint64> ids;
        for (const SqlRow& r : select(QStringLiteral("SELECT MID FROM tblMats ORDER BY MID")))
            ids.push_back(r.at(0).toInt());
        return ids;
    }();
    const auto between = std::vector<std::function<void()>> {
        // A sale of an item the build has passed and of one it has not reached.
        [&] {
            save(head(DocCode::Sale, at(3, 1)), { line(mids[0], 1, 9), line(mids[8], 2, 9) });
        },
        [&] {
            InvoiceHead h = *await(db().posting().invoiceByGuid(documents[1]));
            save(h, { line(mids[1], 3, 9), line(mids[6], 1, 9) });
        },
        [&] { await(db().posting().deleteInvoice(documents[4])); },
        [&] { reopenHeld(); },
    };
    size_t next = 0;
    while (oneTurn(db())) {
        if (next < between.size())
            between[next++]();
    }
    while (next < between.size())
        between[next++]();
    while (oneTurn(db())) { }
    // Each item with costed moves has its tail, and it is the one a full re-cost keeps.
    const std::vector<QString> built = tails();
    EXPECT_EQ(built.size(), 9u);
    EXPECT_EQ(dryRecost(), 0);
    EXPECT_EQ(await(db().posting().fifoRecost()), 0);
    EXPECT_EQ(tails(), built);

    // Sales costed from the built tails match the re-cost of their histories.
    save(head(DocCode::Sale, at(3, 2)), { line(mids[2], 3, 9), line(mids[3], 30, 9), line(mids[9], 1, 9) });
    EXPECT_EQ(dryRecost(), 0);
}

// A move of the item's last second whose stored cost a walk would change: the tail says so, as the
// tail a post's re-cost from a later date keeps, and a sale in that second is re-costed.
TEST_F(FifoTailBuild, AStaleCostInTheLastSecondIsKeptAsAPostWouldKeepIt)
{
    const qint64 x = item(4, 0, 5);
    save(head(DocCode::Purchase, at(4, 1)), { line(x, 10, 3) });
    save(head(DocCode::Sale, at(4, 2)), { line(x, 2, 9), line(x, 3, 9) });
    exec(QStringLiteral("UPDATE tblMatMoves SET Price1 = 77 WHERE MID = ? AND IType = 22 AND Quant = 3"),
        { x });
    ASSERT_TRUE(tails().empty());
    while (oneTurn(db())) { }
    const std::vector<QString> built = tails();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_TRUE(built[0].contains(QStringLiteral("/0/"))) << built[0].toStdString();

    exec(QStringLiteral("DELETE FROM TavloFifoTail"));
    await(db().run([x](DbContext& c) { posting::recostChunk(c, { x }, at(4, 2).addSecs(1), false); }));
    EXPECT_EQ(tails(), built);

    save(head(DocCode::Sale, at(4, 2)), { line(x, 1, 9) });
    EXPECT_EQ(dryRecost(), 0);
}

// Left alone, the worker builds the missing tails itself once it has nothing else to do.
TEST_F(FifoTailBuild, TheWorkerBuildsTheMissingTailsWhileIdle)
{
    makeShop();
    const std::vector<QString> kept = tails();
    exec(QStringLiteral("DELETE FROM TavloFifoTail"));
    openDb();
    // A sale asked at once is answered among the turns.
    save(head(DocCode::Sale, at(3, 1)), { line(idle, 1, 9) });
    await(db().worker()->idleStepsDone());
    std::vector<QString> withSale = tails();
    EXPECT_EQ(withSale.size(), kept.size() + 1);
    EXPECT_EQ(dryRecost(), 0);
    // Those of the other items are the ones the posts kept.
    exec(QStringLiteral("DELETE FROM TavloFifoTail WHERE MID = ?"), { idle });
    EXPECT_EQ(tails(), kept);

    // A file read only gets no build; waiting for it does not hang.
    closeDb();
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    openDb();
    EXPECT_EQ(count(QStringLiteral("tblMats")), 11);
    await(db().worker()->idleStepsDone());
    closeDb();
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser);
}

// The child: builds turn by turn, dying at the second time it reaches its moment.
TEST(FifoTailBuildChild, BuildsUntilKilled)
{
    const QString file = qEnvironmentVariable(kChildBuildFile);
    if (file.isEmpty())
        GTEST_SKIP() << "runs as the child of the kill test only";
    static const QByteArray moment = qgetenv(kChildMoment);
    static int reached = 0;
    stop_point::setHandler([](const char* name) {
        if (moment == name && ++reached == 2)
            std::raise(SIGKILL);
    });
    AppDatabase database(file);
    database.worker()->holdIdleSteps(true);
    while (oneTurn(database)) { }
    ADD_FAILURE() << "the build ended before its moment";
}

TEST_F(FifoTailBuild, AKillMidwayLeavesAFileThatOpensAndCostsRight)
{
    makeShop();
    closeDb();
    // Killed inside a turn's transaction, and between two turns.
    for (const auto& [moment, left] :
        std::vector<std::pair<const char*, size_t>> { { "fifo.tails.group", 4 }, { "fifo.tails.turn", 8 } }) {
        SCOPED_TRACE(moment);
        openDb();
        const std::vector<QString> kept = tails();
        exec(QStringLiteral("DELETE FROM TavloFifoTail"));
        closeDb();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildBuildFile), file());
        env.insert(QString::fromLatin1(kChildMoment), QString::fromLatin1(moment));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=FifoTailBuildChild.BuildsUntilKilled") });
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        // The turns committed before the kill stand; the rest is built at the next open.
        reopenHeld();
        const std::vector<QString> partly = tails();
        EXPECT_EQ(partly.size(), left);
        EXPECT_TRUE(std::equal(partly.begin(), partly.end(), kept.begin()));
        db().worker()->holdIdleSteps(false);
        await(db().worker()->idleStepsDone());
        EXPECT_EQ(tails(), kept);
        save(head(DocCode::Sale, at(3, 1)), { line(1, 2, 9), line(5, 3, 9) });
        EXPECT_EQ(dryRecost(), 0);
        closeDb();
    }
}

} // namespace
} // namespace tavlo::db::test
