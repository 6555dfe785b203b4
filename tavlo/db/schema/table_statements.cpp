#include "tavlo/db/schema/table_statements.h"

#include <sqlite3.h>

#include <algorithm>

namespace tavlo::db {

namespace {

// SQLite's parse of a multi-row VALUES grows faster than its rows: a few hundred rows are the
// cheapest per row, and the statement's text repeats from one slice to the next, so it is
// prepared once.
constexpr size_t kRowsPerStatement = 100;

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QStringList namesOf(const ColumnMap& columns)
{
    QStringList names;
    for (const auto& [name, value] : columns)
        names << name;
    return names;
}

SqlArgs valuesOf(const ColumnMap& columns)
{
    SqlArgs args;
    args.reserve(columns.size());
    for (const auto& [name, value] : columns)
        args.push_back(value);
    return args;
}

// " ON CONFLICT(target) DO UPDATE SET c = excluded.c" for the columns of `columns`.
QString conflictClause(
    const TableDescription& table, const ColumnMap& columns, const QStringList& conflictTarget)
{
    for (const QString& name : conflictTarget) {
        if (!table.column(name))
            throw AppError(QStringLiteral("%1 has no column %2 to take as conflict target")
                               .arg(table.actualName(), name));
    }
    const auto excluded = [&](const QString& name) {
        const ColumnInfo* col = table.column(name);
        // rowid is no declared column; the alias still names it.
        return col ? QStringLiteral("excluded.") + col->name() : QStringLiteral("excluded.rowid");
    };
    // A conflict target's columns already hold the values given (no column has a collation of
    // its own): setting them again only rewrites their index entries, or the whole row for a rowid
    // key. They are set only when nothing else is, so that the statement still returns the row.
    QStringList sets;
    for (const auto& [name, value] : columns) {
        if (!conflictTarget.contains(name))
            sets << name + QStringLiteral(" = ") + excluded(name);
    }
    if (sets.isEmpty()) {
        for (const auto& [name, value] : columns)
            sets << name + QStringLiteral(" = ") + excluded(name);
    }
    return QStringLiteral(" ON CONFLICT(%1) DO UPDATE SET %2")
        .arg(conflictTarget.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

} // namespace

qint64 insertColumns(DbContext& c, const TableDescription& table, const ColumnMap& columns)
{
    const QStringList writes { table.actualName() };
    if (columns.empty())
        return c.insert(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table.actualName()), {}, writes);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table.actualName(), namesOf(columns).join(QStringLiteral(", ")),
                                placeholders(int(columns.size())));
    return c.insert(sql, valuesOf(columns), writes);
}

namespace {

// The multi-row INSERT of insertColumnRows; `conflict`, when given, makes each statement an upsert
// on that target, as upsertColumns writes one row.
void insertSlices(DbContext& c, const TableDescription& table, const std::vector<ColumnMap>& rows,
    const QStringList* conflict)
{
    const int limit = std::max(1, sqlite3_limit(c.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    const auto sameColumns = [](const ColumnMap& a, const ColumnMap& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const auto& x, const auto& y) { return x.first == y.first; });
    };
    size_t at = 0;
    while (at < rows.size()) {
        const ColumnMap& first = rows[at];
        if (first.empty()) {
            // DEFAULT VALUES takes no conflict clause; an empty row can only be a plain insert.
            insertColumns(c, table, first);
            ++at;
            continue;
        }
        const size_t perRow = first.size();
        const size_t most = std::clamp<size_t>(size_t(limit) / perRow, 1, kRowsPerStatement);
        size_t end = at + 1;
        while (end < rows.size() && end - at < most && sameColumns(first, rows[end]))
            ++end;
        const QString one = QStringLiteral("(%1)").arg(placeholders(int(perRow)));
        QStringList values;
        SqlArgs args;
        args.reserve((end - at) * perRow);
        for (size_t i = at; i < end; ++i) {
            values << one;
            for (const auto& [name, value] : rows[i])
                args.push_back(value);
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(table.actualName(), namesOf(first).join(QStringLiteral(", ")),
                              values.join(QStringLiteral(", ")));
        if (conflict)
            sql += conflictClause(table, first, *conflict);
        c.execute(sql, args, { table.actualName() });
        at = end;
    }
}

} // namespace

void insertColumnRows(DbContext& c, const TableDescription& table, const std::vector<ColumnMap>& rows)
{
    insertSlices(c, table, rows, nullptr);
}

void upsertColumnRows(DbContext& c, const TableDescription& table, const std::vector<ColumnMap>& rows,
    const QStringList& conflictTarget)
{
    insertSlices(c, table, rows, &conflictTarget);
}

int updateColumns(DbContext& c, const TableDescription& table, const ColumnMap& columns, const QString& where,
    const SqlArgs& whereArgs)
{
    if (columns.empty())
        return 0;
    QStringList sets;
    for (const auto& [name, value] : columns)
        sets << name + QStringLiteral(" = ?");
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table.actualName(), sets.join(QStringLiteral(", ")));
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    SqlArgs args = valuesOf(columns);
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return c.execute(sql, args, { table.actualName() });
}

KeyedUpdateStatement::KeyedUpdateStatement(const TableDescription& table, QString keyColumn)
    : _table(table)
    , _keyColumn(std::move(keyColumn))
    , _writes { table.actualName() }
{
}

int KeyedUpdateStatement::run(
    DbContext& c, Cells cells, const std::optional<SqlValue>& rowid, const SqlValue& key)
{
    const std::vector<ColumnInfo>& columns = _table.columns();
    cells.resize(std::min(cells.size(), columns.size()));
    const bool sameShape = _present.size() == cells.size() && _withRowid == rowid.has_value()
        && std::equal(cells.begin(), cells.end(), _present.begin(),
            [](const std::optional<SqlValue>& cell, bool present) { return cell.has_value() == present; });
    if (!sameShape) {
        // The text updateColumns makes of the same members.
        _present.assign(cells.size(), false);
        _withRowid = rowid.has_value();
        QStringList sets;
        for (size_t i = 0; i < cells.size(); ++i) {
            _present[i] = cells[i].has_value();
            if (_present[i])
                sets << columns[i].name() + QStringLiteral(" = ?");
        }
        if (_withRowid)
            sets << QStringLiteral("rowid = ?");
        _sql = sets.isEmpty() ? QString()
                              : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                    .arg(_table.actualName(), sets.join(QStringLiteral(", ")), _keyColumn);
    }
    if (_sql.isEmpty())
        return 0;
    _args.clear();
    for (std::optional<SqlValue>& cell : cells) {
        if (cell)
            _args.push_back(std::move(*cell));
    }
    if (rowid)
        _args.push_back(*rowid);
    _args.push_back(key);
    return c.execute(_sql, _args, _writes);
}

qint64 upsertColumns(
    DbContext& c, const TableDescription& table, const ColumnMap& columns, const QStringList& conflictTarget)
{
    // DEFAULT VALUES takes no conflict clause; an empty row can only be a plain insert.
    if (columns.empty())
        return insertColumns(c, table, columns);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table.actualName(), namesOf(columns).join(QStringLiteral(", ")),
                                placeholders(int(columns.size())))
        + conflictClause(table, columns, conflictTarget) + QStringLiteral(" RETURNING rowid");
    const SqlRows rows = c.select(sql, valuesOf(columns));
    c.markWritten({ table.actualName() });
    return rows.empty() ? 0 : rows.front().at(0).toInt();
}

} // namespace tavlo::db
