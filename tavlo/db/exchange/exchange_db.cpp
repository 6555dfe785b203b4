// The asynchronous forms of the exchange with the ERP and of the sample data set.
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/erp_export/erp_export.h"
#include "tavlo/db/erp_import/erp_import.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/samples/samples.h"

namespace tavlo::db {

QFuture<ErpImportFacts> ExchangeDb::erpImportFacts(QString linkKey)
{
    // The worker function is a template argument, so the values passed on must follow its
    // parameters after the context in order and type.
    return _db.call<&erp_import::importFacts>(std::move(linkKey));
}

QFuture<bool> ExchangeDb::erpHasOwnData()
{
    return _db.call<&erp_import::hasOwnData>();
}

// writeImport dereferences input.file untested, so it must be set before the call; the callbacks
// in the input run during the import, inside its transaction.
QFuture<ErpImportWritten> ExchangeDb::erpImport(ErpImportInput input)
{
    return _db.call<&erp_import::writeImport>(std::move(input));
}

QFuture<ExportBundle> ExchangeDb::erpExport(ExportRequest request)
{
    return _db.call<&erp_export::buildExport>(std::move(request));
}

QFuture<void> ExchangeDb::markSamples(QStringList guids)
{
    return _db.call<&reports::markSamples>(std::move(guids));
}

QFuture<SampleUnits> ExchangeDb::sampleUnits()
{
    return _db.call<&samples::units>();
}

// `units` is what sampleUnits() answered, so a caller waits for that future first.
QFuture<QStringList> ExchangeDb::writeSampleDocuments(SampleUnits units, QDateTime now)
{
    return _db.call<&samples::writeDocuments>(units, std::move(now));
}

} // namespace tavlo::db
