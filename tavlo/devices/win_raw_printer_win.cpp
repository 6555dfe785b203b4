/*
 * Joins the toolkit-free spooler code to the Qt interface: text is converted on the way in and
 * out, and a failed step becomes a RawPrinterError with that step's text.
 */
#include "tavlo/devices/win_raw_printer.h"

#include "tavlo/devices/win_raw_printer_native.h"
#include "tavlo/services/diag.h"

namespace tavlo {

QString WinRawPrinter::defaultPrinter()
{
    return QString::fromStdWString(raw_spool::defaultPrinter());
}

void WinRawPrinter::write(const QString& printerName, const QByteArray& bytes)
{
    const auto length = static_cast<unsigned long>(bytes.size());
    const raw_spool::RawJob job
        = raw_spool::writeRaw(printerName.toStdWString(), jobName.toStdWString(), bytes.constData(), length);
    switch (job.failed) {
    case raw_spool::Step::none:
        return;
    case raw_spool::Step::openPrinter:
        throw RawPrinterError(QStringLiteral("OpenPrinter failed: ") + printerName);
    case raw_spool::Step::startDoc:
        throw RawPrinterError(QStringLiteral("StartDocPrinter failed"));
    case raw_spool::Step::startPage:
        throw RawPrinterError(QStringLiteral("StartPagePrinter failed"));
    case raw_spool::Step::writePrinter:
        // Only a short write has counts to report; a call that failed outright throws the same
        // text without this log line.
        if (job.shortWrite)
            Diag::log(QStringLiteral("printer"),
                QStringLiteral("raw job on \"%1\": WritePrinter wrote %2 of %3 bytes")
                    .arg(printerName)
                    .arg(static_cast<qulonglong>(job.written))
                    .arg(static_cast<qulonglong>(length)));
        throw RawPrinterError(QStringLiteral("WritePrinter failed"));
    }
    // Catches a value outside the listed steps, so that it cannot pass for a job that went out.
    throw RawPrinterError(QStringLiteral("WritePrinter failed"));
}

} // namespace tavlo
