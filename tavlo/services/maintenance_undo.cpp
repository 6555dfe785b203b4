#include "tavlo/services/maintenance_undo.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/services/settings.h"

#include <QFile>
#include <QFileInfo>

namespace tavlo {

std::function<QString()> MntUndo::folder = [] { return db::AppDirs::supportDir(); };

void MntUndo::recordPoint(Settings& settings, const undo_point::Taken& taken)
{
    settings.setMaintUndo(taken.path, QString(), taken.at);
}

void MntUndo::clearPoint(Settings& settings)
{
    settings.clearMaintUndo();
}

QFuture<bool> MntUndo::pending(Settings& settings)
{
    const QString path = settings.maintUndoPath();
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(false);
    const std::optional<QDateTime> at = settings.maintUndoAt();
    if (!QFileInfo(path).isFile() || !at || !at->isValid()) {
        settings.clearMaintUndo();
        return QtFuture::makeReadyFuture(false);
    }
    return QtFuture::makeReadyFuture(true);
}

void MntUndoDrop::dropIfNewer(Settings& settings, const std::optional<QDateTime>& time)
{
    const QString path = settings.maintUndoPath();
    if (path.isEmpty() || !undo_point::newerThan(settings.maintUndoAt(), time))
        return;
    MntUndo::clearPoint(settings);
    QFile::remove(path);
}

} // namespace tavlo
