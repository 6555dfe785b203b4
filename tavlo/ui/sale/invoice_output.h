#pragma once

#include "tavlo/services/printing.h"

#include <QFuture>

#include <functional>

class QWidget;

namespace tavlo {

class Settings;

// Where the invoice editor sends a printed document: the receipt roll, an A4 page or a shared
// PDF. The standard output is the program's; tests put in their own.
struct InvoiceOutput {
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, int copies, bool rtl)> roll;
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, int copies, bool rtl)> a4;
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, bool rtl)> pdf;

    // The program's PDF service, printing through the system's print service and the print and
    // save dialogs of `screen`.
    static InvoiceOutput standard(QWidget* screen);
};

} // namespace tavlo
