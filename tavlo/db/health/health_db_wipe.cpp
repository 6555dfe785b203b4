// The asynchronous forms of the bulk delete.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/wipe/wipe.h"

namespace tavlo::db {

QFuture<WipeCounts> HealthDb::wipeCounts()
{
    return _db.call<&db::wipe::wipeCounts>();
}

// Counting and deleting are a single call, so the caller needs no wipeCounts() first.
QFuture<WipeCounts> HealthDb::wipe(WipeKind kind)
{
    return _db.call<&db::wipe::wipe>(kind);
}

// The date is taken by value, so the work does not lean on the caller's variable.
QFuture<int> HealthDb::documentsChangedSince(QDateTime time)
{
    return _db.call<&db::wipe::documentsChangedSince>(std::move(time));
}

} // namespace tavlo::db
