#pragma once

#include "tavlo/core/app_error.h"

#include <QString>

namespace tavlo {

// A failure reported by SQLite, with its extended result code (for example 2067 for a unique key).
class SqliteError : public AppError {
public:
    SqliteError(int extendedCode, QString sqliteMessage, QString sql = {});
    int extendedCode() const noexcept { return _extendedCode; }
    int primaryCode() const noexcept { return _extendedCode & 0xff; }
    const QString& sqliteMessage() const noexcept { return _sqliteMessage; }
    const QString& sql() const noexcept { return _sql; }

private:
    int _extendedCode;
    QString _sqliteMessage;
    QString _sql;
};

// Raised for any use of a database connection after it was closed.
class DatabaseClosedError : public AppError {
public:
    DatabaseClosedError();
};

// Raised when a transaction is rolled back because a nested step failed, although the failure
// was caught inside it: nothing of the transaction is kept.
class TransactionAbortedError : public AppError {
public:
    TransactionAbortedError();
};

} // namespace tavlo
