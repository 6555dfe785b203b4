#pragma once

#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace tavlo::test {

// The sets of the live file as they stand, in name order (the shop's marks are no sets).
inline QStringList setAsideSetsIn(const QString& folder)
{
    QStringList sets;
    for (const QString& name :
        QDir(folder).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }, QDir::Files)) {
        if (name.endsWith(QStringLiteral(".shop")))
            continue;
        QString base = name;
        for (const QString& suffix :
            { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") }) {
            if (base.endsWith(suffix))
                base.chop(suffix.size());
        }
        if (!sets.contains(base))
            sets << base;
    }
    return sets;
}

// Real shop files for the backup and repair tests: each holds a marker in its meta store.

inline void makeShopFile(const QString& path, const QString& marker)
{
    db::AppDatabase database(path);
    await(database.metaSet(QStringLiteral("marker"), marker));
    await(database.close());
}

// The marker of the file as the program opens it; empty when it does not open.
inline QString shopMarker(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    db::AppDatabase database(path);
    QString marker;
    try {
        marker = await(database.metaGet(QStringLiteral("marker"))).value_or(QString());
    } catch (...) {
    }
    await(database.close());
    return marker;
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A plain SQLite file of one table whose header carries `version`.
inline void makeVersionedFile(const QString& path, int version)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    const QByteArray sql
        = QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1); PRAGMA user_version = %1;")
              .arg(version)
              .toUtf8();
    EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
}

inline void setModified(const QString& path, const QDateTime& at)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
}

// The live file as an unclean end leaves it: its last commits only in the -wal beside it.
inline void makeCrashedShop(const QString& live, const QString& scratch)
{
    makeShopFile(scratch, QStringLiteral("old"));
    db::AppDatabase open(scratch);
    await(open.metaSet(QStringLiteral("marker"), QStringLiteral("old-in-wal")));
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        QFile::remove(live + suffix);
        ASSERT_TRUE(QFile::copy(scratch + suffix, live + suffix));
    }
    await(open.close());
    ASSERT_GT(QFileInfo(live + QStringLiteral("-wal")).size(), 0);
}

// A temporary support folder with the settings store; the live database file is not made.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::AppDirs::setSupportDir(dir.path());
        SafePrefsStore::Options options;
        options.directory = [d = dir.path()] { return d; };
        options.log = [](const QString&, const QString&) {};
        store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(store.get()));
    }
    void TearDown() override
    {
        await(store->settled());
        db::AppDirs::setSupportDir({});
    }

    QString live() const { return db::AppDirs::databaseFile(); }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<SafePrefsStore> store;
    std::shared_ptr<Settings> settings;
};

} // namespace tavlo::test
