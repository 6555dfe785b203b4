/*
 * Runs blocking spooler questions on background threads and turns their answers into futures that
 * finish within a time limit. Each question has a short form, which supplies the real blocking
 * body and the standard time-out, and a long form that takes both as arguments; the long forms all
 * go through spoolRaceAgainst. A printer's state crosses from the worker as a map and is rebuilt
 * with fromMap, so a time-out can be expressed as just another map. Queries pass a worker's error
 * on, while the port and printer lists turn it into an empty result.
 */
#include "tavlo/services/win_printers.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/failed_future.h"

#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QTimeZone>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tavlo {

namespace {

// toMap and fromMap must agree on these keys. The status key serves both the printer map and the
// job maps nested in it.
const QString spoolName = QStringLiteral("name");
const QString spoolPort = QStringLiteral("port");
const QString spoolStatus = QStringLiteral("status");
const QString spoolAttributes = QStringLiteral("attributes");
const QString spoolJobs = QStringLiteral("jobs");
const QString spoolId = QStringLiteral("id");
const QString spoolDocument = QStringLiteral("document");
const QString spoolSubmitted = QStringLiteral("submitted");

// What a worker left behind: its answer or its error, once it is done.
template <typename T> struct SpoolRace {
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `body` on a fresh thread and completes the future with its answer, its error, or
// `onTimeout()` when it is not done within `wait`. A late answer is dropped; the worker is not
// waited for.
template <typename T, typename R>
QFuture<R> spoolRaceAgainst(std::function<T()> body, std::chrono::milliseconds wait,
    std::function<R(const T&)> convert, std::function<R()> onTimeout)
{
    // Both threads hold the state through a shared pointer, so a worker that ends after the
    // time-out still has a valid place to put its answer.
    auto state = std::make_shared<SpoolRace<T>>();
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> future = promise->future();
    std::thread([state, body = std::move(body)] {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            // The body runs without the lock. Were it held here, the waiting thread could not get
            // the mutex back when its time is up.
            value = body();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            state->value = std::move(value);
            state->error = error;
            state->done = true;
        }
        state->doneSignal.notify_all();
    }).detach();
    std::thread([state, promise, wait, convert = std::move(convert), onTimeout = std::move(onTimeout)] {
        std::unique_lock lock(state->mutex);
        // The predicate covers a worker that finished before this wait began, whose notification
        // would otherwise be missed, as well as spurious wake-ups.
        const bool done = state->doneSignal.wait_for(lock, wait, [&] { return state->done; });
        try {
            // The order matters: after an error `value` is empty, so it may be dereferenced only
            // once time-out and error are ruled out.
            if (!done)
                promise->addResult(onTimeout());
            else if (state->error)
                promise->setException(state->error);
            else
                promise->addResult(convert(*state->value));
        } catch (...) {
            // Reached when `convert` or `onTimeout` throws. An exception leaving a detached thread
            // would end the program.
            promise->setException(std::current_exception());
        }
        promise->finish();
    }).detach();
    return future;
}

} // namespace

QVariantMap WinPrintJob::toMap() const
{
    // The status is widened to a signed 64-bit number for the map and narrowed again in fromMap.
    // An invalid submission time is stored as 0.
    return { { spoolId, id }, { spoolDocument, document }, { spoolStatus, qint64(status) },
        { spoolSubmitted, submitted.isValid() ? submitted.toMSecsSinceEpoch() : qint64(0) } };
}

WinPrintJob WinPrintJob::fromMap(const QVariantMap& map)
{
    WinPrintJob job;
    job.id = map.value(spoolId).toLongLong();
    job.document = map.value(spoolDocument).toString();
    job.status = quint32(map.value(spoolStatus).toLongLong());
    job.submitted = QDateTime::fromMSecsSinceEpoch(map.value(spoolSubmitted).toLongLong(), Qt::UTC);
    return job;
}

bool WinPrinterInfo::offline() const
{
    // Either source is enough: status 0 with attributes 0x440 is offline, because 0x440 & 0x400 is
    // not zero.
    return (status & statusOffline) != 0 || (attributes & attributeWorkOffline) != 0;
}

QList<WinPrintJob> WinPrinterInfo::stuck(const QDateTime& now) const
{
    QList<WinPrintJob> out;
    for (const WinPrintJob& job : jobs) {
        // A job that is only printing (0x10) or paused (0x1) has no bit in 0x662, so it counts by
        // age alone. The limit is exclusive: 45000 ms is not yet stuck, 45001 ms is.
        if ((job.status & WinPrintJob::stuckBits) != 0 || job.submitted.msecsTo(now) > stuckAfterMs)
            out << job;
    }
    return out;
}

QString WinPrinterInfo::text() const
{
    // Both bit fields are printed in hexadecimal without padding, so a status of 4096 reads
    // 0x1000.
    return QStringLiteral("%1 port=%2 status=0x%3 attr=0x%4 jobs=%5")
        .arg(name, port, QString::number(status, 16), QString::number(attributes, 16))
        .arg(jobs.size());
}

QVariantMap WinPrinterInfo::toMap() const
{
    QVariantList jobMaps;
    for (const WinPrintJob& job : jobs)
        jobMaps << job.toMap();
    return { { spoolName, name }, { spoolPort, port }, { spoolStatus, qint64(status) },
        { spoolAttributes, qint64(attributes) }, { spoolJobs, jobMaps } };
}

WinPrinterInfo WinPrinterInfo::fromMap(const QVariantMap& map)
{
    // A missing key reads as an empty text, 0 or an empty list, which lets a partial map such as
    // timeoutAnswer's be turned into a printer.
    WinPrinterInfo info;
    info.name = map.value(spoolName).toString();
    info.port = map.value(spoolPort).toString();
    info.status = quint32(map.value(spoolStatus).toLongLong());
    info.attributes = quint32(map.value(spoolAttributes).toLongLong());
    for (const QVariant& job : map.value(spoolJobs).toList())
        info.jobs << WinPrintJob::fromMap(job.toMap());
    return info;
}

QVariantMap WinPrinters::timeoutAnswer(const QString& name)
{
    return { { spoolName, name }, { spoolStatus, qint64(WinPrinterInfo::statusNotAvailable) },
        { QStringLiteral("timeout"), true } };
}

QFuture<std::optional<WinPrinterInfo>> WinPrinters::query(const QString& name)
{
    return query(
        name,
        [](const QString& asked) -> std::optional<QVariantMap> {
            const std::optional<WinPrinterInfo> info = querySync(asked);
            if (!info)
                return std::nullopt;
            return info->toMap();
        },
        timeout);
}

QFuture<std::optional<WinPrinterInfo>> WinPrinters::query(
    const QString& name, QueryBody body, std::chrono::milliseconds wait)
{
    using Answer = std::optional<WinPrinterInfo>;
    // An empty optional, the same answer as for an unknown printer, and no thread is started for
    // it.
    if (name.trimmed().isEmpty())
        return QtFuture::makeReadyFuture(Answer());
    return spoolRaceAgainst<std::optional<QVariantMap>, Answer>(
        [body = std::move(body), name] { return body(name); }, wait,
        [](const std::optional<QVariantMap>& map) -> Answer {
            // The outer optional of the race says whether the worker answered; this inner one says
            // whether the printer was found.
            if (!map)
                return std::nullopt;
            return WinPrinterInfo::fromMap(*map);
        },
        [name]() -> Answer { return WinPrinterInfo::fromMap(timeoutAnswer(name)); });
}

QFuture<QSet<QString>> WinPrinters::printerPorts()
{
    return printerPorts([] { return printerPortsSync(); }, timeout);
}

QFuture<QSet<QString>> WinPrinters::printerPorts(PortsBody body, std::chrono::milliseconds wait)
{
    using Ports = QSet<QString>;
    // Never fails: an error on the worker counts as no ports.
    auto guarded = [body = std::move(body)]() -> Ports {
        // The exception is caught inside the body, so the race sees a normal answer and its error
        // branch is not taken. Callers cannot tell a failure from a system without ports.
        try {
            return body();
        } catch (...) {
            return {};
        }
    };
    return spoolRaceAgainst<Ports, Ports>(
        guarded, wait, [](const Ports& ports) { return ports; }, [] { return Ports(); });
}

QFuture<QList<InstalledPrinter>> WinPrinters::installed()
{
    return installed([] { return installedSync(); }, timeout);
}

QFuture<QList<InstalledPrinter>> WinPrinters::installed(InstalledBody body, std::chrono::milliseconds wait)
{
    using Printers = QList<InstalledPrinter>;
    // Never fails: a spooler that cannot be asked has nothing to offer.
    auto guarded = [body = std::move(body)]() -> Printers {
        // Caught here for the same reason as in printerPorts: the future then carries an empty
        // list and no exception.
        try {
            return body();
        } catch (...) {
            return {};
        }
    };
    return spoolRaceAgainst<Printers, Printers>(
        guarded, wait, [](const Printers& printers) { return printers; }, [] { return Printers(); });
}

QSet<QString> WinPrinters::portsOf(const QString& portText)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QSet<QString> out;
    for (QString piece : portText.split(separators, Qt::SkipEmptyParts)) {
        // "LPT1:, usb001" gives LPT1 and USB001. A piece that is only ":" becomes empty here,
        // after the split has already skipped empty parts, hence the second check.
        piece = piece.trimmed().remove(QLatin1Char(':')).toUpper();
        if (!piece.isEmpty())
            out.insert(piece);
    }
    return out;
}

QFuture<void> WinPrinters::openQueue(const QString& name)
{
    const QueueCommand command = queueCommand(name);
    // The program runs on its own and is not waited for; the result tells only whether it started,
    // not how it ended.
    if (!QProcess::startDetached(command.program, command.arguments))
        return db::failedFuture<void>(std::make_exception_ptr(AppError(
            QStringLiteral("could not start %1 for the printer \"%2\"").arg(command.program, name))));
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
