#include "tavlo/services/data_repair.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/file_check.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/db/log_fold.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>

namespace tavlo {

static_assert(DataRepair::setsKept == db::SetAside::setsKept);

namespace {

void addRepairChoice(std::vector<RestoreChoice>& out, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const QDateTime time = info.lastModified();
    if (!time.isValid())
        return;
    out.push_back({ path, time });
}

} // namespace

DbCheck DataRepair::verdict(const QStringList& lines)
{
    if (lines.size() == 1 && lines.first() == QLatin1String("ok"))
        return { DbHealth::ok, QString() };
    return { DbHealth::damaged, lines.mid(0, linesShown).join(u'\n') };
}

QFuture<DbCheck> DataRepair::checkLive(db::AppDatabase& database)
{
    QFuture<QStringList> lines;
    try {
        lines = db::quickCheck(database);
    } catch (...) {
        return QtFuture::makeReadyFuture(
            DbCheck { DbHealth::damaged, errorMessage(std::current_exception()) });
    }
    return lines.then([](QFuture<QStringList> done) {
        try {
            return verdict(done.result());
        } catch (...) {
            return DbCheck { DbHealth::damaged, errorMessage(std::current_exception()) };
        }
    });
}

DbCheck DataRepair::checkFile(const QString& path, bool readOnly)
{
    if (!QFileInfo::exists(path))
        return { DbHealth::none, QString() };
    try {
        return verdict(db::quickCheckFile(path, readOnly));
    } catch (...) {
        return { DbHealth::damaged, errorMessage(std::current_exception()) };
    }
}

namespace {

KindedError notUsable()
{
    return KindedError(ErrorKind::format, QStringLiteral("not a usable Tavlo backup"));
}

// A SQLite file of this program's schema or older, else not usable.
void checkUsableHeader(const QString& path)
{
    std::optional<quint32> version;
    try {
        if (QFileInfo(path).isFile())
            version = BackupService::headerVersion(path);
    } catch (...) {
    }
    if (!version || db::isNewerSchema(qint32(*version), BackupService::newestSchema))
        throw notUsable();
}

} // namespace

void DataRepair::checkUsable(const QString& path)
{
    checkUsableHeader(path);
    QStringList lines;
    if (db::hasLog(path)) {
        // A restore takes the file's own log into it, so the file is checked as it would come back
        // with its log, on a copy of both (the picked files are not touched).
        const QString scratch = db::AppDatabase::databaseFile() + QStringLiteral(".checking");
        try {
            lines = db::copyWithOwnLog(path, scratch);
        } catch (const db::LogNotTakenError& e) {
            throw RestoreLogError(path, e.message());
        } catch (...) {
            throw notUsable();
        }
        QFile::remove(scratch);
        if (verdict(lines).health != DbHealth::ok) {
            // A sound file with a log that does not go into it: not restored without that log.
            bool aloneSound = false;
            try {
                aloneSound = verdict(db::quickCheckFileAlone(path)).health == DbHealth::ok;
            } catch (...) {
            }
            if (aloneSound)
                throw RestoreLogError(path, lines.value(0));
            throw notUsable();
        }
        return;
    }
    try {
        lines = db::quickCheckFileAlone(path);
    } catch (...) {
        throw notUsable();
    }
    if (verdict(lines).health != DbHealth::ok)
        throw notUsable();
}

bool DataRepair::usable(const QString& path)
{
    try {
        checkUsable(path);
        return true;
    } catch (...) {
        return false;
    }
}

QFuture<std::vector<RestoreChoice>> DataRepair::copies(const QString& backupFolder)
{
    std::vector<RestoreChoice> out;
    if (!backupFolder.trimmed().isEmpty() && QDir(backupFolder).exists()) {
        const QFileInfoList entries
            = QDir(backupFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : entries) {
            const QString name = info.fileName();
            if (name.startsWith(QLatin1String("tavlo-backup")) && name.endsWith(QLatin1String(".sqlite")))
                addRepairChoice(out, info.filePath());
        }
    }
    const QDir support(db::AppDirs::supportDir());
    addRepairChoice(out, support.filePath(DeleteUndo::fileName()));
    addRepairChoice(out, support.filePath(QStringLiteral("before-olvane-import.sqlite")));
    std::stable_sort(out.begin(), out.end(),
        [](const RestoreChoice& a, const RestoreChoice& b) { return a.time > b.time; });
    return QtFuture::makeReadyFuture(std::move(out));
}

QFuture<std::optional<RestoreChoice>> DataRepair::newestUsable(const QString& backupFolder)
{
    return copies(backupFolder).then([](std::vector<RestoreChoice> found) {
        for (const RestoreChoice& choice : found) {
            if (usable(choice.path))
                return std::optional<RestoreChoice>(choice);
        }
        return std::optional<RestoreChoice>();
    });
}

std::optional<RestoreChoice> DataRepair::lastWork(const QString& keptAtOpen)
{
    if (keptAtOpen.isEmpty() || !QFileInfo(keptAtOpen).isFile() || !db::hasLog(keptAtOpen))
        return std::nullopt;
    const QDateTime time = QFileInfo(keptAtOpen).lastModified();
    if (!time.isValid())
        return std::nullopt;
    return RestoreChoice { keptAtOpen, time };
}

QString DataRepair::setAsideNow(const QString& databaseFile, bool move, const QDateTime& at)
{
    const QString base = db::SetAside::keep(databaseFile, move, at);
    Diag::log(QStringLiteral("app"), QStringLiteral("repair: damaged database kept as ") + base);
    return base;
}

QFuture<QString> DataRepair::setAside(const QString& databaseFile, bool move)
{
    return runFileJob(
        [databaseFile, move] { return setAsideNow(databaseFile, move, QDateTime::currentDateTime()); });
}

QFuture<void> DataRepair::startEmpty()
{
    return runFileJob([] {
        // The journal files move too, so nothing of the old file is left under its name. The set
        // is then the only file with the shop's data: no later set-aside trims it.
        const QString file = db::AppDatabase::databaseFile();
        const QString base
            = db::SetAside::keep(file, true, QDateTime::currentDateTime(), {}, db::SetAside::Owner::shop);
        db::SetAside::forgetRestored(file);
        Diag::log(QStringLiteral("app"), QStringLiteral("repair: damaged database kept as ") + base);
        Diag::log(QStringLiteral("app"), QStringLiteral("repair: started with an empty database"));
    });
}

QFuture<void> DataRepair::restore(const QString& copy)
{
    return runFileJob([copy] {
        checkUsableHeader(copy);
        const QString file = db::AppDatabase::databaseFile();
        // The chosen copy is taken in hand before anything is set aside or trimmed: it may itself
        // be one of the kept sets, which the trimming would otherwise delete. Its set is kept. Its
        // own log (a set's, or one beside a file copied out of a running shop) comes with it, and
        // the copy is checked as it will be put in place.
        QString staged;
        try {
            staged = BackupService::stageReplacement(copy, file);
        } catch (const RestoreLogError&) {
            // A damaged file is not usable, log or not; a sound one is refused for its log.
            bool aloneSound = false;
            try {
                aloneSound = verdict(db::quickCheckFileAlone(copy)).health == DbHealth::ok;
            } catch (...) {
            }
            if (!aloneSound)
                throw notUsable();
            throw;
        }
        try {
            if (verdict(db::quickCheckFileAlone(staged)).health != DbHealth::ok)
                throw notUsable();
        } catch (const KindedError&) {
            QFile::remove(staged);
            throw;
        } catch (...) {
            QFile::remove(staged);
            throw notUsable();
        }
        if (QFileInfo::exists(file)) {
            const QString base = db::SetAside::keep(
                file, false, QDateTime::currentDateTime(), { db::SetAside::setOf(file, copy) });
            Diag::log(QStringLiteral("app"), QStringLiteral("repair: damaged database kept as ") + base);
        }
        const QString set = db::SetAside::setOf(file, copy);
        const bool shops = !set.isEmpty() && db::SetAside::isShops(set);
        BackupService::putStagedInPlace(staged, file);
        // The shop's data is live again: its set is trimmed as any other from now on, and the file
        // in place is the shop's. Any other copy put in place is not, until the shop works on it.
        if (!set.isEmpty())
            db::SetAside::release(set);
        if (shops)
            db::SetAside::forgetRestored(file);
        else
            db::SetAside::noteRestored(file);
        Diag::log(QStringLiteral("app"), QStringLiteral("repair: database restored from ") + copy);
    });
}

void DataRepair::dropUndoPoints(Settings& settings)
{
    settings.setImportUndoPath(QString());
    DeleteUndo::dropIfNewer(settings, std::nullopt);
    MntUndoDrop::dropIfNewer(settings, std::nullopt);
}

QFuture<void> DataRepair::restoreFromFile(const QString& path, Settings* settings,
    std::function<QFuture<void>()> close, std::function<QFuture<void>()> reopen)
{
    QPointer<Settings> keep(settings);
    QObject* app = QCoreApplication::instance();
    // A restore that ended without an answer still drops the undo points.
    const auto restoreThenDrop = [path, keep, app] {
        return thenOn(restore(path), app, [keep](QFuture<void> restored) {
            restored.waitForFinished(); // rethrows the failure
            if (keep)
                dropUndoPoints(*keep);
        });
    };
    return Flow(app, nullptr)
        // Checked before the database closes, so a refused file changes nothing; the whole-file
        // check of a large file takes seconds, so it runs off the calling thread.
        .then([path] { return runFileJob([path] { checkUsable(path); }); })
        .then([close, reopen, restoreThenDrop] {
            return BackupService::whileClosed(close, restoreThenDrop, reopen);
        })
        .start();
}

} // namespace tavlo
