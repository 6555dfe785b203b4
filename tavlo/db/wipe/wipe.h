#pragma once

// The bulk delete: empties the shop's data of one kind in one transaction, counts in advance what
// each kind would remove, and counts the documents changed since a moment. The document kinds are
// removed for real; suppliers, customers and items are deleted logically, and only those nothing
// uses. Master data (currencies, units, pay methods, expense kinds, groups, stores, prices,
// pictures) always stays.
#include "tavlo/db/db_context.h"
#include "tavlo/db/wipe/wipe_types.h"

#include <QDateTime>

#include <unordered_set>

namespace tavlo::db::wipe {

// The ids named as CSid by a live sale or purchase invoice or a live voucher. Parked tickets,
// deleted documents and stock documents do not count.
std::unordered_set<qint64> partiesInUse(DbContext& c);

// Only reads.
WipeCounts wipeCounts(DbContext& c);

// Deletes the kind and, after a document kind, re-costs every item by FIFO, all in one transaction
// (or inside the caller's). Returns what it removed, counted inside that transaction: the counters
// of the kind (others 0), for suppliers, customers and items with those it left because they are
// in use, so that `wipeRowTotal` of the answer is the number removed. A failure anywhere rolls
// everything back and is raised again.
WipeCounts wipe(DbContext& c, WipeKind kind);

// Invoices, vouchers, settlements and transfers, live or deleted, created or changed later than
// `time` cut to whole seconds; an invalid time counts them all.
int documentsChangedSince(DbContext& c, const QDateTime& time);

} // namespace tavlo::db::wipe
