// The writing of an items import plan, item after item.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/settings.h"

namespace tavlo {

QFuture<ImportResult> CsvImport::apply(db::AppDatabase& database, const Settings& settings, ImportPlan plan)
{
    db::ItemsImportTerms terms;
    if (settings.defaultUnit() >= 1)
        terms.defaultUnit = settings.defaultUnit();
    if (settings.taxEnabled()) {
        terms.saleTax = settings.saleTaxRate();
        terms.purchaseTax = settings.purchaseTaxRate();
    }
    // One job, outside any transaction: each item's save commits on its own.
    return database.catalogue().importItems(std::move(plan.adds), std::move(plan.updates), terms);
}

} // namespace tavlo
