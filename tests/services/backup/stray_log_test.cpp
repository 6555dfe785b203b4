#include "services/backup/backup_files.h"
#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/error_text_kind.h"

#include <climits>

namespace tavlo::test {
namespace {

// Another program's SQLite file: no schema version, tables of its own.
void makeOtherProgramsFile(const QString& path)
{
    QFile::remove(path);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, "CREATE TABLE notes (x); INSERT INTO notes VALUES ('theirs');", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(handle);
}

class StrayLogTest : public BackupTest { };

// What lies beside the file before the open, and what the open must keep of it byte for byte.
TEST_F(StrayLogTest, ALogBesideTheFileIsKeptAsideBeforeTheOpenTakesItIn)
{
    enum class Beside { nothing, emptyLog, ownStaleLog, foreignFileOverOldLog };
    const struct {
        const char* what;
        Beside beside;
        bool keptAside;
        bool foreign;
        QString marker; // as the open reads the file
    } cases[] = {
        { "a clean file", Beside::nothing, false, false, QStringLiteral("clean") },
        { "an empty log", Beside::emptyLog, false, false, QStringLiteral("clean") },
        // No record ties the log to the file: it stays out of it, kept in the set.
        { "a log without its record", Beside::ownStaleLog, true, false, QStringLiteral("old") },
        { "a foreign file copied over the shop's", Beside::foreignFileOverOldLog, true, true, QString() },
    };
    const auto en = lookupL(QStringLiteral("en"));
    for (const auto& c : cases) {
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        switch (c.beside) {
        case Beside::nothing:
            makeShopFile(live(), QStringLiteral("clean"));
            break;
        case Beside::emptyLog:
            makeShopFile(live(), QStringLiteral("clean"));
            writeBytes(live() + QStringLiteral("-wal"), QByteArray());
            break;
        case Beside::ownStaleLog:
            makeCrashedShop(live(), file(QStringLiteral("scratch-%1.sqlite").arg(int(c.beside))));
            break;
        case Beside::foreignFileOverOldLog: {
            // Copied in by hand over the shop's file, whose log stays beside it.
            makeCrashedShop(live(), file(QStringLiteral("scratch-%1.sqlite").arg(int(c.beside))));
            const QString theirs = file(QStringLiteral("theirs.sqlite"));
            makeOtherProgramsFile(theirs);
            QFile::remove(live());
            ASSERT_TRUE(QFile::copy(theirs, live()));
            break;
        }
        }
        const QByteArray fileBefore = readBytes(live());
        const QByteArray logBefore = readBytes(live() + QStringLiteral("-wal"));

        db::AppDatabase database(live());
        std::exception_ptr error;
        QString marker;
        try {
            marker = await(database.metaGet(QStringLiteral("marker"))).value_or(QString());
        } catch (...) {
            error = std::current_exception();
        }
        const QString kept = database.keptAsideAtOpen();
        await(database.close());

        EXPECT_EQ(!kept.isEmpty(), c.keptAside) << c.what;
        EXPECT_EQ(marker, c.marker) << c.what;
        if (c.keptAside) {
            EXPECT_EQ(db::SetAside::setOf(live(), kept), kept) << c.what;
            EXPECT_EQ(readBytes(kept), fileBefore) << c.what;
            EXPECT_EQ(readBytes(kept + QStringLiteral("-wal")), logBefore) << c.what;
        } else {
            EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty()) << c.what;
        }
        if (!c.foreign) {
            EXPECT_FALSE(error) << c.what;
            continue;
        }
        ASSERT_TRUE(error) << c.what;
        try {
            std::rethrow_exception(error);
        } catch (const db::ForeignDatabaseError& e) {
            EXPECT_EQ(e.keptAs(), kept) << c.what;
            // The message says what was done, not that the file was left untouched.
            const QString sentence = ErrorText::explain(*en, error);
            EXPECT_TRUE(sentence.contains(QFileInfo(kept).fileName())) << sentence.toStdString();
            EXPECT_FALSE(sentence.contains(QStringLiteral("untouched"))) << sentence.toStdString();
        } catch (...) {
            ADD_FAILURE() << c.what << ": " << ErrorText::details(error).toStdString();
        }
    }
}

// The log of a connection that is open (this process's or another's) is live, not a stray: a
// second connection takes it as its own and nothing is set aside.
TEST_F(StrayLogTest, TheLogOfAnOpenConnectionIsNotAStray)
{
    makeShopFile(live(), QStringLiteral("a"));
    db::AppDatabase first(live());
    await(first.metaSet(QStringLiteral("marker"), QStringLiteral("b")));
    ASSERT_GT(QFileInfo(live() + QStringLiteral("-wal")).size(), 0);
    EXPECT_FALSE(db::SetAside::strayLog(live()));
    db::AppDatabase second(live());
    EXPECT_EQ(await(second.metaGet(QStringLiteral("marker"))), std::optional<QString>(QStringLiteral("b")));
    EXPECT_TRUE(second.keptAsideAtOpen().isEmpty());
    await(second.close());
    // The first connection still works: nothing dropped its locks.
    await(first.metaSet(QStringLiteral("marker"), QStringLiteral("c")));
    await(first.close());
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());
    EXPECT_EQ(shopMarker(live()), QStringLiteral("c"));
}

// A stored schema version that no version of the program writes: the open, the check of a copy
// and the restore's header check read it alike, as newer, and nothing changes the file.
TEST_F(StrayLogTest, ANegativeSchemaVersionIsReadAsNewerEverywhere)
{
    makeShopFile(live(), QStringLiteral("live"));
    const QByteArray liveBefore = readBytes(live());
    const struct {
        int version;
        bool newer;
    } cases[] = { { -1, true }, { INT_MIN, true }, { 12, true }, { 11, false }, { 3, false } };
    for (const auto& c : cases) {
        const QString path = file(QStringLiteral("v%1.sqlite").arg(c.version));
        makeVersionedFile(path, c.version);
        const QByteArray before = readBytes(path);
        ASSERT_EQ(BackupService::headerVersion(path), std::optional<quint32>(quint32(c.version)));

        EXPECT_EQ(DataRepair::usable(path), !c.newer) << c.version;

        bool refusedAsNewer = false;
        try {
            BackupService::checkHeader(path);
        } catch (const db::NewerDatabaseException& e) {
            refusedAsNewer = true;
            EXPECT_EQ(e.foundVersion(), c.version);
        }
        EXPECT_EQ(refusedAsNewer, c.newer) << c.version;

        if (!c.newer)
            continue;
        db::AppDatabase database(path);
        try {
            await(database.metaGet(QStringLiteral("marker")));
            ADD_FAILURE() << c.version << ": opened";
        } catch (const db::NewerDatabaseException& e) {
            EXPECT_EQ(e.foundVersion(), c.version);
            EXPECT_EQ(e.supportedVersion(), 11);
        }
        await(database.close());
        EXPECT_EQ(readBytes(path), before) << c.version << ": the open changed the file";
        EXPECT_THROW(BackupService::replaceDatabaseFileNow(path, live()), db::NewerDatabaseException);
        EXPECT_EQ(readBytes(live()), liveBefore);
    }
}

} // namespace
} // namespace tavlo::test
