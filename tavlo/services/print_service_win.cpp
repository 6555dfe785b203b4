#include "tavlo/services/print_service.h"

#include "tavlo/services/pdf_print_painter.h"
#include "tavlo/services/print_error.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tavlo {

bool SystemPrintService::printDirectSync(const QByteArray& pdf, const QString& printerUrl,
    const QString& printerName, const QString& jobName, const PdfPageFormat& format,
    const PrintSystem& system)
{
    // The spooler takes no PDF: the pages go through the printer's driver as pictures, each on
    // paper of its own size.
    Q_UNUSED(format);
    Q_UNUSED(system);
    if (pdf.isEmpty())
        throw PrintError(PrintError::Reason::refused, printerName, QStringLiteral("no document bytes"));
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerUrl);
    if (printerUrl.trimmed().isEmpty() || info.isNull())
        throw PrintError(PrintError::Reason::notFound, printerName, QStringLiteral("unknown to the spooler"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCopyCount(1);
    return paintPdfOnPrinter(printer, pdf, printerName);
}

} // namespace tavlo
