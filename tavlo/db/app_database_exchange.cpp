// The asynchronous forms of the exchange with the ERP.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/erp_export/erp_export.h"
#include "tavlo/db/erp_import/erp_import.h"

namespace tavlo::db {

QFuture<ErpImportFacts> AppDatabase::erpImportFacts(QString linkKey)
{
    return call<&erp_import::importFacts>(std::move(linkKey));
}

QFuture<bool> AppDatabase::erpHasOwnData()
{
    return call<&erp_import::hasOwnData>();
}

QFuture<ErpImportWritten> AppDatabase::erpImport(ErpImportInput input)
{
    // The whole input moves into the job, so the worker writes from its own data. call opens no
    // transaction, which leaves that to writeImport.
    return call<&erp_import::writeImport>(std::move(input));
}

QFuture<ExportBundle> AppDatabase::erpExport(ExportRequest request)
{
    // The request likewise belongs to the job once this returns.
    return call<&erp_export::buildExport>(std::move(request));
}

} // namespace tavlo::db
