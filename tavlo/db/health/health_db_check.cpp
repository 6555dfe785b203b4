// The asynchronous forms of the data check's steps and repairs.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/maintenance/maintenance.h"
#include "tavlo/db/maintenance/mnt_session.h"

namespace tavlo::db {

// The step runs later and on another thread, so whatever it captures by reference must live until
// the future has finished.
QFuture<void> HealthDb::maintenanceStep(std::function<void(MntSession&)> step)
{
    return _db.call<&maintenance::runStep>(std::move(step));
}

// The repairs and the flag for the openings travel in one call, which leaves no gap between them
// for other work.
QFuture<int> HealthDb::maintenanceRepair(std::function<int(MntSession&)> repairs, bool reconcileOpenings)
{
    return _db.call<&maintenance::repair>(std::move(repairs), reconcileOpenings);
}

QFuture<std::vector<qint64>> HealthDb::bigPictureIds(qint64 bigLimit)
{
    return _db.call<&maintenance::bigPictureIds>(bigLimit);
}

QFuture<std::optional<MntPictureTexts>> HealthDb::pictureRow(qint64 id)
{
    return _db.call<&maintenance::pictureRow>(id);
}

// The texts are taken by value and moved on, so the caller may change its own at once.
QFuture<int> HealthDb::writePictureRow(qint64 id, MntPictureTexts texts)
{
    return _db.call<&maintenance::writePictureRow>(id, std::move(texts));
}

} // namespace tavlo::db
