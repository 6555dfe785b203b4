/*
 * Pairs column names with values by position; rows may share one name list, and lookups scan it
 * from the front.
 */
#include "tavlo/db/sql_row.h"

namespace tavlo::db {

SqlRow::SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values)
    : _names(std::move(names))
    , _values(std::move(values))
{
}

SqlRow SqlRow::of(std::initializer_list<std::pair<QString, SqlValue>> entries)
{
    auto names = std::make_shared<std::vector<QString>>();
    std::vector<SqlValue> values;
    for (const auto& [name, value] : entries) {
        names->push_back(name);
        values.push_back(value);
    }
    return SqlRow(std::move(names), std::move(values));
}

int SqlRow::indexOf(const QString& name) const
{
    // A default-constructed row has no name list.
    if (!_names)
        return -1;
    // When two columns share a name, the first one wins.
    for (size_t i = 0; i < _names->size(); ++i) {
        if ((*_names)[i] == name)
            return int(i);
    }
    return -1;
}

SqlValue SqlRow::value(const QString& name) const
{
    const int i = indexOf(name);
    // A missing column and a stored NULL look alike here; contains tells them apart.
    return i < 0 ? SqlValue() : _values[size_t(i)];
}

} // namespace tavlo::db
