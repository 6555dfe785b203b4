/*
 * Builds the fixed texts of the database errors, which callers tell apart by type.
 */
#include "tavlo/db/app_error.h"

namespace tavlo {

// Code 2067 gives "SQLite error 2067: " and then the message. The base is built first, so the
// message is still intact there and is moved into its member afterwards.
SqliteError::SqliteError(int extendedCode, QString sqliteMessage, QString sql)
    : AppError(QStringLiteral("SQLite error %1: %2").arg(extendedCode).arg(sqliteMessage))
    , _extendedCode(extendedCode)
    , _sqliteMessage(std::move(sqliteMessage))
    , _sql(std::move(sql))
{
}

DatabaseClosedError::DatabaseClosedError()
    : AppError(QStringLiteral("The database is closed."))
{
}

TransactionAbortedError::TransactionAbortedError()
    : AppError(QStringLiteral("The transaction was rolled back because one of its steps failed."))
{
}

} // namespace tavlo
