#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

class Settings;

// Bringing an undo point back: the swap of its copy for the live database and, only after a
// successful swap, the records each kind lets go of. A failed swap leaves the record and the file,
// so the undo can be tried again (the database is reopened in every case).
class UndoRestore {
public:
    UndoRestore() = delete;
    using Step = std::function<QFuture<void>()>;

    static QString importFileName() { return QStringLiteral("before-olvane-import.sqlite"); }

    // The last bulk delete: its own point goes, and so does every point made after it (the
    // repair point deleted; the ERP-import path emptied, its file staying, also when the file is
    // missing). An older point stays.
    static QFuture<void> undoDelete(Settings& settings, Step close, Step reopen);
    // The last data-check repair: the same, the delete point taking the repair point's place.
    static QFuture<void> undoRepair(Settings& settings, Step close, Step reopen);
    // The last ERP import: its own point goes, the shop name comes back, and the delete and
    // repair points newer than the import file are dropped.
    static QFuture<void> undoImport(Settings& settings, Step close, Step reopen);
};

} // namespace tavlo
