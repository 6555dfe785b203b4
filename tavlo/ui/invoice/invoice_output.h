#pragma once

#include "tavlo/services/printing.h"

#include <QFuture>

#include <functional>

namespace tavlo {

class Settings;

// Where the invoice editor sends a printed document: the receipt roll, an A4 page or a shared
// PDF. The standard output is the program's; tests put in their own.
struct InvoiceOutput {
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, int copies, bool rtl)> roll;
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, int copies, bool rtl)> a4;
    std::function<QFuture<void>(const Settings&, const ReceiptDoc&, bool rtl)> pdf;

    // The roll through the PDF service; A4 and PDF are not offered by this build yet and fail
    // with an error that says so.
    static InvoiceOutput standard();
};

} // namespace tavlo
