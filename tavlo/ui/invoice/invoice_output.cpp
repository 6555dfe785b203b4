/*
 * Fills the three slots of an output with functions that build a `PdfService` from the settings
 * given to the call, so no service is kept between prints; sharing takes no copy count.
 */
#include "tavlo/ui/invoice/invoice_output.h"

#include "tavlo/services/pdf_service.h"

namespace tavlo {

InvoiceOutput InvoiceOutput::standard()
{
    InvoiceOutput out;
    out.roll = [](const Settings& settings, const ReceiptDoc& doc, int copies, bool rtl) {
        return PdfService(settings).printRoll(doc, copies, rtl);
    };
    out.a4 = [](const Settings& settings, const ReceiptDoc& doc, int copies, bool rtl) {
        return PdfService(settings).printA4(doc, copies, rtl);
    };
    out.pdf = [](const Settings& settings, const ReceiptDoc& doc, bool rtl) {
        return PdfService(settings).sharePdf(doc, rtl);
    };
    return out;
}

} // namespace tavlo
