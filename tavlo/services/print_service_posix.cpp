#include "tavlo/services/print_service.h"

#include "tavlo/services/pdf_bytes_document.h"
#include "tavlo/services/print_error.h"

#include <cups/cups.h>

#include <QDeadlineTimer>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tavlo {

namespace {

// The reason the last step failed. When a wait ran out the library files an internal error with
// the text of an errno nobody set ("Success"), which says nothing: then the connection's own
// error says what happened, or nothing is said.
QString cupsReason(http_t* http = nullptr)
{
    const QString noError = QString::fromLocal8Bit(std::strerror(0));
    if (cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        const QString text = QString::fromUtf8(cupsLastErrorString());
        if (!text.isEmpty() && text != noError)
            return text;
    }
    if (http) {
        if (const int code = httpError(http); code != 0)
            return QString::fromLocal8Bit(std::strerror(code));
    }
    return QString();
}

struct CupsDestsFree {
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
struct CupsInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct CupsHttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};

// Every wait on the scheduler goes on in short steps while the job's time is not up.
int cupsWaitWhileInTime(http_t*, void* deadline)
{
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 0 : 1;
}

// The size of the document's first page in points; empty when it cannot be read.
QSizeF pdfFirstPageSize(const QByteArray& pdf)
{
    PdfBytesDocument read(pdf);
    return read.readable() ? read.document().pagePointSize(0) : QSizeF();
}

// The paper the job asks for, as a PWG media name. A queue given none lays every page on its
// default paper: a roll receipt on an office queue came out as one A4 sheet, scaled to the
// sheet's width and cut at the top and bottom. So a roll asks for its own width and its page's
// height, and a sheet format for its paper (a landscape page is turned onto it).
QByteArray cupsMediaFor(const QByteArray& pdf, const PdfPageFormat& format)
{
    const auto hundredthsOfMm
        = [](double points) { return int(std::lround(points / PdfPageFormat::mm * 100)); };
    char name[128] = {};
    if (format.isRoll()) {
        const QSizeF page = pdfFirstPageSize(pdf);
        const double height = page.height() > 0 ? page.height() : 297 * PdfPageFormat::mm;
        pwgFormatSizeName(name, sizeof(name), "custom", nullptr, hundredthsOfMm(format.width),
            hundredthsOfMm(height), nullptr);
        return name;
    }
    const int shortSide = hundredthsOfMm(std::min(format.width, format.height));
    const int longSide = hundredthsOfMm(std::max(format.width, format.height));
    if (const pwg_media_t* known = pwgMediaForSize(shortSide, longSide); known && known->pwg)
        return known->pwg;
    pwgFormatSizeName(name, sizeof(name), "custom", nullptr, shortSide, longSide, nullptr);
    return name;
}

} // namespace

bool SystemPrintService::printDirectSync(const QByteArray& pdf, const QString& printerUrl,
    const QString& printerName, const QString& jobName, const PdfPageFormat& format,
    const PrintSystem& system)
{
    if (pdf.isEmpty())
        throw PrintError(PrintError::Reason::refused, printerName, QStringLiteral("no document bytes"));
    const QString queue = printerUrl.section(QLatin1Char('/'), 0, 0);
    const QString instance = printerUrl.section(QLatin1Char('/'), 1);
    if (queue.trimmed().isEmpty())
        throw PrintError(PrintError::Reason::notFound, printerName, QStringLiteral("no printer identifier"));

    // A connection of this job's own to the scheduler (CUPS_SERVER or the local one: the queue's
    // own address may be one the scheduler does not listen on), whose every wait ends with the
    // job's time: a scheduler that accepts and then stops answering (frozen, hung) fails the
    // job instead of holding the caller.
    const QDeadlineTimer deadline(system.answerWithin);
    const auto silent = [&](const QString& detail) {
        return PrintError::noAnswer(printerName, system.answerWithin, detail);
    };
    const QByteArray server = system.server.isEmpty() ? QByteArray(cupsServer()) : system.server.toUtf8();
    std::unique_ptr<http_t, CupsHttpClose> connection(httpConnect2(server.constData(), ippPort(), nullptr,
        AF_UNSPEC, cupsEncryption(), 1, int(std::max<qint64>(1, deadline.remainingTime())), nullptr));
    if (!connection) {
        if (deadline.hasExpired())
            throw silent(QStringLiteral("no connection"));
        throw PrintError(PrintError::Reason::refused, printerName,
            QStringLiteral("the print system cannot be reached: ") + cupsReason());
    }
    http_t* const http = connection.get();
    httpSetTimeout(http, 0.2, cupsWaitWhileInTime, const_cast<QDeadlineTimer*>(&deadline));
    // A step that failed because the time ran out says so, whatever the library made of it.
    const auto failure = [&](PrintError::Reason reason, const QString& detail) {
        return deadline.hasExpired() ? silent(detail) : PrintError(reason, printerName, detail);
    };

    // The queue as a destination on this connection. (A name lookup would, when the scheduler does
    // not answer, go on looking on the network through the library's own connection, which has
    // no time limit.)
    const QByteArray queueName = queue.toUtf8();
    const QByteArray instanceName = instance.toUtf8();
    cups_dest_t* dests = nullptr;
    const int destCount = cupsAddDest(
        queueName.constData(), instance.isEmpty() ? nullptr : instanceName.constData(), 0, &dests);
    const std::unique_ptr<cups_dest_t, CupsDestsFree> ownDests(dests, CupsDestsFree { destCount });
    cups_dest_t* const dest = cupsGetDest(
        queueName.constData(), instance.isEmpty() ? nullptr : instanceName.constData(), destCount, dests);
    if (!dest)
        throw PrintError(PrintError::Reason::notFound, printerName, QStringLiteral("no destination"));
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
            "/printers/%s", queueName.constData())
        < HTTP_URI_STATUS_OK)
        throw PrintError(PrintError::Reason::notFound, printerName, QStringLiteral("no printer address"));
    dest->num_options = cupsAddOption("printer-uri-supported", uri, dest->num_options, &dest->options);
    std::unique_ptr<cups_dinfo_t, CupsInfoFree> info(cupsCopyDestInfo(http, dest));
    if (!info) {
        const bool unknown = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
        throw failure(unknown ? PrintError::Reason::notFound : PrintError::Reason::refused, cupsReason(http));
    }

    // The document's own paper at its own size; a queue without that paper picks its nearest.
    const QByteArray media = cupsMediaFor(pdf, format);
    struct JobOptions {
        int count = 0;
        cups_option_t* list = nullptr;
        ~JobOptions() { cupsFreeOptions(count, list); }
    } job;
    job.count = cupsAddOption("media", media.constData(), job.count, &job.list);
    job.count = cupsAddOption("print-scaling", "none", job.count, &job.list);

    const QByteArray title = jobName.toUtf8();
    int jobId = 0;
    if (cupsCreateDestJob(http, dest, info.get(), &jobId, title.constData(), job.count, job.list)
        > IPP_STATUS_OK_CONFLICTING)
        throw failure(PrintError::Reason::refused, cupsReason(http));

    const auto cancel = [&] {
        const QString reason = cupsReason(http);
        // Out of time the scheduler is not asked again: it would not answer either.
        if (!deadline.hasExpired())
            cupsCancelDestJob(http, dest, jobId);
        return reason;
    };
    if (cupsStartDestDocument(
            http, dest, info.get(), jobId, title.constData(), CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        throw failure(PrintError::Reason::refused, cancel());
    if (cupsWriteRequestData(http, pdf.constData(), static_cast<size_t>(pdf.size()))
        != HTTP_STATUS_CONTINUE) {
        if (!deadline.hasExpired())
            cupsFinishDestDocument(http, dest, info.get());
        throw failure(PrintError::Reason::refused, cancel());
    }
    if (cupsFinishDestDocument(http, dest, info.get()) > IPP_STATUS_OK_CONFLICTING)
        throw failure(PrintError::Reason::refused, cancel());
    return true;
}

} // namespace tavlo
