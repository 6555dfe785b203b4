/*
 * Loads the shop logo and gets it ready as JPEG bytes for the PDF layouts. fittedLogo pairs the
 * bytes with a size for a given side and answers with an empty RollLogo when the logo cannot be
 * loaded or converted; _rollLogo derives that side from the paper. warmLogo runs the same load and
 * conversion ahead of a print, keeps no result and logs failures.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/logo.h"
#include "tavlo/services/settings.h"

#include <QPromise>

namespace tavlo {

namespace {

void logWarmLogoFailure(const std::exception_ptr& error)
{
    Diag::log(QStringLiteral("printer"), QStringLiteral("logo warm-up failed: ") + ErrorText::details(error));
}

} // namespace

QFuture<void> PdfService::warmLogo(const Settings& settings)
{
    const QString path = settings.logoPath();
    if (path.isEmpty())
        return QtFuture::makeReadyFuture();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    try {
        ShopLogo::load(path).then([done](QFuture<std::shared_ptr<ShopLogo>> loaded) {
            try {
                const std::shared_ptr<ShopLogo> logo = loaded.result();
                // Having no logo is a normal ending and is not logged, unlike an exception.
                if (!logo) {
                    done->finish();
                    return;
                }
                logo->pdfJpeg().then([done](QFuture<QByteArray> jpeg) {
                    try {
                        // Called for its rethrow; the bytes are not used. The future ends without
                        // an error either way, so a caller cannot tell a failed warm-up from a
                        // good one.
                        jpeg.waitForFinished();
                    } catch (...) {
                        logWarmLogoFailure(std::current_exception());
                    }
                    done->finish();
                });
            } catch (...) {
                logWarmLogoFailure(std::current_exception());
                done->finish();
            }
        });
    } catch (...) {
        logWarmLogoFailure(std::current_exception());
        done->finish();
    }
    return future;
}

QFuture<PdfService::RollLogo> PdfService::_rollLogo(double printableWidth) const
{
    // A printable width of 200 asks for a side of at most 120.
    return fittedLogo(0.6 * printableWidth);
}

QFuture<PdfService::RollLogo> PdfService::fittedLogo(double maxSide) const
{
    auto out = std::make_shared<QPromise<RollLogo>>();
    out->start();
    QFuture<RollLogo> future = out->future();
    auto give = [out](RollLogo logo) {
        out->addResult(std::move(logo));
        out->finish();
    };
    ShopLogo::load(_settings.logoPath()).then([give, maxSide](QFuture<std::shared_ptr<ShopLogo>> loaded) {
        std::shared_ptr<ShopLogo> logo;
        try {
            logo = loaded.result();
        } catch (...) {
            // A logo that cannot be had is left out; the document still prints.
        }
        if (!logo) {
            give({});
            return;
        }
        const QSizeF size = logo->fit(maxSide);
        // Capturing logo keeps the object alive until its conversion has ended.
        logo->pdfJpeg().then([give, size, logo](QFuture<QByteArray> jpeg) {
            QByteArray bytes;
            try {
                bytes = jpeg.result();
            } catch (...) {
            }
            // The size is cleared together with the bytes, so the layouts need to test only the
            // bytes.
            give({ bytes, bytes.isEmpty() ? QSizeF() : size });
        });
    });
    return future;
}

} // namespace tavlo
