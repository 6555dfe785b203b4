// What a restore keeps: the shop's own data past any number of restores tried one after another,
// and the commits that lie only in a copy's own log (a set's, or a file copied out of a running
// shop).
#include "services/backup/backup_files.h"
#include "support/killed_child.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"

#include "support/file_alone.h"

#include <QProcess>

#include <optional>
#include <vector>

namespace tavlo::test {
namespace {

class RestoreLogTest : public BackupTest { };

// The items of the file alone (its -wal not played), by GUID.
QStringList itemsOfFileAlone(const QString& path)
{
    return columnOfFileAlone(path, "SELECT GUID FROM tblMats ORDER BY GUID");
}

bool soundAlone(const QString& path)
{
    return columnOfFileAlone(path, "PRAGMA integrity_check") == QStringList { QStringLiteral("ok") };
}

QStringList itemKeys(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1-%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
    out.sort();
    return out;
}

void addItems(db::AppDatabase& database, const QStringList& guids)
{
    await(database.run([guids](db::DbContext& c) {
        for (const QString& guid : guids)
            c.execute(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, ?)"), { guid, guid },
                { QStringLiteral("tblMats") });
    }));
}

void makeFileWithItems(const QString& path, const QStringList& guids)
{
    db::AppDatabase database(path);
    addItems(database, guids);
    await(database.close());
}

// The sets of the live file, by base path.
// The sets beside the live file, each by its full path.
QStringList setsOf(const QString& folder)
{
    QStringList sets;
    for (const QString& name : setAsideSetsIn(folder))
        sets << QDir(folder).filePath(name);
    return sets;
}

TEST_F(RestoreLogTest, TheShopsOwnSetOutlastsBackupsTriedOneAfterAnother)
{
    // startEmpty: "Start empty" on the shop; a, b: the repair dialog's restore of backup A or B;
    // reopen: the app opens the file put in place (and closes it for the next step), as the
    // dialog's reopen does; work: the shop adds an item to the file in place.
    enum class Op { startEmpty, a, b, reopen, work };
    const QStringList shopItems = itemKeys(QStringLiteral("shop"), 4);
    const QStringList aItems = itemKeys(QStringLiteral("a"), 3);
    const QStringList bItems = itemKeys(QStringLiteral("b"), 2);
    const QStringList worked = QStringList(aItems) << QStringLiteral("work-0");
    const struct {
        const char* what;
        std::vector<Op> ops;
        // The data each of the shop's sets holds (every one of them kept, marked).
        std::vector<QStringList> shops;
    } cases[] = {
        { "start empty, then A, B, A",
            { Op::startEmpty, Op::reopen, Op::a, Op::reopen, Op::b, Op::reopen, Op::a, Op::reopen },
            { shopItems } },
        { "start empty, then A, B, A, B, A without reopening",
            { Op::startEmpty, Op::a, Op::b, Op::a, Op::b, Op::a }, { shopItems } },
        { "A, B, A over the shop's live file", { Op::a, Op::reopen, Op::b, Op::reopen, Op::a, Op::reopen },
            { shopItems } },
        // The restored copy is the shop's once the shop works on it: the newest of the shop's.
        { "start empty, A, work on it, then B, A",
            { Op::startEmpty, Op::reopen, Op::a, Op::reopen, Op::work, Op::b, Op::reopen, Op::a },
            { worked } },
    };
    const QString backupA = file(QStringLiteral("tavlo-backup-A.sqlite"));
    const QString backupB = file(QStringLiteral("tavlo-backup-B.sqlite"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(file(name));
        makeFileWithItems(live(), shopItems);
        makeFileWithItems(backupA, aItems);
        makeFileWithItems(backupB, bItems);
        const QByteArray aBytes = readBytes(backupA);
        for (const Op op : c.ops) {
            switch (op) {
            case Op::startEmpty:
                await(DataRepair::startEmpty());
                break;
            case Op::a:
                await(DataRepair::restore(backupA));
                break;
            case Op::b:
                await(DataRepair::restore(backupB));
                break;
            case Op::reopen: {
                db::AppDatabase database(live());
                await(database.metaGet(QStringLiteral("marker")));
                await(database.close());
                break;
            }
            case Op::work: {
                db::AppDatabase database(live());
                addItems(database, { QStringLiteral("work-0") });
                await(database.close());
                break;
            }
            }
        }
        EXPECT_EQ(readBytes(backupA), aBytes);
        std::vector<QStringList> shops;
        for (const QString& set : setsOf(dir.path())) {
            EXPECT_TRUE(soundAlone(set)) << set.toStdString();
            if (db::SetAside::isShops(set))
                shops.push_back(itemsOfFileAlone(set));
        }
        EXPECT_EQ(shops, c.shops);
        // Bounded all the same: the two newest and the shop's.
        EXPECT_LE(setsOf(dir.path()).size(), DataRepair::setsKept + 1);
        // Each sequence ends on A's restore.
        EXPECT_EQ(itemsOfFileAlone(live()), aItems);
    }
}

constexpr int killedItems = 1000;
constexpr int itemsPerCommit = 100;

// A run that commits the items and is killed right after the last commit: they are in its -wal,
// which no close folded into the file.
void runKilledAfterItems(const QString& live)
{
    const KilledChild run = runKilled([&](const std::function<void(char)>& tell) {
        db::AppDatabase open(live);
        const QStringList guids = itemKeys(QStringLiteral("run"), killedItems);
        for (int from = 0; from < killedItems; from += itemsPerCommit)
            addItems(open, guids.mid(from, itemsPerCommit));
        tell('c');
        killSelf();
    });
    ASSERT_TRUE(run.killed);
    ASSERT_EQ(run.told, QByteArray("c"));
}

TEST_F(RestoreLogTest, AKilledRunsLogSetAsideComesBackWithItsSet)
{
    // What happened to the folder after the run was killed, before the next start.
    enum class After { copiedWithCpR, fileTouched, recordRemoved, recordDamaged };
    const struct {
        const char* what;
        After after;
    } cases[] = {
        { "the folder copied with cp -r", After::copiedWithCpR },
        { "the file touched", After::fileTouched },
        { "the log's record removed", After::recordRemoved },
        { "the log's record damaged", After::recordDamaged },
    };
    const QStringList runItems = itemKeys(QStringLiteral("run"), killedItems);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runDir;
        ASSERT_TRUE(runDir.isValid());
        const QString runFolder = QDir(runDir.path()).filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runFolder));
        const QString runLive = QDir(runFolder).filePath(QStringLiteral("tavlo.sqlite"));
        makeShopFile(runLive, QStringLiteral("before"));
        runKilledAfterItems(runLive);
        ASSERT_GT(QFileInfo(runLive + QStringLiteral("-wal")).size(), 32);

        QString folder = runFolder;
        const QString record = runLive + QStringLiteral("-wal.id");
        switch (c.after) {
        case After::copiedWithCpR:
            folder = QDir(runDir.path()).filePath(QStringLiteral("copy"));
            ASSERT_EQ(
                QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-r"), runFolder, folder }), 0);
            break;
        case After::fileTouched:
            setModified(runLive, QDateTime::currentDateTime().addSecs(5));
            break;
        case After::recordRemoved:
            QFile::remove(record);
            break;
        case After::recordDamaged:
            writeBytes(record, QByteArray("\x01\x02 not a record", 16));
            break;
        }
        db::AppDirs::setSupportDir(folder);
        const QString shop = live();

        QString kept;
        {
            db::AppDatabase database(shop);
            await(database.metaGet(QStringLiteral("marker")));
            kept = database.keptAsideAtOpen();
            await(database.close());
        }
        if (kept.isEmpty()) {
            // The log was known as the file's own: its commits are in the file.
            EXPECT_EQ(itemsOfFileAlone(shop), runItems);
        } else {
            // Set aside with the file: restoring the set brings every commit of the log back.
            const QByteArray setFile = readBytes(kept);
            const QByteArray setLog = readBytes(kept + QStringLiteral("-wal"));
            ASSERT_FALSE(setLog.isEmpty());
            EXPECT_TRUE(DataRepair::usable(kept));
            await(DataRepair::restore(kept));
            EXPECT_EQ(itemsOfFileAlone(shop), runItems);
            EXPECT_EQ(readBytes(kept), setFile);
            EXPECT_EQ(readBytes(kept + QStringLiteral("-wal")), setLog);
        }
        EXPECT_TRUE(soundAlone(shop));
        EXPECT_EQ(shopMarker(shop), QStringLiteral("before"));
        EXPECT_EQ(itemsOfFileAlone(shop), runItems);
        db::AppDirs::setSupportDir(dir.path());
    }
}

constexpr int logOnlyItems = 500;
constexpr int fileItems = 300;

// A shop file of 300 items copied out while a connection held it: `picked` and its -wal, whose 500
// further items the file alone does not show.
void copyWhileOpen(const QString& shop, const QString& picked)
{
    makeFileWithItems(shop, itemKeys(QStringLiteral("file"), fileItems));
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(shop.toUtf8().constData(), &handle), SQLITE_OK);
    QString sql = QStringLiteral("PRAGMA wal_autocheckpoint = 0; BEGIN;");
    for (const QString& guid : itemKeys(QStringLiteral("log"), logOnlyItems))
        sql += QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES ('%1', '%1');").arg(guid);
    sql += QStringLiteral("COMMIT;");
    EXPECT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QString& suffix : { QString(), QStringLiteral("-wal") }) {
        QFile::remove(picked + suffix);
        ASSERT_TRUE(QFile::copy(shop + suffix, picked + suffix));
    }
    sqlite3_close(handle);
}

TEST_F(RestoreLogTest, APickedFileIsRestoredWithItsOwnLogOrRefused)
{
    enum class Log { own, anotherFiles, cutInItsFirstFrame };
    const struct {
        const char* what;
        Log log;
        std::optional<QStringList> restored; // none: refused
    } cases[] = {
        { "its own log", Log::own,
            itemKeys(QStringLiteral("file"), fileItems) + itemKeys(QStringLiteral("log"), logOnlyItems) },
        { "another file's log beside it", Log::anotherFiles, std::nullopt },
        // SQLite takes nothing from a log without a whole commit: the file alone is all there is.
        { "a log cut inside its first frame", Log::cutInItsFirstFrame,
            itemKeys(QStringLiteral("file"), fileItems) },
    };
    const QString folder = file(QStringLiteral("picked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picked = QDir(folder).filePath(QStringLiteral("tavlo.sqlite"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::remove(QDir(folder).filePath(name));
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        const QString running = file(QStringLiteral("running.sqlite"));
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(running + suffix);
        copyWhileOpen(running, picked);
        ASSERT_EQ(itemsOfFileAlone(picked), itemKeys(QStringLiteral("file"), fileItems));
        switch (c.log) {
        case Log::own:
            break;
        case Log::anotherFiles: {
            // Another shop's file put where the picked one was, the log left beside it: the log's
            // pages do not fit the other file's.
            const QString other = file(QStringLiteral("other.sqlite"));
            QFile::remove(other);
            makeFileWithItems(other, itemKeys(QStringLiteral("other"), fileItems));
            QFile::remove(picked);
            ASSERT_TRUE(QFile::copy(other, picked));
            break;
        }
        case Log::cutInItsFirstFrame:
            writeBytes(picked + QStringLiteral("-wal"),
                readBytes(picked + QStringLiteral("-wal")).left(32 + 24 + 100));
            break;
        }
        const QByteArray pickedBytes = readBytes(picked);
        const QByteArray pickedLog = readBytes(picked + QStringLiteral("-wal"));
        const QStringList pickedItems = itemsOfFileAlone(picked);

        makeFileWithItems(live(), itemKeys(QStringLiteral("live"), 3));
        auto current
            = std::make_shared<std::unique_ptr<db::AppDatabase>>(std::make_unique<db::AppDatabase>(live()));
        await((*current)->metaGet(QStringLiteral("marker")));
        const auto close = [current] { return (*current)->close(); };
        const auto reopen = [current, this] {
            *current = std::make_unique<db::AppDatabase>(live());
            return (*current)->metaGet(QStringLiteral("marker")).then([](std::optional<QString>) {});
        };
        std::optional<QString> refusal;
        try {
            await(DataRepair::restoreFromFile(picked, settings.get(), close, reopen));
        } catch (const RestoreLogError& e) {
            refusal = e.message();
        }
        await((*current)->close());

        EXPECT_EQ(!refusal, c.restored.has_value()) << refusal.value_or(QString()).toStdString();
        if (c.restored) {
            EXPECT_EQ(itemsOfFileAlone(live()), *c.restored);
        } else {
            EXPECT_TRUE(refusal->contains(QDir::toNativeSeparators(picked)) || refusal->contains(picked))
                << refusal->toStdString();
            // The live file holds what it held (its own open and close fold their header write in).
            EXPECT_EQ(itemsOfFileAlone(live()), itemKeys(QStringLiteral("live"), 3));
        }
        EXPECT_TRUE(soundAlone(live()));
        // The picked file and its log are as they were.
        EXPECT_EQ(readBytes(picked), pickedBytes);
        EXPECT_EQ(readBytes(picked + QStringLiteral("-wal")), pickedLog);
        EXPECT_EQ(itemsOfFileAlone(picked), pickedItems);
        EXPECT_FALSE(QFileInfo::exists(live() + QStringLiteral(".incoming")));
        EXPECT_FALSE(QFileInfo::exists(live() + QStringLiteral(".checking")));
    }
}

} // namespace
} // namespace tavlo::test
