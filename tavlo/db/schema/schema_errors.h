#pragma once

#include "tavlo/db/app_error.h"

#include <QString>

#include <vector>

namespace tavlo::db {

// One member of a partial row that may not be written, with the reason.
struct IntegrityFailure {
    QString member;
    QString message;
    bool operator==(const IntegrityFailure&) const = default;
};

using IntegrityFailures = std::vector<IntegrityFailure>;

// Raised before any SQL runs when a partial row fails its table's integrity check.
class InvalidDataError : public AppError {
public:
    InvalidDataError(const QString& partialRowText, IntegrityFailures failures);
    const IntegrityFailures& failures() const { return _failures; }

    static QString textFor(const QString& partialRowText, const IntegrityFailures& failures);

private:
    IntegrityFailures _failures;
};

// Raised by a row reader for a result row that does not fit the row type; the whole query fails.
class RowReadError : public AppError {
public:
    RowReadError(const QString& table, const QString& column, const QString& reason);
    // A value read without its table and column at hand.
    explicit RowReadError(const QString& reason);
    const QString& table() const { return _table; }
    const QString& column() const { return _column; }

private:
    QString _table;
    QString _column;
};

} // namespace tavlo::db
