/*
 * Steps a column's highest stored number up by one, within qint64.
 */
#include "tavlo/db/next_number.h"

#include "tavlo/db/schema/schema_errors.h"

#include <limits>

namespace tavlo::db {

qint64 numberAfter(const SqlValue& highest, const QString& table, const QString& column)
{
    const qint64 last = highest.toInt(0);
    // Tested before the addition, because signed overflow is undefined behaviour in C++.
    if (last == std::numeric_limits<qint64>::max())
        throw RowReadError(table, column, QStringLiteral("holds the largest number; there is no next one"));
    return last + 1;
}

} // namespace tavlo::db
