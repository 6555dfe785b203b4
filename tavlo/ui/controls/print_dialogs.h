#pragma once

#include "tavlo/services/print_service.h"
#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

// The print dialog and the save dialog of the running program, shown through the screen's host
// (tests answer them there). Once the screen is gone both yield "cancelled" without a dialog.
class WidgetPrintDialogs : public PrintDialogs {
public:
    explicit WidgetPrintDialogs(ControlContext ctx);

    // The user picks a printer in the system dialog; the bytes go to it unchanged when it
    // writes a PDF file, else their pages are painted on it.
    QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format) override;
    QFuture<std::optional<QString>> chooseSavePath(const QString& suggestedName) override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
