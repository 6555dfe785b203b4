#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
}

enum class DbHealth { ok, none, damaged };

struct DbCheck {
    DbHealth health = DbHealth::ok;
    // For a damaged database: what the check reported, or the error that stopped it.
    QString detail;
};

// A copy that may replace the database.
struct RestoreChoice {
    QString path;
    QDateTime time;
};

// Whether the shop database is sound, the copies that can replace a damaged one, and the two ways
// out: restore a copy or start empty. The damaged file is always kept aside, never deleted. The
// operations that change files run only while no connection to the database is open.
class DataRepair {
public:
    DataRepair() = delete;

    static constexpr int linesShown = 8;
    static constexpr int setsKept = 2;

    // The check's answer: the single line "ok" is sound; anything else is damaged, with its first
    // 8 lines as the detail.
    static DbCheck verdict(const QStringList& lines);
    // "PRAGMA quick_check" on the open database; every failure counts as damaged.
    static QFuture<DbCheck> checkLive(db::AppDatabase& database);
    // The same on a file (none when there is no file), on the calling thread.
    static DbCheck checkFile(const QString& path, bool readOnly = false);
    // A SQLite file of this program's schema or older that passes the check, as a restore would
    // put it in place: with its own log (a -wal or -journal beside it) taken in; never throws.
    static bool usable(const QString& path);
    // The same, failing with "not a usable Tavlo backup", or with RestoreLogError for a sound file
    // whose log does not go into it.
    static void checkUsable(const QString& path);

    // The backups of the folder and the undo copies of the last bulk delete and ERP import, newest
    // first.
    static QFuture<std::vector<RestoreChoice>> copies(const QString& backupFolder);
    static QFuture<std::optional<RestoreChoice>> newestUsable(const QString& backupFolder);

    // The set an open made of the file and a log beside it that it could not take for the file's
    // own (`keptAtOpen`, db::AppDatabase::keptAsideAtOpen): the last work may be in that log, and a
    // restore of the set brings it back. None when there is no such set or its log holds nothing.
    static std::optional<RestoreChoice> lastWork(const QString& keptAtOpen);

    // Keeps the database file and its journal files as a set (db::SetAside), moved or copied;
    // keeps the two newest sets. Yields the set's base path.
    static QFuture<QString> setAside(const QString& databaseFile, bool move = false);
    static QString setAsideNow(const QString& databaseFile, bool move, const QDateTime& at);
    // Moves the database file aside, so that the next open makes a new one.
    static QFuture<void> startEmpty();
    // Puts a usable copy in place of the database file, with its own log taken in, keeping the
    // old file aside first. The copy is staged before the set-aside, and its own set (when it is a
    // kept one) is not trimmed. Fails with "not a usable Tavlo backup" or RestoreLogError before
    // anything changes.
    static QFuture<void> restore(const QString& copy);

    // The restore from a picked file of the running program: the file must be usable; the
    // database is closed, kept aside, replaced and always reopened; then the ERP-import undo path
    // is emptied and the delete and repair undo points are dropped.
    static QFuture<void> restoreFromFile(const QString& path, Settings* settings,
        std::function<QFuture<void>()> close, std::function<QFuture<void>()> reopen);

    // The undo points belong to the replaced database: all three are let go.
    static void dropUndoPoints(Settings& settings);
};

} // namespace tavlo
