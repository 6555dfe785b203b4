#include "tavlo/services/print_service.h"

#include "tavlo/services/print_error.h"

#include <cups/cups.h>

#include <memory>

namespace tavlo {

namespace {

QString cupsReason()
{
    return QString::fromUtf8(cupsLastErrorString());
}

struct CupsDestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct CupsInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

} // namespace

bool SystemPrintService::printDirectSync(const QByteArray& pdf, const QString& printerUrl,
    const QString& printerName, const QString& jobName, const PdfPageFormat& format)
{
    // The PDF carries the size of each of its pages; the queue is given no media of its own.
    Q_UNUSED(format);
    if (pdf.isEmpty())
        throw PrintError(PrintError::Reason::refused, printerName, QStringLiteral("no document bytes"));
    const QString queue = printerUrl.section(QLatin1Char('/'), 0, 0);
    const QString instance = printerUrl.section(QLatin1Char('/'), 1);
    if (queue.trimmed().isEmpty())
        throw PrintError(PrintError::Reason::notFound, printerName, QStringLiteral("no printer identifier"));

    const QByteArray queueName = queue.toUtf8();
    const QByteArray instanceName = instance.toUtf8();
    std::unique_ptr<cups_dest_t, CupsDestFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queueName.constData(), instance.isEmpty() ? nullptr : instanceName.constData()));
    if (!dest)
        throw PrintError(PrintError::Reason::notFound, printerName, cupsReason());

    // The scheduler's connection of this thread (CUPS_SERVER or the local scheduler): the
    // queue's own address may be one the scheduler does not listen on.
    http_t* const http = CUPS_HTTP_DEFAULT;
    std::unique_ptr<cups_dinfo_t, CupsInfoFree> info(cupsCopyDestInfo(http, dest.get()));
    if (!info)
        throw PrintError(PrintError::Reason::refused, printerName, cupsReason());

    const QByteArray title = jobName.toUtf8();
    int jobId = 0;
    if (cupsCreateDestJob(http, dest.get(), info.get(), &jobId, title.constData(), 0, nullptr)
        > IPP_STATUS_OK_CONFLICTING)
        throw PrintError(PrintError::Reason::refused, printerName, cupsReason());

    const auto cancel = [&] {
        const QString reason = cupsReason();
        cupsCancelDestJob(http, dest.get(), jobId);
        return reason;
    };
    if (cupsStartDestDocument(
            http, dest.get(), info.get(), jobId, title.constData(), CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        throw PrintError(PrintError::Reason::refused, printerName, cancel());
    if (cupsWriteRequestData(http, pdf.constData(), static_cast<size_t>(pdf.size()))
        != HTTP_STATUS_CONTINUE) {
        cupsFinishDestDocument(http, dest.get(), info.get());
        throw PrintError(PrintError::Reason::refused, printerName, cancel());
    }
    if (cupsFinishDestDocument(http, dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
        throw PrintError(PrintError::Reason::refused, printerName, cancel());
    return true;
}

} // namespace tavlo
