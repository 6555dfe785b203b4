#pragma once

// Data in and out: the ERP exchange file's import and export, and the sample data set.
// Reached as db.exchange() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

namespace tavlo::db {

class ExchangeDb : DbArea {
public:
    // Records the GUIDs of sample rows in tblTavloSample, in one transaction.
    QFuture<void> markSamples(QStringList guids);
    // The sample data set (tavlo/db/samples/sample_types.h): its units, made when missing, then
    // its attribute, groups, items, parties and documents dated before `now`; answers the GUIDs
    // written (samples::writeDocuments).
    QFuture<SampleUnits> sampleUnits();
    QFuture<QStringList> writeSampleDocuments(SampleUnits units, QDateTime now);

    // The ERP exchange file (tavlo/db/erp_import/erp_import_types.h).
    // What an import's preview compares the file with, the link record stored under `linkKey`
    // included.
    QFuture<ErpImportFacts> erpImportFacts(QString linkKey);
    // Whether the shop holds data of its own (beyond the sample set and the defaults).
    QFuture<bool> erpHasOwnData();
    // Writes the file in one transaction (erp_import::writeImport).
    QFuture<ErpImportWritten> erpImport(ErpImportInput input);
    // The export for the ERP, read in one transaction (tavlo/db/erp_export/erp_export_types.h).
    QFuture<ExportBundle> erpExport(ExportRequest request);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
