#include "tavlo/db/start_probe.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"

namespace tavlo::db {

int probeOpen(DbContext& c)
{
    return int(c.select(QStringLiteral("SELECT 1")).size());
}

QFuture<int> probeOpen(AppDatabase& database)
{
    return database.run([](DbContext& c) { return probeOpen(c); });
}

} // namespace tavlo::db
