/*
 * Runs quick device checks in the background and announces a failure once rather than at every
 * check. For each device it remembers the signature of the last failure; a result with the same
 * signature stays quiet, a different one is announced, and a recovery clears the memory. Start-up
 * and the opening of a sale go through one shared quick check, which gathers its new failures into
 * a single notice. Rechecks of the customer display and failed sends to the pole display use the
 * same memory but announce at once. A notice is logged first and then goes to `onNotice`, if that
 * is set.
 */
#include "tavlo/devices/hw_watch.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_check.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QElapsedTimer>
#include <QPromise>

#include <algorithm>

namespace tavlo {

namespace {

void watchLog(const QString& text)
{
    Diag::log(QStringLiteral("hw"), text);
}

// Keeps the wanted devices that `HwCheck::devicesFor` lists, in that function's order; the order
// of `wanted` has no effect.
std::vector<HwDevice> watchDevicesAmong(std::initializer_list<HwDevice> wanted)
{
    std::vector<HwDevice> out;
    for (const HwDevice d : HwCheck::devicesFor()) {
        if (std::find(wanted.begin(), wanted.end(), d) != wanted.end())
            out.push_back(d);
    }
    return out;
}

QFuture<void> watchReady()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

// One quick check under way.
struct HwWatch::Run {
    QElapsedTimer clock;
    int devices = 0;
    // Counts every failing result, including those already announced, so it can be larger than the
    // number of notices.
    int failing = 0;
    QList<HwNotice> notices;
};

// `_context` is the receiver of the signal connections made here. Destroying it cuts them, so
// their handlers, which hold `this`, do not run on a watcher that is gone.
HwWatch::HwWatch()
    : _context(std::make_unique<QObject>())
{
}

HwWatch::~HwWatch() = default;

HwWatch& HwWatch::instance()
{
    return DeviceSet::current().watch();
}

std::vector<HwDevice> HwWatch::startDevices()
{
    return watchDevicesAmong({ HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::custDisplay,
        HwDevice::pole, HwDevice::scale, HwDevice::drawer, HwDevice::backupFolder });
}

// Leaves out the A4 printer and the backup folder, which are checked at start only.
std::vector<HwDevice> HwWatch::saleDevices()
{
    return watchDevicesAmong({ HwDevice::receiptPrinter, HwDevice::custDisplay, HwDevice::pole,
        HwDevice::scale, HwDevice::drawer });
}

bool HwWatch::watches(HwDevice device)
{
    // The scanner is turned down even if `devicesFor` lists it, so its results neither raise a
    // notice nor touch the memory.
    if (device == HwDevice::scanner)
        return false;
    const std::vector<HwDevice> listed = HwCheck::devicesFor();
    return std::find(listed.begin(), listed.end(), device) != listed.end();
}

QFuture<void> HwWatch::atStart(Settings* settings)
{
    return _quick(settings, startDevices());
}

void HwWatch::saleOpened(Settings* settings)
{
    // Counts every opening, also those that start no check.
    ++_salesOpened;
    if (_stopped || !settings)
        return;
    const QDateTime now = HwProbe::current().now();
    // A clock set back counts as a minute gone, so that the checks do not stop until it catches up.
    const qint64 gap = _lastSale ? _lastSale->msecsTo(now) : saleGapMs;
    // The first opening has no earlier time and gets a gap of exactly `saleGapMs`, which passes
    // this test.
    if (gap >= 0 && gap < saleGapMs)
        return;
    // Moves on even when a running check drops this one.
    _lastSale = now;
    _quick(settings, saleDevices());
}

// Checks the customer display alone, without taking `_busy`, so it can run beside a quick check.
// Problems with the check itself are only logged; the returned future does not carry them.
QFuture<void> HwWatch::recheck(Settings* settings)
{
    if (_stopped || !settings)
        return watchReady();
    const auto failed = [](const QString& why) {
        watchLog(QStringLiteral("recheck ") + hwDeviceName(HwDevice::custDisplay)
            + QStringLiteral(" failed: ") + why);
    };
    QFuture<HwResult> check;
    try {
        check = HwCheck::check(HwDevice::custDisplay, *settings, true);
    } catch (...) {
        failed(errorMessage(std::current_exception()));
        return watchReady();
    }
    return thenOn(check, _context.get(), [this, failed](QFuture<HwResult> answer) {
        try {
            // The future is already finished, so this does not block; it is here because it
            // rethrows an exception stored in the future. A cancelled check has no result, and
            // `result()` must not be called on it.
            answer.waitForFinished();
            if (answer.resultCount() == 0) {
                failed(QStringLiteral("the check was cancelled"));
                return;
            }
            handle(answer.result());
        } catch (...) {
            failed(errorMessage(std::current_exception()));
        }
    });
}

void HwWatch::poleFailed(Settings* settings, const QString& error)
{
    // While any failure of the pole display is remembered, further failed sends are ignored, even
    // of another kind. `recovered` or a good check result opens the way again.
    if (_stopped || _sigs.count(HwDevice::pole))
        return;
    const QString kind = WinSerialException::kindOfText(error);
    const QString port = settings ? settings->polePort() : QString();
    const QString portKey = QStringLiteral("port");
    if (kind == QLatin1String("busy")) {
        failed(HwIssue(QStringLiteral("portBusy"), { { portKey, port } }));
        return;
    }
    if (kind != QLatin1String("missing")) {
        failed(
            HwIssue(QStringLiteral("portError"), { { portKey, port }, { QStringLiteral("detail"), error } }));
        return;
    }
    // Only a missing port needs the list of ports, and that lookup is asynchronous, so this notice
    // comes later than the other two.
    whenFinished(
        HwProbe::current().comPorts(), _context.get(), [this, port, portKey](QFuture<QStringList> ports) {
            QString list;
            try {
                if (ports.resultCount() > 0)
                    list = ports.result().join(QStringLiteral(", "));
            } catch (...) {
                // The notice still names the missing port.
            }
            failed(HwIssue(
                QStringLiteral("portMissing"), { { portKey, port }, { QStringLiteral("ports"), list } }));
        });
}

void HwWatch::failed(const HwIssue& issue)
{
    if (const std::optional<HwNotice> notice = _mark(HwDevice::pole, issue))
        _emit(*notice);
}

void HwWatch::recovered(HwDevice device)
{
    _sigs.erase(device);
}

// Takes over a result without announcing it: a later check that finds the same first issue then
// stays quiet too.
void HwWatch::seen(const HwResult& result)
{
    if (!watches(result.device))
        return;
    if (result.state == HwState::fail && !result.issues.isEmpty())
        _sigs[result.device] = HwNotice(result.device, result.issues.first()).sig();
    else if (result.state != HwState::checking)
        _sigs.erase(result.device);
}

void HwWatch::handle(const HwResult& result)
{
    if (const std::optional<HwNotice> notice = _note(result))
        _emit(*notice);
}

void HwWatch::stop()
{
    // Prevents new checks. One already running still finishes, but with `onNotice` cleared its
    // notices only reach the log.
    _stopped = true;
    onNotice = nullptr;
}

std::optional<QString> HwWatch::remembered(HwDevice device) const
{
    const auto it = _sigs.find(device);
    if (it == _sigs.end())
        return std::nullopt;
    return it->second;
}

QFuture<void> HwWatch::_quick(Settings* settings, const std::vector<HwDevice>& devices)
{
    // A second quick check during a running one is dropped, not queued, and its caller gets a
    // future that is already finished.
    if (_busy || devices.empty() || _stopped || !settings)
        return watchReady();
    _busy = true;
    auto run = std::make_shared<Run>();
    run->clock.start();
    run->devices = int(devices.size());
    std::shared_ptr<HwCheckStream> stream;
    try {
        stream = HwCheck::all(*settings, devices, true);
    } catch (...) {
        watchLog(QStringLiteral("quick check failed: ") + errorMessage(std::current_exception()));
        // Needed on this path as well: it clears `_busy`, without which every later quick check
        // would be dropped.
        _endQuick(*run);
        return watchReady();
    }
    // Held by the `finished` handler from here on. If that connection is cut first, the promise is
    // destroyed unfinished, and Qt cancels the future instead of leaving its holder waiting.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(
        stream.get(), &HwCheckStream::result, _context.get(), [this, run](const HwResult& result) {
            if (result.state == HwState::fail)
                ++run->failing;
            // The memory changes as each result arrives, while the notices wait for the end of the
            // check. A failed pole send in between therefore stays quiet if the check has just
            // found the pole display failing.
            if (const std::optional<HwNotice> notice = _note(result))
                run->notices.append(*notice);
        });
    QObject::connect(stream.get(), &HwCheckStream::finished, _context.get(), [this, run, promise] {
        _endQuick(*run);
        promise->finish();
    });
    return promise->future();
}

void HwWatch::_endQuick(Run& run)
{
    _busy = false;
    watchLog(QStringLiteral("quick check %1 devices in %2 ms, %3 not working")
                 .arg(run.devices)
                 .arg(run.clock.elapsed())
                 .arg(run.failing));
    if (run.notices.isEmpty())
        return;
    if (run.notices.size() == 1) {
        _emit(run.notices.first());
        return;
    }
    // The first failure carries the others as extras. With three new failures, one notice goes out
    // with two extras.
    const HwNotice& first = run.notices.first();
    _emit(HwNotice(first.device(), first.issue(), run.notices.mid(1)));
}

std::optional<HwNotice> HwWatch::_note(const HwResult& result)
{
    if (!watches(result.device))
        return std::nullopt;
    if (result.state == HwState::fail && !result.issues.isEmpty())
        return _mark(result.device, result.issues.first());
    // A result still in progress says nothing about the device, so it leaves the memory alone.
    if (result.state != HwState::checking)
        recovered(result.device);
    return std::nullopt;
}

std::optional<HwNotice> HwWatch::_mark(HwDevice device, const HwIssue& issue)
{
    HwNotice notice(device, issue);
    const QString sig = notice.sig();
    const auto it = _sigs.find(device);
    // The signature decides, not the device alone: a printer that goes from paused to out of paper
    // is announced again.
    if (it != _sigs.end() && it->second == sig)
        return std::nullopt;
    _sigs[device] = sig;
    return notice;
}

void HwWatch::_emit(const HwNotice& notice)
{
    watchLog(QStringLiteral("notice ") + notice.sig());
    if (onNotice)
        onNotice(notice);
}

} // namespace tavlo
