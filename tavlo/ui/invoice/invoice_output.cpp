#include "tavlo/ui/invoice/invoice_output.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/pdf_service.h"

namespace tavlo {

namespace {

QFuture<void> outputMissing(const char* what)
{
    return db::failedFuture<void>(std::make_exception_ptr(
        AppError(QStringLiteral("%1 output is not available yet").arg(QLatin1String(what)))));
}

} // namespace

InvoiceOutput InvoiceOutput::standard()
{
    InvoiceOutput out;
    out.roll = [](const Settings& settings, const ReceiptDoc& doc, int copies, bool rtl) {
        return PdfService(settings).printRoll(doc, copies, rtl);
    };
    out.a4 = [](const Settings&, const ReceiptDoc&, int, bool) { return outputMissing("A4"); };
    out.pdf = [](const Settings&, const ReceiptDoc&, bool) { return outputMissing("PDF"); };
    return out;
}

} // namespace tavlo
