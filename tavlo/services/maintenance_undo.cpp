/*
 * Keeps the settings' record of the repair undo point in step with its file. The callbacks from
 * book() let the guarded repair open, confirm or clear that record, and pending() later settles
 * one that was left open by asking whether its action committed. Settings may be destroyed while a
 * future runs, so the callbacks hold it through a QPointer.
 */
#include "tavlo/services/maintenance_undo.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tavlo {

std::function<QString()> MntUndo::folder = [] { return db::AppDirs::supportDir(); };

undo_point::Book MntUndo::book(Settings& settings)
{
    QPointer<Settings> keep(&settings);
    undo_point::Book b;
    b.open = [keep](const undo_point::Taken& taken) {
        if (keep)
            keep->openMaintUndo(taken.path, QString(), taken.at);
    };
    b.confirm = [keep] {
        if (keep)
            keep->confirmMaintUndo();
    };
    b.clear = [keep] {
        if (keep)
            keep->clearMaintUndo();
    };
    // Without Settings there is nothing to wait for, so a ready future lets the caller go on.
    b.settled = [keep] { return keep ? keep->settled() : QtFuture::makeReadyFuture(); };
    return b;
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
    if (!settings.maintUndoOpen())
        return QtFuture::makeReadyFuture(true);
    // The repair is still under way, so its record is left open and untouched.
    if (undo_point::actionRunning(path))
        return QtFuture::makeReadyFuture(false);
    QPointer<Settings> keep(&settings);
    return thenOn(
        undo_point::actionCommitted(path), QCoreApplication::instance(), [keep, path](bool committed) {
            // The record may have been cleared, replaced or confirmed during the wait; the answer
            // then comes from its present state and nothing is changed.
            if (!keep || keep->maintUndoPath() != path || !keep->maintUndoOpen())
                return keep && !keep->maintUndoPath().isEmpty() && !keep->maintUndoOpen();
            if (!committed) {
                keep->clearMaintUndo();
                QFile::remove(path);
                return false;
            }
            keep->confirmMaintUndo();
            return true;
        });
}

void MntUndoDrop::dropIfNewer(Settings& settings, const std::optional<QDateTime>& time)
{
    const QString path = settings.maintUndoPath();
    if (path.isEmpty() || !undo_point::newerThan(settings.maintUndoAt(), time))
        return;
    // The record goes before the file, so it never names a file already deleted here.
    settings.clearMaintUndo();
    QFile::remove(path);
}

} // namespace tavlo
