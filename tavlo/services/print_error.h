#pragma once

#include "tavlo/core/app_error.h"
#include "tavlo/core/ui_text.h"

#include <QString>

#include <chrono>
#include <exception>

namespace tavlo {

class L;

// A print job that did not reach its printer: the printer refused it (or its service answered
// false), no printer of that identifier exists, or the print system stopped answering before it
// took the job. Carries the printer's name for the sentence
// the cashier reads.
class PrintError : public AppError {
public:
    enum class Reason { refused, notFound, noAnswer };

    PrintError(Reason reason, QString printerName, const QString& detail);
    // The print system did not answer within `waited`.
    static PrintError noAnswer(QString printerName, std::chrono::milliseconds waited, const QString& detail);

    Reason reason() const noexcept { return _reason; }
    const QString& printerName() const noexcept { return _printerName; }

private:
    Reason _reason;
    QString _printerName;
};

// The prefix the document screens put before the sentence of a failed print.
inline constexpr UiText printFailed { u"Printing failed", u"فشلت الطباعة" };
inline constexpr UiText printerRefused { u"The printer \"{0}\" did not take the job",
    u"لم تقبل الطابعة \"{0}\" المهمة" };
inline constexpr UiText printerNotFound { u"Printer \"{0}\" not found: choose it again in Settings",
    u"الطابعة \"{0}\" غير موجودة: اخترها من جديد في الإعدادات" };
inline constexpr UiText printSystemSilent {
    u"The print system did not answer in time; the job for \"{0}\" was not sent",
    u"لم يستجب نظام الطباعة في الوقت المحدد، ولم تُرسل المهمة إلى \"{0}\""
};

// "Printing failed: " and the error's sentence, as a screen shows a failed print.
QString printFailureText(const L& l, const std::exception_ptr& error);

} // namespace tavlo
