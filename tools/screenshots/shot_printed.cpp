/*
 * Drives the open invoice through a save and print and turns the resulting PDF into one image.
 * saveAndDrawSale puts its own functions in place of the editor's roll and A4 outputs; whichever
 * the save calls starts the PDF and leaves its future in a shared PrintedSale. The event loop runs
 * until that future has finished, then the pages are rasterized and stackPages joins them.
 */
#include "shot_printed.h"
#include "shot_steps.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/pdf_raster.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/print_preview.h"

#include <QDeadlineTimer>
#include <QPainter>

#include <cstdio>
#include <optional>
#include <vector>

namespace tavlo::shots {

namespace {

constexpr int printedPageGap = 24;
constexpr int printedWaitMs = 30000;

// The print the editor asked for: the PDF being built and its paper.
struct PrintedSale {
    std::optional<QFuture<QByteArray>> pdf;
    bool thermal = true;
};

QImage stackPages(const std::vector<QImage>& pages)
{
    int width = 0, height = 0;
    for (const QImage& page : pages) {
        width = std::max(width, page.width());
        height += page.height();
    }
    // One gap fewer than pages: three pages of 100 px give 300 + 24 * 2 = 348. The list must not
    // be empty, which saveAndDrawSale checks before calling.
    height += printedPageGap * int(pages.size() - 1);
    QImage out(width, height, QImage::Format_RGB32);
    // Grey between pages, white under each: the PDF pages leave their background clear.
    out.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter painter(&out);
    int y = 0;
    for (const QImage& page : pages) {
        const QRect at((width - page.width()) / 2, y, page.width(), page.height());
        painter.fillRect(at, Qt::white);
        painter.drawImage(at.topLeft(), page);
        y += page.height() + printedPageGap;
    }
    return out;
}

} // namespace

QImage saveAndDrawSale()
{
    auto* page = qobject_cast<InvoicePage*>(findShown(QStringLiteral("invoicePage")));
    if (!page) {
        std::fprintf(stderr, "screenshots: no invoice is open\n");
        return {};
    }
    // Shared, because the editor keeps the functions below and may still call them after a timeout
    // has ended this one.
    auto printed = std::make_shared<PrintedSale>();
    const auto draw = [printed](bool thermal) {
        return [printed, thermal](const Settings& settings, const ReceiptDoc& doc, int, bool rtl) {
            const PdfService pdf(settings);
            printed->thermal = thermal;
            printed->pdf = thermal ? pdf.buildRoll(doc, rtl) : pdf.build(doc, rtl);
            return printed->pdf->then([](const QByteArray&) {});
        };
    };
    page->editor().output.roll = draw(true);
    page->editor().output.a4 = draw(false);
    page->editor().save(true);

    QDeadlineTimer deadline(printedWaitMs);
    // The future stays unset until the editor calls an output, so a save that never prints ends at
    // the deadline just as a slow build does.
    while (!(printed->pdf && printed->pdf->isFinished())) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "screenshots: the sale was not saved and printed\n");
            return {};
        }
        settle(20);
    }
    // result() rethrows an exception stored by the PDF build, so a failed build ends in the catch
    // below too.
    try {
        const std::vector<QImage> pages
            = PdfRaster::pagesSync(printed->pdf->result(), PrintPreviewPage::dpiFor(printed->thermal));
        if (pages.empty()) {
            std::fprintf(stderr, "screenshots: the printed sale has no pages\n");
            return {};
        }
        return stackPages(pages);
    } catch (...) {
        std::fprintf(stderr, "screenshots: the printed sale could not be drawn: %s\n",
            qPrintable(errorMessage(std::current_exception())));
    }
    return {};
}

} // namespace tavlo::shots
