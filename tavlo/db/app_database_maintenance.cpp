// The asynchronous forms of the data check's steps and repairs.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/maintenance/maintenance.h"
#include "tavlo/db/maintenance/mnt_session.h"

namespace tavlo::db {

// The step returns nothing, so its results have to leave through what it captures, and that must
// live until the future finishes.
QFuture<void> AppDatabase::maintenanceStep(std::function<void(MntSession&)> step)
{
    return call<&maintenance::runStep>(std::move(step));
}

// The reconcile flag travels with the repairs in one call, so the caller does not need to queue
// reconcileOpenings() as a separate job behind them.
QFuture<int> AppDatabase::maintenanceRepair(std::function<int(MntSession&)> repairs, bool reconcileOpenings)
{
    return call<&maintenance::repair>(std::move(repairs), reconcileOpenings);
}

QFuture<std::vector<qint64>> AppDatabase::bigPictureIds(qint64 bigLimit)
{
    return call<&maintenance::bigPictureIds>(bigLimit);
}

QFuture<std::optional<MntPictureTexts>> AppDatabase::pictureRow(qint64 id)
{
    return call<&maintenance::pictureRow>(id);
}

QFuture<int> AppDatabase::writePictureRow(qint64 id, MntPictureTexts texts)
{
    return call<&maintenance::writePictureRow>(id, std::move(texts));
}

} // namespace tavlo::db
