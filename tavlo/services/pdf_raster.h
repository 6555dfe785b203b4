#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>

#include <vector>

namespace tavlo {

// Turns the pages of a PDF into pictures, for showing a document without printing it.
class PdfRaster {
public:
    PdfRaster() = delete;

    // Every page in page order as an RGBA picture of the page's size at `dpi` (points x dpi / 72,
    // rounded). Runs on a fresh background worker; a document that cannot be read, or a page
    // that cannot be drawn, is the future's error (AppError).
    static QFuture<std::vector<QImage>> pages(const QByteArray& pdf, double dpi);
    // The same, blocking.
    static std::vector<QImage> pagesSync(const QByteArray& pdf, double dpi);
};

} // namespace tavlo
