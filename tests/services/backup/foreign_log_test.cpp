// A file put in place of the shop's after a killed run, the run's log still beside it: the open
// gives exactly the file put there, and the log waits in a set. Restoring the set brings the file
// back with the log when the log goes into it, and is refused when it does not.
#include "services/backup/backup_files.h"
#include "support/killed_child.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"

#include "support/file_alone.h"

#include <map>
#include <optional>

namespace tavlo::test {
namespace {

constexpr int batchRows = 50;

// One batch: `batchRows` rows of the meta store in one transaction, each on pages of its own.
void writeBatch(db::AppDatabase& database, const QString& batch)
{
    await(database.transaction([batch](db::DbContext& c) {
        for (int i = 0; i < batchRows; ++i)
            c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?)"),
                { QStringLiteral("batch-%1-%2").arg(batch).arg(i),
                    QString(3000, QChar(char16_t(u'a' + i % 26))) },
                { QStringLiteral("tblTavloMeta") });
    }));
}

using Batches = std::map<QString, int>;

Batches batchesOf(db::DbContext& c)
{
    Batches out;
    for (const db::SqlRow& row :
        c.select(QStringLiteral("SELECT Key FROM tblTavloMeta WHERE Key LIKE 'batch-%'")))
        ++out[row.at(0).toText().section(u'-', 1, 1)];
    return out;
}

// The file alone, as a copy of it reads (the -wal beside a set's file is not its own).
Batches batchesInFileAlone(const QString& path)
{
    Batches out;
    for (const QString& key :
        columnOfFileAlone(path, "SELECT Key FROM tblTavloMeta WHERE Key LIKE 'batch-%'"))
        ++out[key.section(u'-', 1, 1)];
    return out;
}

void makeShop(const QString& path, const QString& marker, const QString& batch)
{
    db::AppDatabase database(path);
    await(database.metaSet(QStringLiteral("marker"), marker));
    writeBatch(database, batch);
    await(database.close());
}

class ForeignLogTest : public BackupTest { };

TEST_F(ForeignLogTest, AFileCopiedInOverAKilledRunsLogOpensAsItIsAndItsSetRestores)
{
    const struct {
        const char* what;
        bool otherShop; // else shop A's own older backup
        QString marker;
        Batches batches;
        // After the set is restored; none: refused, the live file left as it was.
        std::optional<Batches> restored;
    } cases[] = {
        // The backup is the very file the run began its log on: the log goes into it.
        { "shop A's older backup", false, QStringLiteral("A"), { { QStringLiteral("a1"), batchRows } },
            Batches { { QStringLiteral("a1"), batchRows }, { QStringLiteral("a2"), batchRows },
                { QStringLiteral("a3"), batchRows } } },
        { "another shop's file", true, QStringLiteral("B"), { { QStringLiteral("b1"), batchRows } },
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(file(name));
        makeShop(live(), QStringLiteral("A"), QStringLiteral("a1"));
        const QString backupA = file(QStringLiteral("tavlo-backup-A.sqlite"));
        ASSERT_TRUE(QFile::copy(live(), backupA));
        const QString shopB = file(QStringLiteral("b.sqlite"));
        makeShop(shopB, QStringLiteral("B"), QStringLiteral("b1"));

        // Shop A's run is killed with two batches in its log only.
        const KilledChild run = runKilled([this](const std::function<void(char)>& tell) {
            db::AppDatabase open(live());
            writeBatch(open, QStringLiteral("a2"));
            writeBatch(open, QStringLiteral("a3"));
            tell('c');
            killSelf();
        });
        ASSERT_TRUE(run.killed);
        ASSERT_GT(QFileInfo(live() + QStringLiteral("-wal")).size(), 32);
        const QByteArray runsLog = readBytes(live() + QStringLiteral("-wal"));
        // Copied in by hand over the shop's file; the log and its record stay beside it.
        ASSERT_TRUE(QFile::remove(live()));
        ASSERT_TRUE(QFile::copy(c.otherShop ? shopB : backupA, live()));
        const QByteArray copiedIn = readBytes(live());

        QString kept;
        {
            db::AppDatabase database(live());
            EXPECT_EQ(await(database.metaGet(QStringLiteral("marker"))), std::optional<QString>(c.marker));
            EXPECT_EQ(await(database.run([](db::DbContext& x) { return batchesOf(x); })), c.batches);
            EXPECT_EQ(await(database.run([](db::DbContext& x) {
                return x.scalar(QStringLiteral("PRAGMA integrity_check")).toText();
            })),
                QStringLiteral("ok"));
            kept = database.keptAsideAtOpen();
            EXPECT_FALSE(database.ownLogAtOpen());
            await(database.close());
        }
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(db::SetAside::setOf(live(), kept), kept);
        // The set: the file as it was copied in, and the run's log moved beside it.
        EXPECT_EQ(readBytes(kept), copiedIn);
        EXPECT_EQ(readBytes(kept + QStringLiteral("-wal")), runsLog);
        EXPECT_FALSE(db::SetAside::isShops(kept));
        // Sound on disk once closed, and the log gone with the close.
        EXPECT_EQ(DataRepair::checkFile(live()).health, DbHealth::ok);
        EXPECT_FALSE(QFileInfo::exists(live() + QStringLiteral("-wal")));

        // The repair dialog's restore of a picked file, the set's: the set's file with its log, or
        // a refusal that says why and changes nothing.
        makeShopFile(live(), QStringLiteral("changed since"));
        const QByteArray before = readBytes(live());
        EXPECT_EQ(DataRepair::usable(kept), c.restored.has_value());
        if (c.restored) {
            await(DataRepair::restore(kept));
            EXPECT_EQ(shopMarker(live()), c.marker);
            EXPECT_EQ(batchesInFileAlone(live()), *c.restored);
        } else {
            try {
                await(DataRepair::restore(kept));
                ADD_FAILURE() << "a log that does not go into the file was played onto it";
            } catch (const RestoreLogError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("does not go into it")))
                    << e.message().toStdString();
            }
            EXPECT_EQ(readBytes(live()), before);
        }
        EXPECT_EQ(columnOfFileAlone(live(), "PRAGMA integrity_check"), QStringList { QStringLiteral("ok") });
        // The set stays as it was.
        EXPECT_EQ(readBytes(kept), copiedIn);
        EXPECT_EQ(readBytes(kept + QStringLiteral("-wal")), runsLog);
    }
}

} // namespace
} // namespace tavlo::test
