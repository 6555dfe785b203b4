#pragma once

// The ERP import area: the preview's reads and the writing of an exchange file into the shop, as
// functions of the worker's connection.
#include "tavlo/db/db_context.h"
#include "tavlo/db/erp_import/erp_import_types.h"

#include <QDateTime>

namespace tavlo::db::erp_import {

// Empties the shop's catalogue, parties, documents, stock records, drafts and sample marks ahead
// of a first ERP import, in one statement a table, referring rows first. Pay and delivery
// methods, and expense kinds, are retired (not removed: documents elsewhere may name them) when
// the file brings its own. Joins the caller's transaction.
void wipeForFirstImport(DbContext& c, bool retireMethods, bool retireExpenseKinds, const QDateTime& now);

// The highest Ord of the live groups, 0 when there is none or it is lower.
qint64 highestLiveGroupOrd(DbContext& c);

// Live rows whose GUID is not one of the sample set's, of the tables the shop's own work fills.
// Groups count unless their English name marks them as samples; parked tickets, count drafts and
// transfers count whatever they hold.
bool hasOwnData(DbContext& c);
// The link record stored under `linkKey` and what an import's preview compares the file with.
ErpImportFacts importFacts(DbContext& c, const QString& linkKey);

// Writes the file: the wipe of a first import, the currencies, units, pay methods, expense kinds,
// groups, items with their prices, opening costs and pictures, parties, the openings and the link
// record, in one transaction (any failure keeps nothing). Rows are matched by GUID (items also by
// code); a main currency updates the shop's own.
ErpImportWritten writeImport(DbContext& c, const ErpImportInput& input);

} // namespace tavlo::db::erp_import
