// A log beside the file at the open: the one the last run here left when it ended without closing
// is recovered where it lies; any other is kept aside with the file first.
#include "app_database_fixture.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/db/wal_record.h"

#include <QDir>
#include <QFileInfo>

namespace tavlo::db::test {
namespace {

const QStringList companions { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
    QStringLiteral("-wal.id") };

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OwnLogTest : public AppDatabaseTest {
protected:
    QString at(const QString& name) const { return _dir.filePath(name); }

    // The files a run leaves when it is cut off after writing `marker` (copied while the
    // connection is open, as a kill leaves them). With `startOver`, the log was emptied by a
    // checkpoint and begun again (new salts) before that write.
    void leaveRunningFiles(const QString& scratch, const QString& to, const QString& marker, bool startOver)
    {
        AppDatabase open(scratch);
        await(open.metaSet(QStringLiteral("marker"), QStringLiteral("in-file")));
        if (startOver)
            await(
                open.run([](DbContext& c) { c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
        await(open.metaSet(QStringLiteral("marker"), marker));
        for (const QString& suffix : companions) {
            QFile::remove(to + suffix);
            if (QFileInfo::exists(scratch + suffix)) {
                ASSERT_TRUE(QFile::copy(scratch + suffix, to + suffix)) << qPrintable(suffix);
            }
        }
        // Left where it lay: the data file keeps the time of its last write.
        QFile file(to);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(scratch).lastModified(), QFileDevice::FileModificationTime));
        file.close();
        await(open.close());
        ASSERT_GT(QFileInfo(to + QStringLiteral("-wal")).size(), 32);
    }
};

TEST_F(OwnLogTest, OnlyTheLogWhoseHeaderMatchesTheRecordIsRecoveredWhereItLies)
{
    enum class Change { none, startedOver, foreignLog, otherFile, tornHeader, noRecord, unreadableRecord };
    const struct {
        const char* what;
        Change change;
        bool own;
        bool kept = !own; // set aside: not its own, and holding a commit SQLite would play
    } cases[] = {
        { "the own log", Change::none, true },
        { "the own log, begun again since the open", Change::startedOver, true },
        { "another file's log, the record left as it was", Change::foreignLog, false },
        { "another data file put in its place, the log and record left as they were", Change::otherFile,
            false },
        { "a log shorter than its header", Change::tornHeader, false, false },
        { "no record", Change::noRecord, false },
        { "a record that cannot be read", Change::unreadableRecord, false },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString live = at(QStringLiteral("shop-%1.sqlite").arg(++round));
        leaveRunningFiles(at(QStringLiteral("scratch-%1.sqlite").arg(round)), live, QStringLiteral("in-log"),
            c.change == Change::startedOver);
        const QString wal = live + QStringLiteral("-wal");
        const QString record = WalRecord::recordPath(live);
        ASSERT_TRUE(QFileInfo::exists(record));
        switch (c.change) {
        case Change::none:
        case Change::startedOver:
            break;
        case Change::foreignLog: {
            const QString other = at(QStringLiteral("other-%1.sqlite").arg(round));
            leaveRunningFiles(at(QStringLiteral("other-scratch-%1.sqlite").arg(round)), other,
                QStringLiteral("theirs"), false);
            QFile::remove(wal);
            ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), wal));
            break;
        }
        case Change::otherFile: {
            const QString other = at(QStringLiteral("put-%1.sqlite").arg(round));
            {
                AppDatabase made(other);
                await(made.metaSet(QStringLiteral("marker"), QStringLiteral("a backup")));
                await(made.close());
            }
            QFile::remove(live);
            ASSERT_TRUE(QFile::copy(other, live));
            break;
        }
        case Change::tornHeader: {
            QFile log(wal);
            ASSERT_TRUE(log.resize(20));
            break;
        }
        case Change::noRecord:
            ASSERT_TRUE(QFile::remove(record));
            break;
        case Change::unreadableRecord:
            ASSERT_TRUE(QFile::remove(record));
            ASSERT_TRUE(QDir().mkdir(record));
            break;
        }
        EXPECT_EQ(WalRecord::isOwnLog(live), c.own);
        const QByteArray fileBefore = bytesOf(live);
        const QByteArray logBefore = bytesOf(wal);

        AppDatabase database(live);
        std::optional<QString> marker;
        try {
            marker = await(database.metaGet(QStringLiteral("marker")));
        } catch (...) {
        }
        const QString kept = database.keptAsideAtOpen();
        EXPECT_EQ(database.ownLogAtOpen(), c.own);
        EXPECT_EQ(kept.isEmpty(), !c.kept);
        if (!c.kept) {
            // A log with nothing to play leaves the file as it lies.
            if (c.own) {
                EXPECT_EQ(marker, std::optional<QString>(QStringLiteral("in-log")));
            }
            EXPECT_TRUE(QDir(_dir.path())
                            .entryList({ QFileInfo(live).fileName() + QStringLiteral(".damaged-*") })
                            .isEmpty());
        } else {
            EXPECT_EQ(SetAside::setOf(live, kept), kept);
            EXPECT_EQ(bytesOf(kept), fileBefore);
            EXPECT_EQ(bytesOf(kept + QStringLiteral("-wal")), logBefore);
        }
        await(database.close());
        // A clean close folds the log in and removes it, and its record with it.
        EXPECT_FALSE(QFileInfo::exists(wal));
        if (c.change != Change::unreadableRecord) {
            EXPECT_FALSE(QFileInfo::exists(record));
        }
    }
}

// The record follows the log through the commits, and the log is still checkpointed into the
// file as it grows, as SQLite's own hook did before the record's replaced it.
TEST_F(OwnLogTest, TheRecordFollowsEachCommitAndTheLogIsStillCheckpointed)
{
    AppDatabase& database = openDb();
    await(database.metaSet(QStringLiteral("marker"), QStringLiteral("a")));
    ASSERT_TRUE(WalRecord::logId(file()));
    EXPECT_TRUE(WalRecord::isOwnLog(file()));
    await(database.run([](DbContext& c) { c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
    const qint64 fileBefore = QFileInfo(file()).size();
    // About 1500 pages in one commit: past the automatic checkpoint's 1000.
    await(database.run([](DbContext& c) {
        c.execute(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        c.execute(QStringLiteral("INSERT INTO filler VALUES (zeroblob(?))"), { SqlValue(qint64(6000000)) });
    }));
    // Checkpointed once the writes pause, off the commit: its new stamp goes with the log.
    EXPECT_TRUE(tavlo::test::spinUntil([&] {
        return QFileInfo(file()).size() > fileBefore + 5000000 && WalRecord::isOwnLog(file());
    })) << "no checkpoint after the large commit";
    await(database.metaSet(QStringLiteral("marker"), QStringLiteral("b")));
    EXPECT_TRUE(WalRecord::isOwnLog(file()));
    closeDb();
    EXPECT_FALSE(QFileInfo::exists(WalRecord::recordPath(file())));
}

} // namespace
} // namespace tavlo::db::test
