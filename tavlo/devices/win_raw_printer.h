#pragma once

#include "tavlo/core/app_error.h"

#include <QByteArray>
#include <QString>

namespace tavlo {

// A raw job that did not reach the print queue; the message names the step that failed.
class RawPrinterError : public AppError {
public:
    using AppError::AppError;
};

// Raw bytes straight to a printer, past every driver: the CUPS scheduler here, the Windows
// spooler there. Used for the cash drawer's pulse.
class WinRawPrinter {
public:
    WinRawPrinter() = delete;

    // The queue's name in the shown jobs list.
    static inline const QString jobName = QStringLiteral("QUV Tavlo drawer");

    // The system's default printer, "" when there is none or the lookup fails. Quick; any thread.
    static QString defaultPrinter();

    // One job of data type RAW with the bytes on the named printer (here a CUPS destination,
    // "queue" or "queue/instance"). Blocking: call it off the UI thread. Throws RawPrinterError
    // with the failed step: "OpenPrinter failed: <name>", "StartDocPrinter failed",
    // "StartPagePrinter failed" or "WritePrinter failed" (also when fewer bytes went out). A
    // started job is ended or cancelled on every path.
    static void write(const QString& printerName, const QByteArray& bytes);
};

} // namespace tavlo
