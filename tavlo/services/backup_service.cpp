#include "tavlo/services/backup_service.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/core/file_name_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/file_check.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/db/log_fold.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/db/sqlite_layer_file.h"
#include "tavlo/services/backup_dialogs.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace tavlo {

namespace {

const QString backupPrefix = QStringLiteral("tavlo-backup");
const QString backupSuffix = QStringLiteral(".sqlite");

// The folder's backups: its own files (no sub-folders) named "tavlo-backup…​.sqlite", as written.
QStringList backupRetentionSet(const QString& folder)
{
    QStringList out;
    QDir dir(folder);
    if (!dir.exists())
        throw KindedError(ErrorKind::file, QStringLiteral("The folder %1 cannot be listed").arg(folder));
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (info.fileName().startsWith(backupPrefix) && info.filePath().endsWith(backupSuffix))
            out.append(info.filePath());
    }
    return out;
}

// "yyyyMMdd-HHmm" of a backup's name, empty when the name carries none.
QString backupStampOf(const QString& path)
{
    static const QRegularExpression stamp(QStringLiteral("-(\\d{8}-\\d{4})\\.sqlite$"));
    const auto match = stamp.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString errorTextOf(const std::exception_ptr& error)
{
    return errorMessage(error);
}

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

// The canonical form of a path that need not exist yet: its nearest existing folder with links
// followed, and the rest of the path under it.
QString canonicalAnyway(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    QString head = absolute;
    for (;;) {
        const QFileInfo info(head);
        if (info.exists()) {
            const QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty())
                break;
            return rest.isEmpty() ? canonical : QDir(canonical).filePath(rest.join(u'/'));
        }
        const qsizetype cut = head.lastIndexOf(u'/');
        if (cut < 0)
            break;
        rest.prepend(head.mid(cut + 1));
        // The root ("/", "C:/") keeps its slash.
        const QString up = cut == 0 || head.left(cut).endsWith(u':') ? head.left(cut + 1) : head.left(cut);
        if (up == head)
            break;
        head = up;
    }
    return absolute;
}

// Both name one file: the same canonical path, or, for two files that exist, the same file of the
// file system (a hard link).
bool sameFile(const QString& canonicalA, const QString& a, const QString& b)
{
    if (canonicalA.compare(canonicalAnyway(b), pathCase) == 0)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(
               std::filesystem::path(a.toStdU16String()), std::filesystem::path(b.toStdU16String()), error)
        && !error;
}

} // namespace

std::function<void(const QDateTime&, const QString&)> BackupService::onAutoFailure;
std::function<void(const QString&, const QString&)> BackupService::renameFile = &db::replaceFileAtomically;

QString BackupService::fileName(const QString& shopName, const QDateTime& at)
{
    // The Arabic block's format characters (the Arabic letter mark, the number signs) count as
    // other characters: no direction mark reaches a file name.
    static const QRegularExpression other(
        QStringLiteral("[^A-Za-z0-9_\\x{0606}-\\x{061B}\\x{061D}-\\x{06DC}\\x{06DE}-\\x{06FF}]+"));
    QString name = backupPrefix;
    if (!shopName.isEmpty()) {
        QString cleaned = QString(shopName).replace(other, QStringLiteral("_"));
        // A long shop name would make a name the file system refuses, and every automatic backup
        // would fail: the name part is cut, at a character, well inside the limit.
        cleaned = FileNameText::cutToBytes(cleaned, nameBytes);
        if (!cleaned.isEmpty())
            name += u'-' + cleaned;
    }
    return name + at.toString(QStringLiteral("-yyyyMMdd-HHmm")) + backupSuffix;
}

QString BackupService::fileNameFor(const QString& shopName)
{
    return fileName(shopName, QDateTime::currentDateTime());
}

QStringList BackupService::companions(const QString& path)
{
    return { path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
        path + QStringLiteral("-journal") };
}

QStringList BackupService::retentionDrops(const QStringList& files, const QString& written)
{
    struct Entry {
        QString path;
        QString stamp;
        QDateTime modified;
    };
    std::vector<Entry> others;
    for (const QString& path : files) {
        if (QDir::cleanPath(path) == QDir::cleanPath(written))
            continue;
        others.push_back({ path, backupStampOf(path), QFileInfo(path).lastModified() });
    }
    // Newest first by the stamp in the name; a name without one counts as the oldest. The file
    // time and then the path only order backups of the same minute.
    std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path > b.path;
    });
    QStringList drops;
    // The new backup is always one of those kept.
    for (size_t i = size_t(kept - 1); i < others.size(); ++i)
        drops.append(others[i].path);
    return drops;
}

QFuture<void> BackupService::autoBackup(
    const QString& folder, Settings* settings, const QString& shopName, const std::optional<QString>& copyOf)
{
    if (folder.trimmed().isEmpty())
        return QtFuture::makeReadyFuture();
    QPointer<Settings> keep(settings);
    auto fail = [keep, folder](const QString& why) {
        Diag::log(
            QStringLiteral("backup"), QStringLiteral("auto backup FAILED into \"%1\": %2").arg(folder, why));
        if (keep)
            keep->recordBackup(false, why);
        if (onAutoFailure)
            onAutoFailure(
                keep && keep->backupFailedAt() ? *keep->backupFailedAt() : QDateTime::currentDateTime(),
                why.left(300));
    };
    auto succeed = [keep, folder](const QString& target) {
        // A backup that cannot be listed afterwards has still been written.
        try {
            for (const QString& old : retentionDrops(backupRetentionSet(folder), target))
                QFile::remove(old);
            // What a copy cut off by a crash left under its working name.
            const QDir dir(folder);
            for (const QString& name :
                dir.entryList({ backupPrefix + QStringLiteral("*.sqlite.part"),
                                  backupPrefix + QStringLiteral("*.sqlite.part-journal") },
                    QDir::Files))
                QFile::remove(dir.filePath(name));
        } catch (...) {
        }
        Diag::log(QStringLiteral("backup"), QStringLiteral("auto backup ok: ") + target);
        if (keep)
            keep->recordBackup(true);
    };
    QString target;
    QFuture<void> copy;
    try {
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            throw KindedError(ErrorKind::file, QStringLiteral("The folder %1 cannot be created").arg(folder));
        target = QDir(folder).filePath(fileNameFor(shopName));
        if (copyOf) {
            copy = runFileJob([from = *copyOf, target] {
                const QString part = target + QStringLiteral(".part");
                try {
                    db::copyFileFlushed(from, part);
                    db::replaceFileAtomically(part, target);
                } catch (...) {
                    QFile::remove(part);
                    throw;
                }
            });
        } else {
            if (!_db)
                throw AppError(QStringLiteral("No database to copy"));
            copy = _db->backupTo(target);
        }
    } catch (...) {
        fail(errorTextOf(std::current_exception()));
        return QtFuture::makeReadyFuture();
    }
    // Answers once the copy is over, failed or not: its failure is told here, not passed on.
    return thenOn(copy, QCoreApplication::instance(), [target, fail, succeed](QFuture<void> done) {
        try {
            done.waitForFinished();
            succeed(target);
        } catch (...) {
            fail(errorTextOf(std::current_exception()));
        }
    });
}

void BackupService::checkTarget(const QString& path, const std::optional<QString>& liveFile)
{
    const QString target = canonicalAnyway(path);
    const QString live = liveFile.value_or(db::AppDirs::databaseFile());
    for (const QString& used : QStringList { live } + companions(live)) {
        if (sameFile(target, path, used))
            throw BackupTargetError(path);
    }
    // Every file there is the program's own (settings, log, undo points, logo, kept copies).
    const QString support = canonicalAnyway(db::AppDirs::supportDir());
    if (target.startsWith(support + u'/', pathCase))
        throw BackupTargetError(path);
}

QFuture<std::optional<QString>> BackupService::backupAndShare(
    const QString& shopName, BackupDialogs& dialogs, const QString& title)
{
    QPointer<db::AppDatabase> keep(_db);
    auto chosen = std::make_shared<std::optional<QString>>();
    return Flow(QCoreApplication::instance(), nullptr)
        .then([path = dialogs.chooseSavePath(title, fileNameFor(shopName))] { return path; })
        .then([keep, chosen](const std::optional<QString>& path) {
            if (!path || path->isEmpty())
                throw Flow::Finish();
            if (!keep)
                throw AppError(QStringLiteral("No database to copy"));
            // A copy over the live file, or its journal deleted under the open connection,
            // would lose what is not yet checkpointed: refused before anything is touched.
            checkTarget(*path, keep->path());
            *chosen = path;
            return keep->backupTo(*path);
        })
        .startAnswering([chosen] { return *chosen; });
}

QFuture<std::optional<QString>> BackupService::pickBackupFile(BackupDialogs& dialogs)
{
    return dialogs.chooseOpenPath().then([](std::optional<QString> path) -> std::optional<QString> {
        if (!path || path->isEmpty())
            return std::nullopt;
        return path;
    });
}

std::optional<quint32> BackupService::headerVersion(const QString& path)
{
    // Through SQLite's file layer: the file may be the live database (a restore's pick), whose
    // connections' locks a descriptor of our own would drop as it closes.
    QByteArray head;
    try {
        head = db::SqliteLayerFile(path).read(0, 64);
    } catch (const AppError& e) {
        throw KindedError(ErrorKind::file, e.message());
    }
    if (head.size() < 64 || !head.startsWith("SQLite format 3"))
        return std::nullopt;
    const auto byte = [&](int i) { return quint32(quint8(head[i])); };
    return (byte(60) << 24) | (byte(61) << 16) | (byte(62) << 8) | byte(63);
}

void BackupService::checkHeader(const QString& source)
{
    const std::optional<quint32> version = headerVersion(source);
    if (!version)
        throw KindedError(ErrorKind::format, QStringLiteral("not a SQLite file"));
    // The header's four bytes read as SQLite reads `user_version`, so a negative one is newer here
    // too, as at the open.
    const int stored = qint32(*version);
    if (db::isNewerSchema(stored, newestSchema))
        throw db::NewerDatabaseException(stored, newestSchema);
}

QString BackupService::stageReplacement(const QString& source, const QString& target)
{
    checkHeader(source);
    const QString staging = target + QStringLiteral(".incoming");
    for (const QString& file : QStringList { staging } + companions(staging)) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw KindedError(ErrorKind::file, QStringLiteral("Could not replace the file %1").arg(file));
    }
    if (db::hasLog(source)) {
        // A file copied out of a running shop, or left by a crash, holds its last commits only in
        // its own log: they come along, taken into the staged copy (the picked files stay as they
        // are). A log that does not go into the file is refused with it, never dropped.
        QStringList check;
        try {
            check = db::copyWithOwnLog(source, staging);
        } catch (const db::LogNotTakenError& e) {
            throw RestoreLogError(source, e.message());
        }
        if (check != QStringList { QStringLiteral("ok") }) {
            QFile::remove(staging);
            throw RestoreLogError(source, check.value(0));
        }
        return staging;
    }
    try {
        db::copyFileFlushed(source, staging);
    } catch (...) {
        QFile::remove(staging);
        throw;
    }
    return staging;
}

void BackupService::putStagedInPlace(const QString& staging, const QString& target)
{
    // A -wal or hot -journal left beside the old file would be read into the new one as its own:
    // fold it into the old file first (the usual case after an unclean end). What cannot be folded
    // (a damaged file) waits under the staging name until the new file is in place.
    const QString wal = target + QStringLiteral("-wal");
    const QString journal = target + QStringLiteral("-journal");
    const auto pending = [&] { return QFileInfo(wal).size() > 0 || QFileInfo::exists(journal); };
    if (QFileInfo::exists(target) && pending()) {
        try {
            db::settleJournal(target);
        } catch (...) {
        }
    }
    std::vector<std::pair<QString, QString>> parked;
    for (const QString& file : { wal, journal }) {
        if (!QFileInfo::exists(file))
            continue;
        const QString aside = staging + file.mid(target.size()) + QStringLiteral("-old");
        db::replaceFileAtomically(file, aside);
        parked.emplace_back(file, aside);
    }
    try {
        renameFile(staging, target);
    } catch (...) {
        for (const auto& [file, aside] : parked) {
            try {
                db::replaceFileAtomically(aside, file);
            } catch (...) {
            }
        }
        throw;
    }
    for (const auto& [file, aside] : parked)
        QFile::remove(aside);
    for (const QString& file : companions(target)) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw KindedError(ErrorKind::file, QStringLiteral("Could not delete the file %1").arg(file));
    }
}

void BackupService::replaceDatabaseFileNow(const QString& source, const QString& target)
{
    putStagedInPlace(stageReplacement(source, target), target);
    // An undo brings back the shop's own state: a set-aside of it is the shop's.
    db::SetAside::forgetRestored(target);
}

QFuture<void> BackupService::replaceDatabaseFile(const QString& source, const std::optional<QString>& target)
{
    const QString into = target.value_or(db::AppDatabase::databaseFile());
    return runFileJob([source, into] { replaceDatabaseFileNow(source, into); });
}

QFuture<void> BackupService::whileClosed(Step close, Step work, Step reopen)
{
    QObject* app = QCoreApplication::instance();
    // The first failure is the one that follows the reopen.
    auto failure = std::make_shared<std::exception_ptr>();
    const auto keepFirst = [failure](std::exception_ptr error) {
        if (!*failure)
            *failure = error;
    };
    // A job that ends without an answer counts as done.
    const auto settled = [app](const Step& step) {
        return [app, step] { return doneEvenIfCancelled(step ? step() : QtFuture::makeReadyFuture(), app); };
    };
    // After a failed close the database may still be open: its file is left alone.
    QFuture<void> worked = Flow(app, keepFirst).then(settled(close)).then(settled(work)).start();
    // Reopens in every case.
    Flow reopened(app, keepFirst);
    reopened.then([app, worked] { return endOf(worked, app); }).then(settled(reopen));
    return thenOn(reopened.start(), app, [failure](QFuture<void>) {
        if (*failure)
            std::rethrow_exception(*failure);
    });
}

QFuture<void> BackupService::swapDatabase(const QString& path, Step close, Step reopen)
{
    return whileClosed(
        std::move(close), [path] { return replaceDatabaseFile(path); }, std::move(reopen));
}

} // namespace tavlo
