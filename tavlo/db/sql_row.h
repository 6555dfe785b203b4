#pragma once

#include "tavlo/db/sql_value.h"

#include <QString>

#include <memory>
#include <vector>

namespace tavlo::db {

// One result row: the statement's column names in order, each with its value. Lookups by name are
// exact (case-sensitive), as the row readers expect.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values);
    // Builds a row by hand (tests, readers of hand-made results).
    static SqlRow of(std::initializer_list<std::pair<QString, SqlValue>> entries);

    int size() const { return int(_values.size()); }
    const QString& nameAt(int i) const { return (*_names)[size_t(i)]; }
    const SqlValue& at(int i) const { return _values[size_t(i)]; }
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The value under `name`; NULL when the row has no such column.
    SqlValue value(const QString& name) const;

private:
    std::shared_ptr<const std::vector<QString>> _names;
    std::vector<SqlValue> _values;
};

using SqlRows = std::vector<SqlRow>;

} // namespace tavlo::db
