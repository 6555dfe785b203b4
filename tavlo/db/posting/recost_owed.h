#pragma once

// The mark of a full FIFO re-cost that is owed: written inside the transaction of a change whose
// re-cost runs after it (and at the start of every full run), cleared when a full run ends. A run
// cut off (the program killed, a failing chunk) leaves the mark, so the next open finishes the
// re-cost and the data check names it meanwhile.
#include "tavlo/db/db_context.h"

namespace tavlo::db::posting {

void markRecostOwed(DbContext& c);
void clearRecostOwed(DbContext& c);
bool recostOwed(DbContext& c);

} // namespace tavlo::db::posting
