/*
 * Fills the three outputs with functions that share one recipe: make a PDF service from the
 * settings of that call, then start the job on it.
 */
#include "tavlo/ui/sale/invoice_output.h"

#include "tavlo/services/pdf_service.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QPointer>
#include <QWidget>

namespace tavlo {

InvoiceOutput InvoiceOutput::standard(QWidget* screen)
{
    // A print service per job: the dialogs belong to the screen of the moment.
    auto service = [screen = QPointer<QWidget>(screen)](const Settings& settings) {
        // Stays null once the screen has gone, since the QPointer is cleared with it; the service
        // is then built without a printer.
        std::shared_ptr<PrintService> printer;
        if (screen)
            printer = std::make_shared<SystemPrintService>(
                std::make_shared<WidgetPrintDialogs>(ContextX::control(screen)));
        return PdfService(settings, std::move(printer));
    };
    InvoiceOutput out;
    // Each output holds its own copy of the recipe, because the functions outlive this call.
    out.roll = [service](const Settings& settings, const ReceiptDoc& doc, int copies, bool rtl) {
        return service(settings).printRoll(doc, copies, rtl);
    };
    out.a4 = [service](const Settings& settings, const ReceiptDoc& doc, int copies, bool rtl) {
        return service(settings).printA4(doc, copies, rtl);
    };
    out.pdf = [service](const Settings& settings, const ReceiptDoc& doc, bool rtl) {
        return service(settings).sharePdf(doc, rtl);
    };
    return out;
}

} // namespace tavlo
