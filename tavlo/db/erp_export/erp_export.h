#pragma once

// The export area: the whole live content of the database for the ERP, as a function of the
// worker's connection.
#include "tavlo/db/db_context.h"
#include "tavlo/db/erp_export/erp_export_types.h"
#include "tavlo/db/erp_export/export_date_text.h"

namespace tavlo::db::erp_export {

// The exported object, read in one transaction. Fails with KindedError(ErrorKind::range) naming
// the table and the row's GUID when a real number there is not finite (JSON cannot hold it).
ExportBundle buildExport(DbContext& c, const ExportRequest& request);

} // namespace tavlo::db::erp_export
