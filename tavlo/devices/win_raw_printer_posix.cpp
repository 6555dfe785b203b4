/*
 * Sends raw bytes to a CUPS destination as a job with one document, and looks up the default
 * destination. The sender finds the destination, creates the job, starts the document, streams the
 * bytes and finishes it. Failures before the job exists are logged and thrown; later ones also
 * cancel the job. The error texts are the ones the Windows side throws.
 */
#include "tavlo/devices/win_raw_printer.h"

#include "tavlo/services/diag.h"

#include <cups/cups.h>

#include <memory>

namespace tavlo {

namespace {

// cupsFreeDests takes an array with its count; the lookup returns a single destination, hence 1.
struct RawCupsDestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct RawCupsInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// The scheduler's own reason goes to the log; the error keeps the step's fixed text.
[[noreturn]] void rawCupsFail(const QString& printerName, const QString& step)
{
    Diag::log(QStringLiteral("printer"),
        QStringLiteral("raw job on \"%1\": %2: %3")
            .arg(printerName, step, QString::fromUtf8(cupsLastErrorString())));
    throw RawPrinterError(step);
}

} // namespace

QString WinRawPrinter::defaultPrinter()
{
    std::unique_ptr<cups_dest_t, RawCupsDestFree> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest || !dest->name)
        return {};
    // Queue "till" with instance "drawer" becomes "till/drawer", the form `write` splits again.
    QString name = QString::fromUtf8(dest->name);
    if (dest->instance && *dest->instance)
        name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
    return name;
}

void WinRawPrinter::write(const QString& printerName, const QByteArray& bytes)
{
    const QString openFailed = QStringLiteral("OpenPrinter failed: ") + printerName;
    const QString queue = printerName.section(QLatin1Char('/'), 0, 0);
    // All that follows the first slash. Without a slash it is empty, and the lookup gets null for
    // "no instance".
    const QString instance = printerName.section(QLatin1Char('/'), 1);
    // An empty name would make CUPS pick the default printer.
    if (queue.trimmed().isEmpty())
        throw RawPrinterError(openFailed);
    const QByteArray queueName = queue.toUtf8();
    const QByteArray instanceName = instance.toUtf8();
    std::unique_ptr<cups_dest_t, RawCupsDestFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queueName.constData(), instance.isEmpty() ? nullptr : instanceName.constData()));
    if (!dest)
        rawCupsFail(printerName, openFailed);
    http_t* const http = CUPS_HTTP_DEFAULT;
    std::unique_ptr<cups_dinfo_t, RawCupsInfoFree> info(cupsCopyDestInfo(http, dest.get()));
    if (!info)
        rawCupsFail(printerName, openFailed);

    const QByteArray title = jobName.toUtf8();
    int jobId = 0;
    // Statuses up to this one are successes, including jobs accepted with attributes ignored or in
    // conflict.
    if (cupsCreateDestJob(http, dest.get(), info.get(), &jobId, title.constData(), 0, nullptr)
        > IPP_STATUS_OK_CONFLICTING)
        rawCupsFail(printerName, QStringLiteral("StartDocPrinter failed"));
    // From here a failure cancels the job, so that nothing half-sent stays queued.
    const auto failJob = [&](const QString& step) {
        // Logged before the cancel, which is a CUPS request of its own and can replace the last
        // error text.
        Diag::log(QStringLiteral("printer"),
            QStringLiteral("raw job on \"%1\": %2: %3")
                .arg(printerName, step, QString::fromUtf8(cupsLastErrorString())));
        cupsCancelDestJob(http, dest.get(), jobId);
        throw RawPrinterError(step);
    };
    // The final 1 marks the job's last document, so the scheduler waits for no more. CONTINUE
    // means that it is ready for the data.
    if (cupsStartDestDocument(
            http, dest.get(), info.get(), jobId, title.constData(), CUPS_FORMAT_RAW, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        failJob(QStringLiteral("StartPagePrinter failed"));
    if (cupsWriteRequestData(http, bytes.constData(), static_cast<size_t>(bytes.size()))
        != HTTP_STATUS_CONTINUE) {
        // Ends the open request first, because the cancel goes over the same connection.
        cupsFinishDestDocument(http, dest.get(), info.get());
        failJob(QStringLiteral("WritePrinter failed"));
    }
    // The scheduler answers only now whether it took the bytes.
    if (cupsFinishDestDocument(http, dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
        failJob(QStringLiteral("WritePrinter failed"));
}

} // namespace tavlo
