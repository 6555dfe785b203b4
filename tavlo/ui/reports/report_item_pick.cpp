/*
 * Runs the item picker and turns the picked entry into a full item view, read from the catalogue
 * by its id. The steps run in one flow, while the caller holds a future that the flow fills, fails
 * or leaves without a result.
 */
#include "tavlo/ui/reports/report_item_pick.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/pickers.h"

#include <QPromise>

#include <memory>

namespace tavlo {

QFuture<std::optional<db::ItemView>> pickReportItem(
    const ControlContext& ctx, db::AppDatabase& database, const QString& currency)
{
    auto source = std::make_shared<AppItemSource>(&database);
    // QPromise cannot be copied, so the handlers share one through a pointer.
    auto answer = std::make_shared<QPromise<std::optional<db::ItemView>>>();
    answer->start();
    // The failure travels in the answer to the page's own flow, which routes it.
    Flow(ctx.screen.data(), [answer](std::exception_ptr error) { answer->setException(error); })
        .then([ctx, source, currency] { return pickItem(ctx, *source, currency); })
        .then([&database](const std::optional<ItemEntry>& entry) {
            if (!entry)
                throw Flow::Stop();
            return database.catalogue().itemById(entry->mid);
        })
        .then([answer](const std::optional<db::ItemView>& found) { answer->addResult(found); })
        .finally([answer] { answer->finish(); })
        .start();
    return answer->future();
}

} // namespace tavlo
