// The asynchronous forms of the bulk delete.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/wipe/wipe.h"

namespace tavlo::db {

QFuture<WipeCounts> AppDatabase::wipeCounts()
{
    return call<&db::wipe::wipeCounts>();
}

QFuture<WipeCounts> AppDatabase::wipe(WipeKind kind)
{
    return call<&db::wipe::wipe>(kind);
}

QFuture<int> AppDatabase::documentsChangedSince(QDateTime time)
{
    return call<&db::wipe::documentsChangedSince>(std::move(time));
}

} // namespace tavlo::db
