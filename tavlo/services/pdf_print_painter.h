#pragma once

#include <QByteArray>
#include <QString>

class QPrinter;

namespace tavlo {

// Prints PDF bytes on a printer that takes no PDF itself (what the print dialog picked, a
// Windows spooler queue): each page as a picture at the printer's resolution, at most 300 dpi,
// on paper of the page's own size, scaled down only when the paper is smaller. False when the
// printer would not start or finish the job; throws PrintError when the bytes are no PDF.
bool paintPdfOnPrinter(QPrinter& printer, const QByteArray& pdf, const QString& printerName);

} // namespace tavlo
