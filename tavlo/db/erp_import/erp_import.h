#pragma once

#include "tavlo/db/db_context.h"

#include <QDateTime>

namespace tavlo::db::erp_import {

// Empties the shop's catalogue, parties, documents, stock records, drafts and sample marks ahead
// of a first ERP import, in one statement a table, referring rows first. Pay and delivery
// methods, and expense kinds, are retired (not removed: documents elsewhere may name them) when
// the file brings its own. Joins the caller's transaction.
void wipeForFirstImport(DbContext& c, bool retireMethods, bool retireExpenseKinds, const QDateTime& now);

// The highest Ord of the live groups, 0 when there is none or it is lower.
qint64 highestLiveGroupOrd(DbContext& c);

} // namespace tavlo::db::erp_import
