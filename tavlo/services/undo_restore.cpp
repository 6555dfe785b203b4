#include "tavlo/services/undo_restore.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/db/failed_future.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace tavlo {

namespace {

// Swaps `path` in; `after` runs only once the swap succeeded.
QFuture<void> swapThenDrop(
    const QString& path, UndoRestore::Step close, UndoRestore::Step reopen, std::function<void()> after)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return db::failedFuture<void>(
            std::make_exception_ptr(KindedError(ErrorKind::file, QStringLiteral("Nothing to undo"))));
    return thenOn(BackupService::swapDatabase(path, std::move(close), std::move(reopen)),
        QCoreApplication::instance(), [after](QFuture<void> done) {
            done.waitForFinished(); // rethrows the failure
            after();
        });
}

// The live data is now as it was at `at`: a point made after that holds a state that no longer
// came before the live one, and swapping it in would take away what the undo brought back.
void dropNewerThan(Settings& settings, const std::optional<QDateTime>& at)
{
    DeleteUndo::dropIfNewer(settings, at);
    MntUndoDrop::dropIfNewer(settings, at);
    const QString import = settings.importUndoPath();
    if (!import.isEmpty()) {
        const QFileInfo file(import);
        if (!file.isFile() || !at || file.lastModified() > *at)
            settings.setImportUndoPath(QString());
    }
}

} // namespace

QFuture<void> UndoRestore::undoDelete(Settings& settings, Step close, Step reopen)
{
    QPointer<Settings> keep(&settings);
    const QString path = settings.deleteUndoPath();
    const std::optional<QDateTime> at = settings.deleteUndoAt();
    return swapThenDrop(path, std::move(close), std::move(reopen), [keep, path, at] {
        if (!keep)
            return;
        keep->clearDeleteUndo();
        QFile::remove(path);
        dropNewerThan(*keep, at);
    });
}

QFuture<void> UndoRestore::undoRepair(Settings& settings, Step close, Step reopen)
{
    QPointer<Settings> keep(&settings);
    const QString path = settings.maintUndoPath();
    const std::optional<QDateTime> at = settings.maintUndoAt();
    return swapThenDrop(path, std::move(close), std::move(reopen), [keep, path, at] {
        if (!keep)
            return;
        keep->clearMaintUndo();
        QFile::remove(path);
        dropNewerThan(*keep, at);
    });
}

QFuture<void> UndoRestore::undoImport(Settings& settings, Step close, Step reopen)
{
    QPointer<Settings> keep(&settings);
    const QString path = settings.importUndoPath();
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        settings.setImportUndoPath(QString());
        return db::failedFuture<void>(
            std::make_exception_ptr(KindedError(ErrorKind::file, QStringLiteral("Nothing to undo"))));
    }
    // Read before the swap: the time of the state it brings back.
    const QDateTime madeAt = QFileInfo(path).lastModified();
    return swapThenDrop(path, std::move(close), std::move(reopen), [keep, path, madeAt] {
        if (!keep)
            return;
        const QString shop = keep->importUndoShop();
        keep->setImportUndoPath(QString());
        QFile::remove(path);
        keep->setShopName(shop);
        DeleteUndo::dropIfNewer(*keep, madeAt);
        MntUndoDrop::dropIfNewer(*keep, madeAt);
    });
}

} // namespace tavlo
