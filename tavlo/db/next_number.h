#pragma once

#include "tavlo/db/sql_value.h"

#include <QString>

namespace tavlo::db {

// The number after the highest one stored in table.column (1 when none is stored). The largest
// 64-bit number has no next one: RowReadError, instead of wrapping round to a used number.
qint64 numberAfter(const SqlValue& highest, const QString& table, const QString& column);

} // namespace tavlo::db
