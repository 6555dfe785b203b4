#pragma once

#include "tavlo/core/app_error.h"
#include "tavlo/core/ui_text.h"

#include <QString>

#include <exception>

namespace tavlo {

class L;

// A print job that did not reach its printer: the printer refused it (or its service answered
// false), or no printer of that identifier exists. Carries the printer's name for the sentence
// the cashier reads.
class PrintError : public AppError {
public:
    enum class Reason { refused, notFound };

    PrintError(Reason reason, QString printerName, const QString& detail);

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

// "Printing failed: " and the error's sentence, as a screen shows a failed print.
QString printFailureText(const L& l, const std::exception_ptr& error);

} // namespace tavlo
