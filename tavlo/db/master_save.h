#pragma once

#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/table_statements.h"

#include <QDateTime>

namespace tavlo::db {

// The save of the small master tables: with the key present, an update of the members the partial
// row carries plus UpdatedAt; without it, an insert with the row's own GUID or a new one. Returns
// the row's key.
template <typename C> qint64 saveMasterRow(DbContext& c, C row, Field<qint64> C::*key)
{
    if ((row.*key).hasValue()) {
        const qint64 id = (row.*key).value();
        row.*key = Field<qint64>::absent();
        row.updatedAt = QDateTime::currentDateTime();
        const QString keyName = C::Table::instance().primaryKeyNames().value(0);
        updateRows(c, row, keyName + QStringLiteral(" = ?"), { id });
        return id;
    }
    // An empty GUID would collide with the next one on the unique index.
    if (!row.guid.hasValue() || row.guid.value().trimmed().isEmpty())
        row.guid = newGuid();
    return insertRow(c, row);
}

} // namespace tavlo::db
