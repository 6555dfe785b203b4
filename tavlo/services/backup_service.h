#pragma once

#include "tavlo/services/error_text_kind.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavlo {

// A manual backup aimed at a file the program itself uses: the live database, one of its journal
// files, or a file of the support folder. Raised before anything is written.
class BackupTargetError : public KindedError {
public:
    explicit BackupTargetError(const QString& path)
        : KindedError(
            ErrorKind::file, QStringLiteral("refused backup target %1: the program uses it").arg(path))
    {
    }
};

// A file to restore whose own log (the -wal or -journal beside it) does not go into it: restored
// alone it would come back without the work saved in that log, so it is not restored.
class RestoreLogError : public KindedError {
public:
    RestoreLogError(const QString& path, const QString& why)
        : KindedError(ErrorKind::format,
            QStringLiteral("%1 has a log file beside it that does not go into it (%2): it is not restored, "
                           "since without that log it could come back without the work saved in it")
                .arg(path, why))
    {
    }
};

class BackupDialogs;
class Settings;
namespace db {
class AppDatabase;
}

// Full copies of the shop database file: the automatic backup into the chosen folder, the manual
// one to a picked file, and the replacement of the database file by a copy. Stateless apart from
// the database it copies; callers make one per use.
class BackupService {
public:
    static constexpr int kept = 10;
    static constexpr int newestSchema = 11;
    // The most bytes (UTF-8) the cleaned shop name takes in a backup's name.
    static constexpr int nameBytes = 120;

    explicit BackupService(db::AppDatabase* database)
        : _db(database)
    {
    }

    // "tavlo-backup[-<cleaned shop name>]-yyyyMMdd-HHmm.sqlite", stamped now (or at `at`); the
    // cleaned name is cut to `nameBytes`.
    static QString fileNameFor(const QString& shopName);
    static QString fileName(const QString& shopName, const QDateTime& at);

    // A backup into `folder` when it is not blank: the live database, or the file `copyOf` when
    // given. Keeps the `kept` newest backups. Never fails: the outcome is logged and recorded in
    // the settings.
    QFuture<void> autoBackup(const QString& folder, Settings* settings, const QString& shopName,
        const std::optional<QString>& copyOf = std::nullopt);

    // The manual backup: the path picked in the save dialog, then a copy there. Yields the
    // written path, or none when the dialog was cancelled; a failing copy fails the call. `title`
    // heads the dialog, in the caller's language. A path
    // that `checkTarget` refuses fails with BackupTargetError, the file untouched.
    QFuture<std::optional<QString>> backupAndShare(const QString& shopName, BackupDialogs& dialogs,
        const QString& title = QStringLiteral("QUV Tavlo backup"));

    // Throws BackupTargetError when a copy written to `path` would replace a file the program uses:
    // the live database `liveFile` (default: the database file of the support folder) or one of
    // its -wal, -shm and -journal files, or any file in the support folder. Paths are compared
    // canonically, so a link or another spelling of the same place is refused too.
    static void checkTarget(const QString& path, const std::optional<QString>& liveFile = std::nullopt);

    // One file of any type to restore from; none when nothing was chosen.
    static QFuture<std::optional<QString>> pickBackupFile(BackupDialogs& dialogs);

    // Replaces the database file at `target` (default: the live database file) with a copy of
    // `source`. Refuses a file whose header is not SQLite's (AppError "not a SQLite file") or of a
    // newer schema (NewerDatabaseException) before anything changes. The copy is staged beside the
    // target and renamed over it in one step; the target's journal files go only after that. No
    // connection to the target may be open.
    static QFuture<void> replaceDatabaseFile(
        const QString& source, const std::optional<QString>& target = std::nullopt);
    // The same, done now on the calling thread, in its two steps: the header check and the copy
    // to "<target>.incoming" (nothing of the target changes), then the rename into place. A
    // source's own log is taken into the staged copy; one that does not go into it fails the
    // staging with RestoreLogError.
    static void replaceDatabaseFileNow(const QString& source, const QString& target);
    static QString stageReplacement(const QString& source, const QString& target);
    static void putStagedInPlace(const QString& staging, const QString& target);
    // Throws the format error "not a SQLite file" or NewerDatabaseException for a file that may
    // not replace the database.
    static void checkHeader(const QString& source);

    using Step = std::function<QFuture<void>()>;
    // Closes the database, runs `work` on its file and reopens it, also when the close or the
    // work failed (whose error then follows the reopen). A step may be empty.
    static QFuture<void> whileClosed(Step close, Step work, Step reopen);
    // Closes the database, replaces its file with `path` and reopens it, also when the
    // replacement failed (whose error then follows the reopen).
    static QFuture<void> swapDatabase(const QString& path, Step close, Step reopen);

    // The schema version of a database file's header, or none when the file is shorter than the
    // header or does not begin with "SQLite format 3". Throws AppError when it cannot be read.
    static std::optional<quint32> headerVersion(const QString& path);
    // The -wal, -shm and -journal paths beside a database file.
    static QStringList companions(const QString& path);
    // The backups of the retention set of a folder that a new backup `written` leaves for
    // deletion: every one after the `kept` newest by their stamp, never `written` itself.
    static QStringList retentionDrops(const QStringList& files, const QString& written);

    // Told of each failed automatic backup after it was recorded (UI thread), so that a failure
    // does not stay in the settings alone; the application shell shows it.
    static std::function<void(const QDateTime& at, const QString& why)> onAutoFailure;

    // The one-step rename that puts a staged file in place; tests make it fail.
    static std::function<void(const QString& from, const QString& to)> renameFile;

private:
    db::AppDatabase* _db;
};

} // namespace tavlo
