#pragma once

#include <QFuture>
#include <QString>

#include <memory>

class QWidget;

namespace tavlo {

class FileOps;
class TableSaveDialogs;

// "Export log": asks where to save the diagnostics log (`title` over the save dialog, its own
// when empty), asks before replacing a file that is there, writes the log off the UI thread
// through `files` (the real files when null) and then shows `saved` in `where`'s snack bar.
// `saved` follows every answer of the dialogs, a cancel or a refused replace too: the user asked
// for the export and it has returned. A failed write is not said; the future fails with it, for
// the caller's error route. A dialog that ended without an answer (its screen went) ends the
// future quietly, and nothing is said once `where` is gone. UI thread only.
QFuture<void> saveDiagLog(QWidget* where, std::shared_ptr<TableSaveDialogs> dialogs, const QString& title,
    const QString& saved, FileOps* files = nullptr);

} // namespace tavlo
