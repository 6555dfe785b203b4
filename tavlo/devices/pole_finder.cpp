/*
 * Numbers the free serial ports, writes each port its number at a chosen speed and stores the port
 * that was picked. `candidates` joins two background listings into one numbered list. `show` gives
 * each port its own worker, so a slow port does not hold up the others, and the last write to end
 * answers for all. `clear` goes through the ports in turn on the shared device worker. Both use
 * the driver's static encoder and blocking write, past its write loop, so `save` has to make the
 * driver forget its last screen.
 */
#include "tavlo/devices/pole_finder.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/win_printers.h"

#include <QCoreApplication>
#include <QPromise>

#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace tavlo {

namespace {

const QString poleTag = QStringLiteral("pole");

// The writes of one step: each candidate's frame on its own worker; the last write to end
// answers the step.
struct PoleShowRun {
    // Guards `reasons` and `left`, which the workers change. The candidates, speed and command set
    // are filled in before the first job starts and only read afterwards.
    std::mutex mutex;
    QList<PoleCandidate> candidates;
    // One slot for each candidate, empty after a good write. Filling by index keeps the failures
    // in the candidates' order, whichever write ends first.
    std::vector<std::optional<QString>> reasons;
    // Writes that have not ended yet; the job that brings it to 0 finishes the run.
    int left = 0;
    int baud = 9600;
    int protocol = 0;
    QPromise<PoleFailures> promise;
    std::vector<std::unique_ptr<DeviceWorker>> workers;
};

// Takes no lock, so it may run only when no write is left. It logs a line such as "search: 3=COM3
// 5=COM5 @9600 proto 0 failed {COM5: busy}" before it answers, so the line comes ahead of whatever
// the answer sets off.
void finishShow(const std::shared_ptr<PoleShowRun>& run)
{
    PoleFailures failed;
    QStringList forms;
    for (qsizetype i = 0; i < run->candidates.size(); ++i) {
        forms << run->candidates[i].text();
        if (run->reasons[size_t(i)])
            failed.append({ run->candidates[i].port, *run->reasons[size_t(i)] });
    }
    QString line = QStringLiteral("search: ") + forms.join(QLatin1Char(' ')) + QStringLiteral(" @")
        + QString::number(run->baud) + QStringLiteral(" proto ") + QString::number(run->protocol);
    if (!failed.isEmpty())
        line += QStringLiteral(" failed ") + PoleFinder::failuresText(failed);
    Diag::log(poleTag, line);
    run->promise.addResult(failed);
    run->promise.finish();
}

} // namespace

QString PoleCandidate::text() const
{
    return QString::number(number) + QLatin1Char('=') + port;
}

QFuture<QList<PoleCandidate>> PoleFinder::candidates(const Settings& settings)
{
    return candidates(settings, WinPrinters::printerPorts());
}

QFuture<QList<PoleCandidate>> PoleFinder::candidates(
    const Settings& settings, QFuture<QSet<QString>> printerPorts)
{
    // The settings of this moment: the answer is put together on whichever thread ends last.
    const HwCheck::Conf conf = HwCheck::Conf::of(settings);
    QFuture<QStringList> ports = HwProbe::current().comPorts();
    // The continuation runs once both listings have ended, failed or not, and each result is then
    // fetched on its own. A failed printer listing is swallowed, while a failed port listing
    // throws from `listed.result()` and reaches the caller through the returned future.
    return QtFuture::whenAll(ports, printerPorts)
        .then([conf](const QList<std::variant<QFuture<QStringList>, QFuture<QSet<QString>>>>& both) {
            QFuture<QStringList> listed = std::get<QFuture<QStringList>>(both[0]);
            QFuture<QSet<QString>> printers = std::get<QFuture<QSet<QString>>>(both[1]);
            QSet<QString> taken;
            try {
                taken = printers.result();
            } catch (...) {
                // The printers' ports are a hint only: a spooler that fails leaves every port free.
            }
            return windowsCandidates(conf, listed.result(), taken);
        });
}

QList<PoleCandidate> PoleFinder::windowsCandidates(
    const Settings& settings, const QStringList& ports, const QSet<QString>& printerPorts)
{
    return windowsCandidates(HwCheck::Conf::of(settings), ports, printerPorts);
}

QList<PoleCandidate> PoleFinder::windowsCandidates(
    const HwCheck::Conf& conf, const QStringList& ports, const QSet<QString>& printerPorts)
{
    const QStringList free = HwCheck::freePorts(conf, ports, printerPorts);
    QList<PoleCandidate> out;
    out.reserve(free.size());
    for (qsizetype i = 0; i < free.size(); ++i) {
        const QString& port = free[i];
        // Only the copy is put in upper case, so "com3" also gives 3 while the candidate keeps the
        // port name as listed. A name that leaves no plain number, such as "CNCA0", gets its place
        // among the free ports: 2 if it is the second.
        QString rest = port.toUpper();
        const qsizetype at = rest.indexOf(QLatin1String("COM"));
        if (at >= 0)
            rest.remove(at, 3);
        bool ok = false;
        const int number = rest.toInt(&ok);
        out.append({ port, port, ok ? number : int(i + 1) });
    }
    return out;
}

QList<int> PoleFinder::bauds(int current)
{
    // With 19200 configured the order is 19200, 9600, 2400, 4800, 38400, 115200. A speed outside
    // the fixed list makes it seven entries.
    QList<int> out { current };
    for (int baud : { 9600, 2400, 4800, 19200, 38400, 115200 }) {
        if (!out.contains(baud))
            out.append(baud);
    }
    return out;
}

QByteArray PoleFinder::bytesFor(int number, int baud, int protocol, int cols)
{
    // The LED has no letters, so it shows the bare number with the "TOTAL" lamp lit.
    if (protocol == 3)
        return PoleDisplay::encodeWith(3, cols, QString::number(number), QStringLiteral("TOTAL"), true);
    // For number 3 the text has 9 characters, so 20 columns put (20 - 9) / 2 = 5 blanks before it.
    // The lower line carries the speed, so the screen itself tells which step it belongs to.
    const QString top = PoleDisplay::centred(QStringLiteral(">>  %1  <<").arg(number), cols);
    const QString bottom = PoleDisplay::centred(QStringLiteral("QUV TAVLO ") + QString::number(baud), cols);
    return PoleDisplay::encodeWith(protocol, cols, top, bottom, true);
}

// A kind other than "other" is used as the reason. Otherwise the exception's own text is taken,
// and "other" remains for what is no `std::exception`. The pointer must hold an exception, since
// rethrowing null is undefined.
QString PoleFinder::reasonOf(const std::exception_ptr& error)
{
    const QString kind = WinSerialException::kindOf(error);
    if (kind != QLatin1String("other"))
        return kind;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return kind;
    }
}

QString PoleFinder::failuresText(const PoleFailures& failures)
{
    QStringList parts;
    for (const PoleFailure& failure : failures)
        parts << failure.port + QStringLiteral(": ") + failure.reason;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QFuture<PoleFailures> PoleFinder::show(
    const QList<PoleCandidate>& candidates, int baud, int protocol, int cols)
{
    auto run = std::make_shared<PoleShowRun>();
    run->candidates = candidates;
    // Sized before any job starts, so the jobs fill their own slots and the vector never moves
    // under them.
    run->reasons.resize(size_t(candidates.size()));
    run->left = int(candidates.size());
    run->baud = baud;
    run->protocol = protocol;
    run->promise.start();
    QFuture<PoleFailures> answer = run->promise.future();
    // Without candidates no job would count `left` down, and the future would never finish.
    if (candidates.isEmpty()) {
        finishShow(run);
        return answer;
    }
    // Every worker exists before the first write can end, so the last one to end finds them all.
    for (qsizetype i = 0; i < candidates.size(); ++i)
        run->workers.push_back(std::make_unique<DeviceWorker>(QStringLiteral("pole-find")));
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // Port and frame are copied into the job, because the caller's list may be gone by the
        // time it runs.
        const QString port = candidates[i].port;
        const QByteArray bytes = bytesFor(candidates[i].number, baud, protocol, cols);
        run->workers[size_t(i)]->run([run, i, port, baud, bytes](std::stop_token token) {
            std::optional<QString> reason;
            // Nothing may escape here: a job that left early would not count down, and the step
            // would stay unanswered.
            try {
                PoleDisplay::writeBlocking(port, baud, bytes, token);
            } catch (...) {
                reason = reasonOf(std::current_exception());
            }
            std::unique_lock lock(run->mutex);
            run->reasons[size_t(i)] = reason;
            // With three ports the first two jobs to end see 2 and 1 and leave; the third sees 0
            // and finishes the run.
            if (--run->left > 0)
                return;
            // Finishing the promise can run the caller's continuation on this very thread, so the
            // lock is given up first.
            lock.unlock();
            finishShow(run);
            // A worker cannot join itself: the workers end on the UI thread, after this job.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [run] { run->workers.clear(); }, Qt::QueuedConnection);
        });
    }
    return answer;
}

QFuture<void> PoleFinder::clear(const QList<PoleCandidate>& candidates, int baud, int protocol, int cols)
{
    // Two empty texts become full lines of blanks on a character display and the clear command on
    // the LED.
    const QByteArray bytes = PoleDisplay::encodeWith(protocol, cols, QString(), QString(), true);
    QStringList ports;
    for (const PoleCandidate& candidate : candidates)
        ports << candidate.port;
    return DeviceSet::current().worker().run(
        [ports, baud, bytes](std::stop_token token) {
            for (const QString& port : ports) {
                // A stop is honoured between ports; the remaining displays then keep what they
                // show.
                if (token.stop_requested())
                    return;
                try {
                    PoleDisplay::writeBlocking(port, baud, bytes, token);
                } catch (...) {
                    // A display that cannot be emptied shows a number a moment longer.
                }
            }
        },
        [](std::exception_ptr) {});
}

QFuture<void> PoleFinder::save(Settings& settings, const PoleCandidate& candidate, int baud, int protocol)
{
    // The switch goes on last, when port, speed and command set are already in place.
    settings.setPolePort(candidate.port);
    settings.setPoleBaud(baud);
    settings.setPoleProtocol(protocol);
    settings.setPoleEnabled(true);
    // Turns null if the settings object dies before the continuation runs, so no dangling pointer
    // is bound.
    QPointer<Settings> bound(&settings);
    const QString line = QStringLiteral("search found ") + candidate.port + QStringLiteral(" @")
        + QString::number(baud) + QStringLiteral(" proto ") + QString::number(protocol);
    // The search wrote to the display behind the driver's back. `disconnect` makes the next frame
    // start with a reset and go out even if its lines are unchanged.
    return thenOn(PoleDisplay::instance().disconnect(), &settings, [bound, line] {
        PoleDisplay::instance().bind(bound.data());
        Diag::log(poleTag, line);
    });
}

} // namespace tavlo
