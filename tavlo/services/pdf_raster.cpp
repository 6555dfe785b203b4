/*
 * Draws each page of a PDF into a picture, all or nothing: one page that fails ends the call with
 * an AppError. The future-returning form runs the blocking one on a worker.
 */
#include "tavlo/services/pdf_raster.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/background_job.h"
#include "tavlo/services/pdf_bytes_document.h"

#include <QPdfDocument>

#include <cmath>

namespace tavlo {

std::vector<QImage> PdfRaster::pagesSync(const QByteArray& pdf, double dpi)
{
    // Written as a negation so that NaN is refused too; infinity needs the second test.
    if (!(dpi > 0) || !std::isfinite(dpi))
        throw AppError(QStringLiteral("no resolution to draw the pages at"));
    PdfBytesDocument read(pdf);
    QPdfDocument& document = read.document();
    if (!read.readable())
        throw AppError(QStringLiteral("the document is no readable PDF"));
    std::vector<QImage> out;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // At 96 dpi a 595 pt width gives 793 pixels; the minimum of 1 keeps a tiny page from
        // rounding to an empty picture.
        const QSize pixels(
            qMax(1, qRound(points.width() * dpi / 72.0)), qMax(1, qRound(points.height() * dpi / 72.0)));
        QImage image = document.render(page, pixels);
        if (image.isNull())
            throw AppError(QStringLiteral("page %1 of the document could not be drawn").arg(page + 1));
        out.push_back(image.convertToFormat(QImage::Format_RGBA8888));
    }
    return out;
}

QFuture<std::vector<QImage>> PdfRaster::pages(const QByteArray& pdf, double dpi)
{
    // The bytes are captured by value, since the caller's may be gone when the worker runs.
    return runInBackground([pdf, dpi] { return pagesSync(pdf, dpi); });
}

} // namespace tavlo
