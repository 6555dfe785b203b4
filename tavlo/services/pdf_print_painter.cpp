/*
 * Prints a PDF by drawing each page as a picture through one painter on the printer. The bytes
 * must begin as a PDF and be readable, else a PrintError is thrown before the printer is touched.
 * Each page sets its own paper size first, so one job can mix sizes.
 */
#include "tavlo/services/pdf_print_painter.h"

#include "tavlo/services/pdf_bytes_document.h"
#include "tavlo/services/print_error.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <algorithm>

namespace tavlo {

namespace {

// Bounds the picture's memory: a 595 x 842 pt page at 300 dpi is already 2479 x 3508 pixels.
constexpr double painterMaxDpi = 300.0;

// The page's own size as the printer's paper, without margins.
void setPaperOf(QPrinter& printer, const QSizeF& points)
{
    printer.setFullPage(true);
    // ExactMatch keeps an unusual size, such as a long roll page, from being replaced by a similar
    // standard one.
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

} // namespace

bool paintPdfOnPrinter(QPrinter& printer, const QByteArray& pdf, const QString& printerName)
{
    // Anything that does not even start as a PDF is refused before the reader sees it.
    if (!pdf.startsWith("%PDF-"))
        throw PrintError(PrintError::Reason::refused, printerName, QStringLiteral("the document is no PDF"));
    PdfBytesDocument read(pdf);
    QPdfDocument& document = read.document();
    if (!read.readable())
        throw PrintError(
            PrintError::Reason::refused, printerName, QStringLiteral("the document is no readable PDF"));

    // The first page's paper is set before the painter begins, and each later one before
    // newPage(), because a layout applies from the next page started.
    setPaperOf(printer, document.pagePointSize(0));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            setPaperOf(printer, points);
            if (!printer.newPage())
                return false;
        }
        const double dpi = std::min<double>(printer.resolution(), painterMaxDpi);
        const QSize pixels(
            qMax(1, qRound(points.width() * dpi / 72.0)), qMax(1, qRound(points.height() * dpi / 72.0)));
        const QImage image = document.render(page, pixels);
        // Device pixels of the page at the printer's resolution, fitted into the paper.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        QSizeF target(
            points.width() * printer.resolution() / 72.0, points.height() * printer.resolution() / 72.0);
        // A 72 pt wide page at 600 dpi is drawn 300 pixels wide but fills 600 device pixels; only
        // a target larger than the paper shrinks, keeping its proportions.
        if (target.width() > paper.width() || target.height() > paper.height())
            target.scale(paper.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), target), image);
    }
    return painter.end();
}

} // namespace tavlo
