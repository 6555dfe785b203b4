#pragma once

#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/db/schema/table_description.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Typed statements over partial rows. Each runs the table's integrity check first and writes only
// the members the partial row carries; table and column names come from the schema, values are bound.
namespace tavlo::db {

// Untyped halves, for a column map that already passed its check.
qint64 insertColumns(DbContext& c, const TableDescription& table, const ColumnMap& columns);
// The rows in order, in as few statements as the bound-value limit allows: rows with the same
// columns one after another share a statement. Row ids are given in order, as separate inserts would.
void insertColumnRows(DbContext& c, const TableDescription& table, const std::vector<ColumnMap>& rows);
// insertColumnRows as upserts on `conflictTarget`: each row as upsertColumns writes it, in order.
void upsertColumnRows(DbContext& c, const TableDescription& table, const std::vector<ColumnMap>& rows,
    const QStringList& conflictTarget);
int updateColumns(DbContext& c, const TableDescription& table, const ColumnMap& columns, const QString& where,
    const SqlArgs& whereArgs);
qint64 upsertColumns(
    DbContext& c, const TableDescription& table, const ColumnMap& columns, const QStringList& conflictTarget);

// Throws InvalidDataError when the partial row may not be written.
template <typename C> void checkIntegrity(const C& row, bool isInserting)
{
    IntegrityFailures failures = C::Table::instance().validateIntegrity(row, isInserting);
    if (!failures.empty())
        throw InvalidDataError(row.toString(), std::move(failures));
}

// INSERT of the present members (DEFAULT VALUES when none is); returns the new row id.
template <typename C> qint64 insertRow(DbContext& c, const C& row)
{
    checkIntegrity(row, true);
    return insertColumns(c, C::Table::instance(), row.columnMap());
}

// insertRow for many rows, in few statements.
template <typename C> void insertRows(DbContext& c, const std::vector<C>& rows)
{
    std::vector<ColumnMap> maps;
    maps.reserve(rows.size());
    for (const C& row : rows) {
        checkIntegrity(row, true);
        maps.push_back(row.columnMap());
    }
    insertColumnRows(c, C::Table::instance(), maps);
}

// UPDATE of the present members in the rows `where` selects (SQL text of the caller's own, with `?`
// for whereArgs; empty: every row). A partial row without members writes nothing. Returns the
// number of rows changed.
template <typename C>
int updateRows(DbContext& c, const C& row, const QString& where, const SqlArgs& whereArgs = {})
{
    checkIntegrity(row, false);
    return updateColumns(c, C::Table::instance(), row.columnMap(), where, whereArgs);
}

// The untyped half of KeyedUpdate: the statement's text, made again only when a row carries other
// members than the row before it.
class KeyedUpdateStatement {
public:
    KeyedUpdateStatement(const TableDescription& table, QString keyColumn);
    // As updateColumns with "keyColumn = ?": the present cells in column order, then `rowid`
    // when given, then the key.
    int run(DbContext& c, Cells cells, const std::optional<SqlValue>& rowid, const SqlValue& key);

private:
    const TableDescription& _table;
    const QString _keyColumn;
    const QStringList _writes;
    std::vector<bool> _present;
    bool _withRowid = false;
    QString _sql;
    SqlArgs _args;
};

// updateRows(c, row, "keyColumn = ?", { key }) for many rows one after another, writing the same:
// the statement's text is made once while the rows carry the same members, and each row's values
// go from its cells to the statement without a column map.
template <typename C> class KeyedUpdate {
public:
    KeyedUpdate(DbContext& c, const QString& keyColumn)
        : _c(c)
        , _statement(C::Table::instance(), keyColumn)
    {
    }

    int operator()(const C& row, const SqlValue& key)
    {
        Cells cells = row.cells();
        IntegrityFailures failures = C::Table::instance().validateCells(cells, false);
        if (!failures.empty())
            throw InvalidDataError(row.toString(), std::move(failures));
        return _statement.run(_c, std::move(cells), rowidCellOf(row), key);
    }

private:
    DbContext& _c;
    KeyedUpdateStatement _statement;
};

// INSERT ... ON CONFLICT(target) DO UPDATE SET c = excluded.c for the present members the target
// does not name (all of them when it names every one); columns not given keep their stored values.
// The target is the primary key unless named. Returns the row id of the inserted or updated row.
template <typename C> qint64 upsertRow(DbContext& c, const C& row, const QStringList& conflictTarget = {})
{
    checkIntegrity(row, true);
    const auto& table = C::Table::instance();
    return upsertColumns(
        c, table, row.columnMap(), conflictTarget.isEmpty() ? table.primaryKeyNames() : conflictTarget);
}

// upsertRow for many rows, in few statements and in order; returns no row ids.
template <typename C>
void upsertRows(DbContext& c, const std::vector<C>& rows, const QStringList& conflictTarget = {})
{
    std::vector<ColumnMap> maps;
    maps.reserve(rows.size());
    for (const C& row : rows) {
        checkIntegrity(row, true);
        maps.push_back(row.columnMap());
    }
    const auto& table = C::Table::instance();
    upsertColumnRows(c, table, maps, conflictTarget.isEmpty() ? table.primaryKeyNames() : conflictTarget);
}

// Runs a query and reads every row; one row that does not fit fails the whole query.
template <typename T>
std::vector<typename T::Row> selectRows(
    DbContext& c, const QString& sql, const SqlArgs& args = {}, const QString& tablePrefix = {})
{
    const SqlRows rows = c.select(sql, args);
    std::vector<typename T::Row> out;
    out.reserve(rows.size());
    const T& table = T::instance();
    for (const SqlRow& r : rows)
        out.push_back(table.read(r, tablePrefix));
    return out;
}

template <typename T>
std::optional<typename T::Row> selectFirstRow(
    DbContext& c, const QString& sql, const SqlArgs& args = {}, const QString& tablePrefix = {})
{
    const std::optional<SqlRow> row = c.selectFirst(sql, args);
    if (!row)
        return std::nullopt;
    return T::instance().read(*row, tablePrefix);
}

} // namespace tavlo::db
