/*
 * Builds the message texts of the two schema errors and keeps their parts for callers to inspect.
 */
#include "tavlo/db/schema/schema_errors.h"

namespace tavlo::db {

// The base is initialised before the member, so the text is built while failures still holds its
// entries.
InvalidDataError::InvalidDataError(const QString& partialRowText, IntegrityFailures failures)
    : AppError(textFor(partialRowText, failures))
    , _failures(std::move(failures))
{
}

QString InvalidDataError::textFor(const QString& partialRowText, const IntegrityFailures& failures)
{
    QString text
        = QStringLiteral("Sorry, ") + partialRowText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure& f : failures)
        text += QStringLiteral("• ") + f.member + QStringLiteral(": ") + f.message + QLatin1Char('\n');
    return text;
}

// The three-string arg() fills its places in one pass, so a percent sign inside the reason is left
// as it is.
RowReadError::RowReadError(const QString& table, const QString& column, const QString& reason)
    : AppError(QStringLiteral("Cannot read a row of %1: column %2 %3").arg(table, column, reason))
    , _table(table)
    , _column(column)
{
}

RowReadError::RowReadError(const QString& reason)
    : AppError(QStringLiteral("Cannot read a row: ") + reason)
{
}

} // namespace tavlo::db
