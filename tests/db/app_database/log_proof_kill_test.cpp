// A run killed with its log beside the file, then something put in the log's or the file's place:
// the next open plays a log onto the file only when the file's content shows it is the log's own,
// and otherwise opens the file as it lies, the log kept in a set beside a copy of it.
#include "app_database_fixture.h"
#include "support/file_alone.h"
#include "support/killed_child.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/db/wal_record.h"

#include <QDir>
#include <QFileInfo>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace tavlo::db::test {
namespace {

using tavlo::test::columnOfFileAlone;
using tavlo::test::KilledChild;
using tavlo::test::killSelf;
using tavlo::test::runKilled;

constexpr int proofRows = 50;
using ProofBatches = std::map<QString, int>;

void writeProofBatch(AppDatabase& database, const QString& batch)
{
    await(database.transaction([batch](DbContext& c) {
        for (int i = 0; i < proofRows; ++i)
            c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?)"),
                { QStringLiteral("batch-%1-%2").arg(batch).arg(i),
                    QString(3000, QChar(char16_t(u'a' + i % 26))) },
                { QStringLiteral("tblTavloMeta") });
    }));
}

// The rows on disk, the file read alone (nothing beside it played).
ProofBatches proofBatchesAlone(const QString& path)
{
    ProofBatches out;
    for (const QString& key :
        columnOfFileAlone(path, "SELECT Key FROM tblTavloMeta WHERE Key LIKE 'batch-%'"))
        ++out[key.section(u'-', 1, 1)];
    return out;
}

QString integrityAlone(const QString& path)
{
    return columnOfFileAlone(path, "PRAGMA integrity_check").join(u' ');
}

QByteArray bytesOnDisk(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As `cp` does onto a file that exists: the same file, cut to nothing and written again.
void copyInPlace(const QString& from, const QString& to)
{
    QFile target(to);
    ASSERT_TRUE(target.exists());
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = bytesOnDisk(from);
    ASSERT_EQ(target.write(bytes), bytes.size());
}

class LogProofKillTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
    QString at(const QString& name) const { return QDir(_dir.path()).filePath(name); }
    void clear()
    {
        for (const QString& name : QDir(_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(at(name));
    }
    void makeShop(const QString& path, const QString& batch)
    {
        AppDatabase database(path);
        writeProofBatch(database, batch);
        await(database.close());
    }

    QTemporaryDir _dir;
};

TEST_F(LogProofKillTest, OnlyTheFilesOwnLogIsPlayedOntoItWhateverWasPutBesideIt)
{
    enum class Run { idle, inCheckpoint };
    enum class Put { nothing, otherLog, olderBackup, olderCopy, otherShop };
    const struct {
        const char* what;
        Run run;
        Put put;
        ProofBatches batches; // on disk once the open is closed
        bool kept;
    } cases[] = {
        { "a killed idle run", Run::idle, Put::nothing,
            { { QStringLiteral("a0"), proofRows }, { QStringLiteral("a1"), proofRows } }, false },
        { "a killed idle run, another database's log put beside", Run::idle, Put::otherLog,
            { { QStringLiteral("a0"), proofRows }, { QStringLiteral("a1"), proofRows } }, true },
        { "a run killed in its checkpoint", Run::inCheckpoint, Put::nothing,
            { { QStringLiteral("a0"), proofRows }, { QStringLiteral("a1"), proofRows },
                { QStringLiteral("a2"), proofRows } },
            false },
        { "a run killed in its checkpoint, an older backup copied in", Run::inCheckpoint, Put::olderBackup,
            { { QStringLiteral("a0"), proofRows } }, true },
        { "a run killed in its checkpoint, an older copy of the file copied in", Run::inCheckpoint,
            Put::olderCopy, { { QStringLiteral("a0"), proofRows } }, true },
        { "a run killed in its checkpoint, another shop copied in", Run::inCheckpoint, Put::otherShop,
            { { QStringLiteral("b0"), proofRows } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const QString live = at(QStringLiteral("tavlo.sqlite"));
        const QString backup = at(QStringLiteral("backup.sqlite"));
        const QString copy = at(QStringLiteral("copy.sqlite"));
        const QString other = at(QStringLiteral("other.sqlite"));
        {
            AppDatabase database(live);
            writeProofBatch(database, QStringLiteral("a0"));
            await(database.backupTo(backup));
            await(database.close());
        }
        ASSERT_TRUE(QFile::copy(live, copy));
        {
            AppDatabase database(live);
            writeProofBatch(database, QStringLiteral("a1"));
            await(database.close());
        }
        makeShop(other, QStringLiteral("b0"));

        const KilledChild run = runKilled([&](const std::function<void(char)>& tell) {
            AppDatabase open(live);
            await(open.metaGet(QStringLiteral("marker")));
            if (c.run == Run::idle) {
                tell('o');
                killSelf();
            }
            writeProofBatch(open, QStringLiteral("a2"));
            // Another connection holds the file: the close marks the record for its checkpoint,
            // which cannot run, and the log stays as a kill inside the checkpoint leaves it.
            sqlite3* holder = nullptr;
            sqlite3_open_v2(live.toUtf8().constData(), &holder, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(holder, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            await(open.close());
            tell('c');
            killSelf();
        });
        ASSERT_TRUE(run.killed);
        ASSERT_EQ(run.told, c.run == Run::idle ? QByteArray("o") : QByteArray("c"));
        const QString wal = live + QStringLiteral("-wal");
        ASSERT_TRUE(QFileInfo::exists(wal));
        EXPECT_TRUE(WalRecord::isOwnLog(live)) << "the run's own log, before anything is put beside it";

        switch (c.put) {
        case Put::nothing:
            break;
        case Put::otherLog: {
            // The other database's log, left by a killed run of its own with a batch in it.
            const KilledChild theirs = runKilled([&](const std::function<void(char)>& tell) {
                AppDatabase open(other);
                writeProofBatch(open, QStringLiteral("b1"));
                tell('c');
                killSelf();
            });
            ASSERT_TRUE(theirs.killed);
            ASSERT_TRUE(WalRecord::holdsCommit(other));
            copyInPlace(other + QStringLiteral("-wal"), wal);
            break;
        }
        case Put::olderBackup:
            copyInPlace(backup, live);
            break;
        case Put::olderCopy:
            copyInPlace(copy, live);
            break;
        case Put::otherShop:
            copyInPlace(other, live);
            break;
        }
        const QByteArray fileBefore = bytesOnDisk(live);
        const QByteArray logBefore = bytesOnDisk(wal);

        QString kept;
        {
            AppDatabase database(live);
            const QString integrity = await(database.run(
                [](DbContext& x) { return x.scalar(QStringLiteral("PRAGMA integrity_check")).toText(); }));
            EXPECT_EQ(integrity, QStringLiteral("ok"));
            kept = database.keptAsideAtOpen();
            EXPECT_EQ(database.ownLogAtOpen(), !c.kept);
            await(database.close());
        }
        EXPECT_FALSE(QFileInfo::exists(wal)) << "the close folds the log in";
        EXPECT_EQ(proofBatchesAlone(live), c.batches);
        EXPECT_EQ(integrityAlone(live), QStringLiteral("ok"));
        EXPECT_EQ(kept.isEmpty(), !c.kept);
        if (c.kept) {
            // The set: the file as it was put there, and the log beside it byte for byte.
            EXPECT_EQ(SetAside::setOf(live, kept), kept);
            EXPECT_EQ(bytesOnDisk(kept), fileBefore);
            EXPECT_EQ(bytesOnDisk(kept + QStringLiteral("-wal")), logBefore);
            EXPECT_EQ(proofBatchesAlone(kept), c.batches);
        } else {
            EXPECT_TRUE(QDir(_dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }).isEmpty());
        }
        if (HasFailure())
            break;
    }
}

// A shop file in a folder this user may not write, where SQLite cannot make the log: the open
// reads it as it lies and says it is read only. Asked in a child that runs as an ordinary user
// (a test run as the administrator writes any folder), with the folder's write bits off.
TEST_F(LogProofKillTest, AFileInAFolderThisUserMayNotWriteOpensForReading)
{
    const QString folder = at(QStringLiteral("shop"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString live = QDir(folder).filePath(QStringLiteral("tavlo.sqlite"));
    makeShop(live, QStringLiteral("a0"));
    const QByteArray before = bytesOnDisk(live);
    const bool root = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chmod(QFile::encodeName(_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    if (root) {
        // Its own file, which it could write were the folder not closed to it.
        ASSERT_EQ(::chown(QFile::encodeName(live).constData(), nobody, nobody), 0);
    }

    const KilledChild child = runKilled([&](const std::function<void(char)>& tell) {
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            killSelf();
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            killSelf(); // the folder is writable after all: nothing to show
        AppDatabase database(live);
        try {
            const qint64 rows = await(database.run([](DbContext& x) {
                return x.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloMeta WHERE Key LIKE 'batch-%'"))
                    .toInt();
            }));
            tell(rows == proofRows ? 'r' : 'n');
        } catch (...) {
            tell('f');
        }
        tell(database.readOnlyAtOpen() ? 'R' : 'W');
        try {
            await(database.metaSet(QStringLiteral("marker"), QStringLiteral("x")));
            tell('s');
        } catch (...) {
            tell('x'); // the save fails, as the notice says
        }
        await(database.close());
        tell('.');
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(child.killed);
    EXPECT_EQ(child.told, QByteArray("rRx.")) << "r: read, R: said read only, x: a save refused";
    EXPECT_EQ(bytesOnDisk(live), before);
    EXPECT_TRUE(
        QDir(folder).entryList({ QStringLiteral("tavlo.sqlite?*") }, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace tavlo::db::test
