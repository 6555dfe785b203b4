#include "tavlo/db/schema/foreign_database_error.h"

namespace tavlo::db {

namespace {
QString foreignDatabaseText(const QString& path, const QStringList& tables)
{
    return QStringLiteral("الملف %1 ليس من بيانات Tavlo ولم يُمس.\n"
                          "The file %1 holds another program's data (tables: %2); it was left untouched.")
        .arg(path, tables.join(QStringLiteral(", ")));
}
} // namespace

ForeignDatabaseError::ForeignDatabaseError(QString path, QStringList foreignTables)
    : AppError(foreignDatabaseText(path, foreignTables))
    , _path(std::move(path))
    , _foreignTables(std::move(foreignTables))
{
}

} // namespace tavlo::db
