/*
 * Makes a copy of the database before an action and later answers questions about that copy. take
 * chains the copy, then the optional automatic backup, and answers with the path and time fixed at
 * its start. beginAction, endAction and actionRunning share one set of paths that lives in memory
 * only, so after a restart no path counts as running and actionCommitted has to compare the files
 * instead.
 */
#include "tavlo/services/undo_point.h"
#include "tavlo/core/flow.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/file_content.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/settings.h"

#include <QDir>
#include <QPointer>
#include <QSet>

namespace tavlo::undo_point {

QFuture<Taken> take(
    db::AppDatabase& database, Settings& settings, const QString& dir, const QString& fileName)
{
    Taken taken { QString(), QDateTime::currentDateTime() };
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        return db::failedFuture<Taken>(
            std::make_exception_ptr(AppError(QStringLiteral("The folder %1 cannot be created").arg(dir))));
    taken.path = QDir(dir).filePath(fileName);
    QPointer<Settings> keep(&settings);
    QPointer<db::AppDatabase> source(&database);
    return Flow(QCoreApplication::instance(), nullptr)
        .then([copied = database.backupTo(taken.path)] { return copied; })
        // The automatic backup tells its own failure: the point stands without it.
        .then([keep, source, taken] {
            // Settings may be gone by the time the copy is finished; the backup is then skipped
            // and the point is still answered.
            const QString folder = keep ? keep->backupDir() : QString();
            if (folder.isEmpty() || !keep)
                return QtFuture::makeReadyFuture();
            return BackupService(source.data()).autoBackup(folder, keep.data(), keep->shopName(), taken.path);
        })
        .startAnswering([taken] { return taken; });
}

namespace {

QSet<QString>& running()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

void beginAction(const QString& path)
{
    running().insert(path);
}

void endAction(const QString& path)
{
    running().remove(path);
}

bool actionRunning(const QString& path)
{
    return running().contains(path);
}

QFuture<bool> actionCommitted(const QString& path)
{
    // The live path is read here, by the caller, and not inside the job.
    return runFileJob([path, live = db::AppDirs::databaseFile()] {
        try {
            return !db::sameContent(path, live);
        } catch (...) {
            return true;
        }
    });
}

bool newerThan(const std::optional<QDateTime>& at, const std::optional<QDateTime>& than)
{
    // Equal times are not newer: 10:00 against 10:00 gives false. A missing `than` makes every
    // point newer.
    return !than || !at || !at->isValid() || *at > *than;
}

} // namespace tavlo::undo_point
