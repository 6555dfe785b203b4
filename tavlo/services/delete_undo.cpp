#include "tavlo/services/delete_undo.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/services/settings.h"

#include <QFile>
#include <QFileInfo>

namespace tavlo {

std::function<QString()> DeleteUndo::folder = [] { return db::AppDirs::supportDir(); };

void DeleteUndo::recordPoint(Settings& settings, const undo_point::Taken& taken, db::WipeKind kind)
{
    settings.setDeleteUndo(taken.path, db::wipeKindName(kind), taken.at);
}

void DeleteUndo::clearPoint(Settings& settings)
{
    settings.clearDeleteUndo();
}

QFuture<std::optional<db::WipeKind>> DeleteUndo::pending(Settings& settings)
{
    const QString path = settings.deleteUndoPath();
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<db::WipeKind>());
    const std::optional<QDateTime> at = settings.deleteUndoAt();
    if (!QFileInfo(path).isFile() || !at || !at->isValid()) {
        settings.clearDeleteUndo();
        return QtFuture::makeReadyFuture(std::optional<db::WipeKind>());
    }
    return QtFuture::makeReadyFuture(db::wipeKindFromName(settings.deleteUndoKind()));
}

void DeleteUndo::dropIfNewer(Settings& settings, const std::optional<QDateTime>& time)
{
    const QString path = settings.deleteUndoPath();
    if (path.isEmpty() || !undo_point::newerThan(settings.deleteUndoAt(), time))
        return;
    settings.clearDeleteUndo();
    QFile::remove(path);
}

} // namespace tavlo
