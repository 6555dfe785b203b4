/*
 * Answers the printer queries through CUPS and translates the scheduler's attributes to the status
 * and attribute bits that `WinPrinterInfo` carries. A status query resolves the name to a
 * destination, asks for that queue's record over IPP, and then lists its active jobs. The port and
 * installed listings walk the full set of destinations instead. A name may be "queue/instance":
 * the destination lookup takes both halves, while jobs and the queue window go by the queue alone.
 * What CUPS allocates is copied into Qt types and then released.
 */
#include "tavlo/services/win_printers.h"

#include "tavlo/services/cups_status.h"

#include <cups/cups.h>

#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>

#include <memory>

namespace tavlo {

namespace {

// `cupsGetNamedDest` returns a single destination, which CUPS frees as an array of one.
struct SpoolDestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct SpoolIppFree {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The queue's attributes as the scheduler keeps them; none when they cannot be read.
std::unique_ptr<ipp_t, SpoolIppFree> spoolPrinterRecord(const cups_dest_t& dest, const QByteArray& queue)
{
    char uri[HTTP_MAX_URI];
    // The destination's own URI wins, as it can lead to another host; the built one assumes a
    // queue on this machine. `qstrncpy` cuts a longer URI to the buffer and still ends it with a
    // null.
    if (const char* own = cupsGetOption("printer-uri-supported", dest.num_options, dest.options))
        qstrncpy(uri, own, sizeof(uri));
    else if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                 "/printers/%s", queue.constData())
        < HTTP_URI_STATUS_OK)
        return nullptr;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = { "device-uri", "printer-is-accepting-jobs", "printer-state",
        "printer-state-reasons", "printer-type" };
    // Naming the attributes keeps the reply to the five that `querySync` reads; a new one used
    // there must be added to the list.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
        nullptr, wanted);
    // `cupsDoRequest` frees the request itself, also on failure, so only the response needs an
    // owner.
    std::unique_ptr<ipp_t, SpoolIppFree> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // IPP success codes are the lowest ones, so a reply that reports ignored or conflicting
    // attributes still counts as an answer.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
        return nullptr;
    return response;
}

} // namespace

std::optional<WinPrinterInfo> WinPrinters::querySync(const QString& name)
{
    // "office/draft" gives the queue "office" and the instance "draft"; without a slash the
    // instance is empty and is passed on as null.
    const QString queue = name.section(QLatin1Char('/'), 0, 0);
    const QString instance = name.section(QLatin1Char('/'), 1);
    // An empty queue name would make CUPS answer for the default printer.
    if (queue.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray queueName = queue.toUtf8();
    const QByteArray instanceName = instance.toUtf8();
    std::unique_ptr<cups_dest_t, SpoolDestFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queueName.constData(), instance.isEmpty() ? nullptr : instanceName.constData()));
    if (!dest)
        return std::nullopt;

    WinPrinterInfo info;
    info.name = name;
    const auto record = spoolPrinterRecord(*dest, queueName);
    if (!record) {
        // A printer that cannot be read is not known to be ready.
        info.status = WinPrinterInfo::statusNotAvailable;
        return info;
    }
    ipp_t* const attrs = record.get();
    if (ipp_attribute_t* uri = ippFindAttribute(attrs, "device-uri", IPP_TAG_URI))
        info.port = CupsStatus::portOf(QString::fromUtf8(ippGetString(uri, 0, nullptr)));
    // This value stands when the reply has no printer-state. Likewise, a missing accepting flag
    // below counts as accepting, and a missing type as no type bits.
    int state = 3;
    if (ipp_attribute_t* a = ippFindAttribute(attrs, "printer-state", IPP_TAG_ENUM))
        state = ippGetInteger(a, 0);
    QStringList reasons;
    if (ipp_attribute_t* a = ippFindAttribute(attrs, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(a); ++i)
            reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
    }
    bool accepting = true;
    if (ipp_attribute_t* a = ippFindAttribute(attrs, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        accepting = ippGetBoolean(a, 0) != 0;
    quint32 type = 0;
    if (ipp_attribute_t* a = ippFindAttribute(attrs, "printer-type", IPP_TAG_ENUM))
        type = quint32(ippGetInteger(a, 0));
    info.status = CupsStatus::printerBits(state, reasons);
    info.attributes = CupsStatus::attributeBits(type, accepting);

    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just the caller's own. A failure gives -1: the
    // loop then does not run, nothing is freed, and the printer is still returned, without jobs.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    for (int i = 0; i < count; ++i) {
        WinPrintJob job;
        job.id = jobs[i].id;
        job.document = jobs[i].title ? QString::fromUtf8(jobs[i].title) : QString();
        job.status = CupsStatus::jobBits(int(jobs[i].state));
        job.submitted = QDateTime::fromSecsSinceEpoch(qint64(jobs[i].creation_time), Qt::UTC);
        info.jobs << job;
    }
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return info;
}

QSet<QString> WinPrinters::printerPortsSync()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QSet<QString> ports;
    for (int i = 0; i < count; ++i) {
        // Instances share their queue's device; remote queues occupy no port here.
        if (dests[i].instance)
            continue;
        // Destinations without a device-uri add nothing, and the union merges a port that several
        // queues share.
        if (const char* uri = cupsGetOption("device-uri", dests[i].num_options, dests[i].options))
            ports |= portsOf(CupsStatus::portOf(QString::fromUtf8(uri)));
    }
    // Frees the array together with its names and options, so no pointer from `dests` may be kept
    // past here.
    cupsFreeDests(count, dests);
    return ports;
}

QList<InstalledPrinter> WinPrinters::installedSync()
{
    cups_dest_t* dests = nullptr;
    // The default comes from the scheduler, or from the user's own choice (LPDEST, PRINTER,
    // lpoptions), as every CUPS program sees it.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QList<InstalledPrinter> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        InstalledPrinter printer;
        // The id has the form that `querySync` and `queueCommand` take apart again: "office", or
        // "office/draft" for an instance.
        printer.id = QString::fromUtf8(dest.name);
        if (dest.instance)
            printer.id += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
        // An empty description falls back to the id, so the entry still has a name to show.
        printer.name = info && *info ? QString::fromUtf8(info) : printer.id;
        printer.isDefault = dest.is_default != 0;
        out << printer;
    }
    cupsFreeDests(count, dests);
    return out;
}

WinPrinters::QueueCommand WinPrinters::queueCommand(const QString& name)
{
    // Jobs belong to the queue, not to an instance, so the part after the slash is dropped.
    const QString queue = name.section(QLatin1Char('/'), 0, 0);
    // The desktop's printer tool shows the queue's jobs; without it the scheduler's own page.
    if (!QStandardPaths::findExecutable(QStringLiteral("system-config-printer")).isEmpty())
        return { QStringLiteral("system-config-printer"), { QStringLiteral("--show-jobs"), queue } };
    // The queue name is percent-encoded to fit one path segment: "a b" becomes "a%20b".
    return { QStringLiteral("xdg-open"),
        { QStringLiteral("http://localhost:631/printers/")
            + QString::fromUtf8(QUrl::toPercentEncoding(queue)) } };
}

} // namespace tavlo
