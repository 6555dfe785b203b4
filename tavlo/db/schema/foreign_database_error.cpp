/*
 * Builds the two-language message of the error and keeps its parts for the caller. An empty keptAs
 * selects the wording for a file left alone.
 */
#include "tavlo/db/schema/foreign_database_error.h"

namespace tavlo::db {

namespace {
QString foreignDatabaseText(const QString& path, const QStringList& tables, const QString& keptAs)
{
    // The three-argument arg() replaces in one pass, so a "%2" inside the path stays as it is.
    if (!keptAs.isEmpty())
        return QStringLiteral("الملف %1 ليس من بيانات Tavlo، وكان بجانبه ملف سجل: حُفظا كما كانا باسم %3.\n"
                              "The file %1 holds another program's data (tables: %2); a log file lay "
                              "beside it, and both were kept as they were as %3.")
            .arg(path, tables.join(QStringLiteral(", ")), keptAs);
    return QStringLiteral("الملف %1 ليس من بيانات Tavlo ولم يُمس.\n"
                          "The file %1 holds another program's data (tables: %2); it was left untouched.")
        .arg(path, tables.join(QStringLiteral(", ")));
}
} // namespace

// The base class comes first, so the message is built before the arguments are moved away.
ForeignDatabaseError::ForeignDatabaseError(QString path, QStringList foreignTables, QString keptAs)
    : AppError(foreignDatabaseText(path, foreignTables, keptAs))
    , _path(std::move(path))
    , _foreignTables(std::move(foreignTables))
    , _keptAs(std::move(keptAs))
{
}

} // namespace tavlo::db
