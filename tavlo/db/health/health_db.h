#pragma once

// The shop file's health: the bulk delete and the data check's steps and repairs.
// Reached as db.health() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>

#include <functional>
#include <optional>
#include <vector>

namespace tavlo::db {

class HealthDb : DbArea {
public:
    // Bulk delete (tavlo/db/wipe/wipe_types.h).
    // What each kind would remove; only reads.
    QFuture<WipeCounts> wipeCounts();
    // Deletes the kind in one transaction, with the FIFO re-cost after the sales, purchases and
    // warehouse kinds. Answers what it removed, counted inside that transaction (the kind's
    // counters; `wipeRowTotal` gives the number). A failure changes nothing.
    QFuture<WipeCounts> wipe(WipeKind kind);
    // Invoices, vouchers, settlements and transfers, live or deleted, created or changed later
    // than `time` cut to whole seconds; an invalid time counts them all.
    QFuture<int> documentsChangedSince(QDateTime time);

    // The data check (tavlo/db/maintenance/mnt_session.h): one step of it on the worker, and its
    // repairs in one transaction, with the openings brought in line after them when asked.
    QFuture<void> maintenanceStep(std::function<void(MntSession&)> step);
    QFuture<int> maintenanceRepair(std::function<int(MntSession&)> repairs, bool reconcileOpenings);
    // Picture rows holding a text longer than bigLimit characters; a row's five texts (none when
    // it is gone), and their rewrite, the first kept where none is given (answers the rows changed).
    QFuture<std::vector<qint64>> bigPictureIds(qint64 bigLimit);
    QFuture<std::optional<MntPictureTexts>> pictureRow(qint64 id);
    QFuture<int> writePictureRow(qint64 id, MntPictureTexts texts);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
