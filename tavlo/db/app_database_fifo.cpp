// Where the FIFO costing plugs into the opening writes. The FIFO engine is not built yet; until it
// is, recording opening costs and re-costing change nothing, so the opening quantities are written
// and the unit costs of the moves stay as they were posted.
#include "tavlo/db/app_database.h"

namespace tavlo::db {

void AppDatabase::ensureOpeningCosts(DbContext& c, const std::vector<qint64>& mids)
{
    Q_UNUSED(c);
    Q_UNUSED(mids);
}

void AppDatabase::fifoRecost(DbContext& c, const std::vector<qint64>& mids, std::optional<QDateTime> from)
{
    Q_UNUSED(c);
    Q_UNUSED(mids);
    Q_UNUSED(from);
}

} // namespace tavlo::db
