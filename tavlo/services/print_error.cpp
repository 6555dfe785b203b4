/*
 * Builds the texts of a failed print, one kept in the error and one for the screen. The reason
 * picks a phrase, which is joined with the quoted printer name and any detail into the AppError
 * message; printFailureText puts the translated prefix before what ErrorText makes of an
 * exception.
 */
#include "tavlo/services/print_error.h"

#include "tavlo/services/error_text.h"

namespace tavlo {

namespace {

QString printErrorMessage(PrintError::Reason reason, const QString& printerName, const QString& detail)
{
    QString what;
    switch (reason) {
    case PrintError::Reason::notFound:
        what = QStringLiteral("printer not found");
        break;
    case PrintError::Reason::noAnswer:
        what = QStringLiteral("print system not answering for");
        break;
    case PrintError::Reason::refused:
        what = QStringLiteral("print job refused");
        break;
    }
    QString text = what + QStringLiteral(" \"") + printerName + QLatin1Char('"');
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

} // namespace

// The base is initialised before the members, so the message still reads printerName before it is
// moved into _printerName.
PrintError::PrintError(Reason reason, QString printerName, const QString& detail)
    : AppError(printErrorMessage(reason, printerName, detail))
    , _reason(reason)
    , _printerName(std::move(printerName))
{
}

PrintError PrintError::noAnswer(QString printerName, std::chrono::milliseconds waited, const QString& detail)
{
    // With 5000 ms and detail "no connection" the message ends in: no answer within 5000 ms (no
    // connection).
    return PrintError(Reason::noAnswer, std::move(printerName),
        QStringLiteral("no answer within %1 ms").arg(waited.count())
            + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
}

QString printFailureText(const L& l, const std::exception_ptr& error)
{
    return printFailed.of(l) + QStringLiteral(": ") + ErrorText::explain(l, error);
}

} // namespace tavlo
