/*
 * Builds the home page and starts the data repair dialog, moving the close and reopen callbacks on
 * to it and passing the database pointer along even when null.
 */
#include "tavlo/ui/routes/shell_routes.h"

#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/repair/data_repair_dialog.h"

namespace tavlo {

QWidget* homePage(QWidget* parent)
{
    return new DashboardPage(parent);
}

QFuture<bool> openDataRepair(const ControlContext& ctx, Settings* settings, db::AppDatabase* database,
    std::function<QFuture<void>()> close, std::function<QFuture<void>()> reopen)
{
    return showDataRepair(ctx, settings, database, std::move(close), std::move(reopen));
}

} // namespace tavlo
