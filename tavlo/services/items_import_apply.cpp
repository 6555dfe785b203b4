// The writing of an items import plan, item after item.
#include "tavlo/core/background_pool.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/settings.h"

namespace tavlo {

QFuture<ImportResult> CsvImport::apply(db::AppDatabase& database, const Settings& settings, ImportPlan plan)
{
    return apply(database, settings, sharedFreedOnPool(std::move(plan)));
}

QFuture<ImportResult> CsvImport::apply(
    db::AppDatabase& database, const Settings& settings, std::shared_ptr<const ImportPlan> plan)
{
    db::ItemsImportTerms terms;
    if (settings.defaultUnit() >= 1)
        terms.defaultUnit = settings.defaultUnit();
    if (settings.taxEnabled()) {
        terms.saleTax = settings.saleTaxRate();
        terms.purchaseTax = settings.purchaseTaxRate();
    }
    // One job, outside any transaction: each item's save commits on its own. The worker reads the
    // plan's rows where they are.
    using Rows = std::vector<ImportRow>;
    return database.catalogue().importItems(std::shared_ptr<const Rows>(plan, &plan->adds),
        std::shared_ptr<const Rows>(plan, &plan->updates), terms);
}

} // namespace tavlo
