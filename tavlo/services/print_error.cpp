#include "tavlo/services/print_error.h"

#include "tavlo/services/error_text.h"

namespace tavlo {

namespace {

QString printErrorMessage(PrintError::Reason reason, const QString& printerName, const QString& detail)
{
    const QString what = reason == PrintError::Reason::notFound ? QStringLiteral("printer not found")
                                                                : QStringLiteral("print job refused");
    QString text = what + QStringLiteral(" \"") + printerName + QLatin1Char('"');
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

} // namespace

PrintError::PrintError(Reason reason, QString printerName, const QString& detail)
    : AppError(printErrorMessage(reason, printerName, detail))
    , _reason(reason)
    , _printerName(std::move(printerName))
{
}

QString printFailureText(const L& l, const std::exception_ptr& error)
{
    return printFailed.of(l) + QStringLiteral(": ") + ErrorText::explain(l, error);
}

} // namespace tavlo
