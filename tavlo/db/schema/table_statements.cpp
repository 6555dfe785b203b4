#include "tavlo/db/schema/table_statements.h"

namespace tavlo::db {

namespace {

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

qint64 upsertColumns(
    DbContext& c, const TableDescription& table, const ColumnMap& columns, const QStringList& conflictTarget)
{
    // DEFAULT VALUES takes no conflict clause; an empty row can only be a plain insert.
    if (columns.empty())
        return insertColumns(c, table, columns);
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
    QStringList sets;
    for (const auto& [name, value] : columns)
        sets << name + QStringLiteral(" = ") + excluded(name);
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) DO UPDATE SET %5 RETURNING rowid")
              .arg(table.actualName(), namesOf(columns).join(QStringLiteral(", ")),
                  placeholders(int(columns.size())), conflictTarget.join(QStringLiteral(", ")),
                  sets.join(QStringLiteral(", ")));
    const SqlRows rows = c.select(sql, valuesOf(columns));
    c.markWritten({ table.actualName() });
    return rows.empty() ? 0 : rows.front().at(0).toInt();
}

} // namespace tavlo::db
