#pragma once

// The schema area: creation of a new file, the upgrade of older ones, the steps of every open, the
// default rows, the meta store, the file copy and the row counts, as functions of the worker's
// connection.
#include "tavlo/db/db_context.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db::schema_setup {

// The schema version this program reads and writes.
constexpr int kSchemaVersion = 11;

// The live-row counts under "items", "parties", "sales", "purchases", "vouchers", "counts".
using Counts = std::vector<std::pair<QString, qint64>>;

// Creation of a new file, the upgrade of older files to version 11 and the steps of every open.
// Migration steps.
void create(DbContext& c);
// Creates the table unless sqlite_master lists one of that name.
void createTable(DbContext& c, const QString& table);
// Adds the column unless the table has one of that name in any case; true when it added it.
bool addColumn(DbContext& c, const QString& table, const QString& column);
void upgrade(DbContext& c, int from);
void beforeOpen(DbContext& c);
// The reconciliation of every item's openings, run only when a write since the last one may have
// set them apart (triggers leave a mark in tblTavloMeta) or the file does not carry the triggers yet.
void reconcileOpeningsIfChanged(DbContext& c);
void seedDefaults(DbContext& c);
// The kept FIFO tails' table and its triggers, once per connection; a file that lacks a trigger
// has its tails dropped.
void armFifoTails(DbContext& c);
// The kept move sums' table and its triggers, made when any is missing; a file that lacked a
// trigger has its sums dropped.
void armMoveSums(DbContext& c);

// The meta store and the row counts.
std::optional<QString> metaGet(DbContext& c, const QString& key);
void metaSet(DbContext& c, const QString& key, const QString& value);
Counts counts(DbContext& c);

} // namespace tavlo::db::schema_setup
