/*
 * Keeps the Settings record of the last bulk delete's undo copy in step with the copy file on
 * disk. The callbacks built by book let the undo point open, confirm or clear that record. pending
 * reads it back later and settles a record that is still open, while dropIfNewer lets go of record
 * and file together.
 */
#include "tavlo/services/delete_undo.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tavlo {

std::function<QString()> DeleteUndo::folder = [] { return db::AppDirs::supportDir(); };

undo_point::Book DeleteUndo::book(Settings& settings, db::WipeKind kind)
{
    // The callbacks can outlive the settings object; the pointer then turns null and each of them
    // does nothing.
    QPointer<Settings> keep(&settings);
    undo_point::Book b;
    b.open = [keep, kind](const undo_point::Taken& taken) {
        if (keep)
            keep->openDeleteUndo(taken.path, db::wipeKindName(kind), taken.at);
    };
    b.confirm = [keep] {
        if (keep)
            keep->confirmDeleteUndo();
    };
    b.clear = [keep] {
        if (keep)
            keep->clearDeleteUndo();
    };
    // With the settings gone there is nothing left to wait for, so a finished future is returned.
    b.settled = [keep] { return keep ? keep->settled() : QtFuture::makeReadyFuture(); };
    return b;
}

QFuture<std::optional<db::WipeKind>> DeleteUndo::pending(Settings& settings)
{
    using Answer = std::optional<db::WipeKind>;
    const QString path = settings.deleteUndoPath();
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(Answer());
    const std::optional<QDateTime> at = settings.deleteUndoAt();
    // Without its file or a valid time the record cannot be used, so it is cleared here.
    if (!QFileInfo(path).isFile() || !at || !at->isValid()) {
        settings.clearDeleteUndo();
        return QtFuture::makeReadyFuture(Answer());
    }
    if (!settings.deleteUndoOpen())
        return QtFuture::makeReadyFuture(db::wipeKindFromName(settings.deleteUndoKind()));
    // While the action still runs its outcome is open, so the answer is none and the record stays.
    if (undo_point::actionRunning(path))
        return QtFuture::makeReadyFuture(Answer());
    QPointer<Settings> keep(&settings);
    return thenOn(
        undo_point::actionCommitted(path), QCoreApplication::instance(), [keep, path](bool committed) {
            // The record may have moved on meanwhile; only the point that was judged is settled.
            if (!keep || keep->deleteUndoPath() != path || !keep->deleteUndoOpen())
                return keep && !keep->deleteUndoPath().isEmpty() && !keep->deleteUndoOpen()
                    ? db::wipeKindFromName(keep->deleteUndoKind())
                    : Answer();
            if (!committed) {
                keep->clearDeleteUndo();
                QFile::remove(path);
                return Answer();
            }
            keep->confirmDeleteUndo();
            return db::wipeKindFromName(keep->deleteUndoKind());
        });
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
