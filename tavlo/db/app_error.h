#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tavlo {

// The one base of every failure the program raises on purpose. Screens catch it at the action and
// show a plain sentence for it; `message` holds the technical text for the diagnostics log.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString& message() const noexcept { return _message; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    std::string _utf8;
};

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
