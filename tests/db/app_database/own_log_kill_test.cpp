// Large writes killed at random: each next open must know the log the killed run left as the
// file's own, recover it with every committed write, and set nothing aside.
#include "app_database_fixture.h"
#include "support/killed_child.h"
#include "tavlo/db/wal_record.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace tavlo::db::test {
namespace {

constexpr int kills = 6;
// Each write is past the 1000 pages of the automatic checkpoint, so the log is checkpointed after
// each commit and started over at the first frame of the next write, which spills pages long before
// it commits.
constexpr int rowsPerWrite = 4000;
constexpr qsizetype fillerSize = 1100;

QString keyOf(int round, int write, int row)
{
    return QStringLiteral("kill-%1-%2-%3").arg(round).arg(write).arg(row);
}

// In the child: writes one large transaction after the other, telling each commit, until killed.
void writeUntilKilled(const QString& live, int round, const std::function<void(char)>& tell)
{
    AppDatabase open(live);
    await(open.metaGet(QStringLiteral("marker")));
    const QString filler(fillerSize, u'x');
    // Told once the first write has begun the log: the kill comes after.
    bool begun = false;
    for (int write = 0;; ++write) {
        await(open.transaction([&, write](DbContext& c) {
            for (int row = 0; row < rowsPerWrite; ++row) {
                c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?)"),
                    { keyOf(round, write, row), filler }, { QStringLiteral("tblTavloMeta") });
                if (!begun && row % 100 == 0 && WalRecord::logId(live)) {
                    begun = true;
                    tell('r');
                }
            }
        }));
        tell('c');
    }
}

// What the verdict was made of, for a failure's message.
std::string recordAndLog(const QString& live)
{
    QFile record(WalRecord::recordPath(live));
    const QByteArray recorded = record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
    const QFileInfo info(live);
    return "record " + recorded.toHex().toStdString() + ", log "
        + WalRecord::logId(live).value_or(QByteArray()).toHex().toStdString() + ", file of "
        + std::to_string(info.size()) + " bytes written at "
        + std::to_string(info.lastModified().toMSecsSinceEpoch());
}

TEST(OwnLogKillTest, EveryStartAfterAKillInALargeWriteKnowsItsOwnLogAndKeepsEveryCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString live = QDir(dir.path()).filePath(QStringLiteral("tavlo.sqlite"));
    {
        AppDatabase made(live);
        await(made.metaSet(QStringLiteral("marker"), QStringLiteral("start")));
        await(made.close());
    }
    int ownLogs = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        const int after = QRandomGenerator::global()->bounded(0, 900000);
        const tavlo::test::KilledChild child = tavlo::test::runKilled(
            [&](const std::function<void(char)>& tell) { writeUntilKilled(live, round, tell); }, after);
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.killed);
        const qint64 told = child.told.count('c');
        // Whatever the moment, the log left is known as the file's own.
        const bool logLeft = WalRecord::logId(live).has_value();
        if (logLeft) {
            EXPECT_TRUE(WalRecord::isOwnLog(live))
                << "killed after " << told << " commits, " << recordAndLog(live);
        }

        AppDatabase database(live);
        const qint64 rows = await(database.run([round](DbContext& c) {
            return c
                .scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloMeta WHERE Key LIKE ?"),
                    { QStringLiteral("kill-%1-%").arg(round) })
                .toInt();
        }));
        const QString integrity = await(database.run([](DbContext& c) {
            return c.scalar(QStringLiteral("PRAGMA integrity_check"));
        })).toText();
        EXPECT_TRUE(database.keptAsideAtOpen().isEmpty()) << "killed after " << told << " commits";
        if (logLeft) {
            EXPECT_TRUE(database.ownLogAtOpen());
            ++ownLogs;
        }
        // Every commit it told of, and at most the one it had no time to tell: whole writes only.
        EXPECT_EQ(rows % rowsPerWrite, 0) << rows;
        EXPECT_GE(rows / rowsPerWrite, told);
        EXPECT_LE(rows / rowsPerWrite, told + 1);
        EXPECT_EQ(integrity, QStringLiteral("ok"));
        // The file stays small for the next round.
        await(database.run([](DbContext& c) {
            c.execute(QStringLiteral("DELETE FROM tblTavloMeta WHERE Key LIKE 'kill-%'"), {},
                { QStringLiteral("tblTavloMeta") });
        }));
        await(database.close());
        EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());
        if (HasFailure())
            break;
    }
    // Every kill fell inside a write, the log begun.
    EXPECT_EQ(ownLogs, kills);
}

} // namespace
} // namespace tavlo::db::test
