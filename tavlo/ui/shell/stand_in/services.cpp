/*
 * Returns a finished future at once, so the warm-up does nothing.
 */
#include "tavlo/ui/shell/stand_in/services.h"

#include "tavlo/db/app_database.h"

namespace tavlo {

QFuture<void> ListWarmup::run(db::AppDatabase&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
