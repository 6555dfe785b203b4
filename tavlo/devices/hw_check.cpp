/*
 * Judges the devices at the counter and reports each as an HwResult with a state and issue codes.
 * `check` picks the step for the device; a step answers at once when the settings already decide
 * the matter, and otherwise asks HwProbe and judges the answer in a continuation on the
 * application object's thread. `all` starts one check per device and feeds a shared stream as they
 * end, turning errors into failed results. The settings travel as a Conf copied at the start, so a
 * change made while a check runs cannot mix old and new values.
 */
#include "tavlo/devices/hw_check.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace tavlo {

namespace {

QFuture<HwResult> checkReady(HwResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

// The continuations run on the UI thread, where the settings, the display and the scale live.
QObject* checkContext()
{
    return QCoreApplication::instance();
}

HwIssue checkIssue(const QString& code, HwIssue::Args args = {})
{
    return HwIssue(code, std::move(args));
}

// Spooler status bits the printer snapshot has no name for.
constexpr quint32 checkPaperProblem = 0x40;
constexpr quint32 checkUserIntervention = 0x100000;

} // namespace

HwCheck::Conf HwCheck::Conf::of(const Settings& s)
{
    Conf c;
    c.receiptPrinterUrl = s.receiptPrinterUrl();
    c.receiptPrinterName = s.receiptPrinterName();
    c.a4PrinterUrl = s.a4PrinterUrl();
    c.a4PrinterName = s.a4PrinterName();
    c.custDispEnabled = s.custDispEnabled();
    c.custDispScreen = s.custDispScreen();
    c.backupDir = s.backupDir();
    c.backupOkAt = s.backupOkAt();
    c.backupFailedAt = s.backupFailedAt();
    c.backupFailedWhy = s.backupFailedWhy();
    c.poleEnabled = s.poleEnabled();
    c.polePort = s.polePort();
    c.poleBaud = s.poleBaud();
    c.scaleMode = s.scaleMode();
    c.scalePort = s.scalePort();
    c.scaleBaud = s.scaleBaud();
    c.scaleProtocol = s.scaleProtocol();
    c.scaleUnitLb = s.scaleUnitLb();
    c.scaleDecimals = s.scaleDecimals();
    c.scaleTimeoutMs = s.scaleTimeoutMs();
    c.drawerMode = s.drawerMode();
    c.drawerPort = s.drawerPort();
    c.drawerBaud = s.drawerBaud();
    return c;
}

std::vector<HwDevice> HwCheck::devicesFor()
{
    // The phone printer and the camera are not listed; `check` answers `off` if asked for them.
    return { HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::custDisplay, HwDevice::pole,
        HwDevice::scale, HwDevice::drawer, HwDevice::scanner, HwDevice::backupFolder };
}

QFuture<HwResult> HwCheck::check(HwDevice device, const Settings& settings, bool quick)
{
    return check(device, Conf::of(settings), quick);
}

QFuture<HwResult> HwCheck::check(HwDevice device, const Conf& conf, bool quick)
{
    QFuture<HwResult> run;
    try {
        switch (device) {
        case HwDevice::receiptPrinter:
            run = _winPrinter(device, conf.receiptPrinterUrl, conf.receiptPrinterName);
            break;
        case HwDevice::a4Printer:
            run = _winPrinter(device, conf.a4PrinterUrl, conf.a4PrinterName);
            break;
        case HwDevice::custDisplay:
            run = _custDisplay(conf);
            break;
        case HwDevice::pole:
            run = _pole(conf, quick);
            break;
        case HwDevice::scale:
            run = _scale(conf, quick);
            break;
        case HwDevice::drawer:
            run = _drawer(conf, quick);
            break;
        case HwDevice::scanner:
            // Judged by `scan` once something is typed into the test box.
            run = checkReady(
                HwResult(device, HwState::untested, {}, { checkIssue(QStringLiteral("scanIdle")) }));
            break;
        case HwDevice::backupFolder:
            run = _backup(conf, quick);
            break;
        case HwDevice::phonePrinter:
        case HwDevice::camera:
            run = checkReady(HwResult(device, HwState::off));
            break;
        }
    } catch (...) {
        // A step that throws before it has a future ends here, so callers find every error of a
        // step in the future and need no try block of their own around the call.
        run = QtFuture::makeExceptionalFuture<HwResult>(std::current_exception());
    }
    if (quick)
        return run;
    // Only a full check passes through this logging step, and the result goes on unchanged. A
    // quick check has already returned the step's own future.
    return thenOn(run, checkContext(), [](HwResult result) {
        Diag::log(QStringLiteral("hw"), result.text());
        return result;
    });
}

std::shared_ptr<HwCheckStream> HwCheck::all(
    const Settings& settings, const std::vector<HwDevice>& devices, bool quick)
{
    return all(Conf::of(settings), devices, quick);
}

std::shared_ptr<HwCheckStream> HwCheck::all(
    const Conf& conf, const std::vector<HwDevice>& devices, bool quick)
{
    // The stream is given the number of devices, so each one must add its result, also when its
    // check fails or is cancelled. A device listed twice is checked and counted twice.
    auto stream = std::make_shared<HwCheckStream>(int(devices.size()));
    // With no device nothing would ever add a result. The close is queued so that the caller has
    // the stream in hand before it happens.
    if (devices.empty()) {
        // Not the stream itself as the context: the call's functor holds the last reference.
        QMetaObject::invokeMethod(
            checkContext(), [stream] { stream->close(); }, Qt::QueuedConnection);
        return stream;
    }
    for (const HwDevice device : devices) {
        // Results arrive in the order the checks end, not in the order of `devices`. The captured
        // pointer keeps the stream alive until the last check is done, even if the caller lets go
        // of it.
        whenFinished(check(device, conf, quick), checkContext(), [stream, device](QFuture<HwResult> done) {
            QString error;
            try {
                // The future is already finished, so this does not block; it is here to rethrow a
                // stored error into the catch below. A cancelled future has no error but also no
                // result, hence the count test.
                done.waitForFinished();
                if (done.resultCount() > 0) {
                    stream->add(done.result());
                    return;
                }
                error = QStringLiteral("the check was cancelled");
            } catch (...) {
                error = errorMessage(std::current_exception());
            }
            stream->add(HwResult(device, HwState::fail, {},
                { checkIssue(QStringLiteral("testFailed"), { { QStringLiteral("detail"), error } }) }, {},
                error));
        });
    }
    return stream;
}

// Starts from `ok` and lowers the state as tests fail. Typing speed is judged after the Arabic
// test, so Arabic characters give a warning even when entered slowly. Up to 60 ms per character
// passes: 13 characters may take 780 ms, and 781 ms counts as typed. Codes under 4 characters are
// not judged by speed, and an unmeasured time of 0 passes.
HwResult HwCheck::scan(const QString& text, bool enter, qint64 ms)
{
    const QString code = text.trimmed();
    HwResult result(HwDevice::scanner, HwState::ok, code);
    if (code.isEmpty()) {
        result.state = HwState::untested;
        result.issues.append(checkIssue(QStringLiteral("scanIdle")));
        return result;
    }
    const bool arabic = std::any_of(
        code.begin(), code.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
    if (arabic) {
        result.state = HwState::warn;
        result.issues.append(checkIssue(QStringLiteral("scanArabic"), { { QStringLiteral("code"), code } }));
    } else if (code.size() >= 4 && ms > 60 * qint64(code.size())) {
        // A person typing, not a scanner.
        result.state = HwState::untested;
        result.issues.append(checkIssue(QStringLiteral("scanTyped")));
        return result;
    } else {
        result.issues.append(checkIssue(QStringLiteral("scanOk"), { { QStringLiteral("code"), code } }));
    }
    // Added to what was found above rather than replacing it: "12345678" in 200 ms without Enter
    // gives `warn` with both "scanOk" and "scanNoEnter". Typed text has returned earlier and does
    // not get here.
    if (!enter) {
        result.state = HwState::warn;
        result.issues.append(checkIssue(QStringLiteral("scanNoEnter"), { { QStringLiteral("code"), code } }));
    }
    return result;
}

// One issue for each row that holds, in the order of the rows, so several can come back together.
// Bits that share a row give a single issue: paper out and the paper problem bit together still
// yield one "printerPaperOut". An empty list means that no row held, which `_winPrinter` and
// `_drawer` take as no fault.
QList<HwIssue> HwCheck::printerIssues(const WinPrinterInfo& info)
{
    const quint32 s = info.status;
    const struct {
        bool holds;
        const char* code;
    } tests[] = {
        { (s & WinPrinterInfo::statusNotAvailable) != 0, "printerUnavailable" },
        { info.offline(), "printerOffline" },
        { (s & WinPrinterInfo::statusPaused) != 0, "printerPaused" },
        { (s & (WinPrinterInfo::statusPaperOut | checkPaperProblem)) != 0, "printerPaperOut" },
        { (s & WinPrinterInfo::statusPaperJam) != 0, "printerJam" },
        { (s & WinPrinterInfo::statusDoorOpen) != 0, "printerDoor" },
        { (s & (WinPrinterInfo::statusError | WinPrinterInfo::statusNoToner)) != 0, "printerError" },
        { (s & checkUserIntervention) != 0, "printerNeedsHand" },
    };
    QList<HwIssue> issues;
    for (const auto& test : tests) {
        if (test.holds)
            issues.append(checkIssue(QString::fromLatin1(test.code)));
    }
    return issues;
}

QFuture<HwResult> HwCheck::_winPrinter(HwDevice device, const QString& identifier, const QString& name)
{
    const QString label = name.isEmpty() ? identifier : name;
    // A blank identifier is a valid choice, not a fault, so the answer is `off` and the spooler is
    // not asked.
    if (identifier.trimmed().isEmpty())
        return checkReady(HwResult(device, HwState::off, {}, { checkIssue(QStringLiteral("askEachTime")) }));
    // The continuation uses this same probe for the time, so the probe has to stay alive until the
    // printer's answer has been handled.
    const HwProbe* probe = &HwProbe::current();
    return thenOn(probe->printer(identifier), checkContext(),
        [device, label, probe](const std::optional<WinPrinterInfo>& info) {
            // A printer without faults stays at `reachable`; nothing below raises it to `ok`.
            HwResult result(device, HwState::reachable, label, {}, { HwAction::test });
            if (!info) {
                result.state = HwState::fail;
                result.issues.append(
                    checkIssue(QStringLiteral("printerMissing"), { { QStringLiteral("name"), label } }));
                return result;
            }
            // The queue can be opened only for a printer that was found, so this action is added
            // after the missing case has returned.
            result.actions = { HwAction::test, HwAction::openQueue };
            result.detail = info->text();
            const QList<HwIssue> issues = printerIssues(*info);
            const qsizetype stuck = info->stuck(probe->now()).size();
            // A status fault outranks stuck jobs for the state, but the stuck count is reported in
            // both cases. A paused printer with 2 stuck jobs gives `fail` with "printerPaused" and
            // "printerStuck" (n = 2); without the pause it gives `warn` with the second issue
            // alone.
            if (!issues.isEmpty()) {
                result.state = HwState::fail;
                result.issues.append(issues);
            } else if (stuck > 0) {
                result.state = HwState::warn;
            } else {
                result.issues.append(
                    checkIssue(QStringLiteral("printerReady"), { { QStringLiteral("name"), label } }));
            }
            if (stuck > 0)
                result.issues.append(checkIssue(
                    QStringLiteral("printerStuck"), { { QStringLiteral("n"), QString::number(stuck) } }));
            return result;
        });
}

QFuture<HwResult> HwCheck::_custDisplay(const Conf& conf)
{
    if (!conf.custDispEnabled)
        return checkReady(HwResult(HwDevice::custDisplay, HwState::off));
    const QString chosen = conf.custDispScreen;
    return thenOn(
        HwProbe::current().screens(), checkContext(), [chosen](const QList<DisplayScreen>& screens) {
            // Collected before any verdict, so the result names all the reported screens even when
            // the check fails. An entry reads like "id/name 1920x1080 primary".
            QStringList seen;
            for (const DisplayScreen& s : screens)
                seen.append(QStringLiteral("%1/%2 %3x%4%5")
                                .arg(s.id, s.name)
                                .arg(s.width)
                                .arg(s.height)
                                .arg(s.primary ? QStringLiteral(" primary") : QString()));
            HwResult result(HwDevice::custDisplay, HwState::reachable, chosen, {}, { HwAction::test },
                seen.join(QStringLiteral(", ")));
            const bool secondary = std::any_of(
                screens.begin(), screens.end(), [](const DisplayScreen& s) { return !s.primary; });
            // Tested before the chosen screen is looked up: with the primary monitor alone, or an
            // empty list, the answer is "screenOne" even if the setting names a screen.
            if (!secondary) {
                result.state = HwState::fail;
                result.issues.append(checkIssue(QStringLiteral("screenOne")));
                return result;
            }
            const DisplayScreen* target = nullptr;
            for (const DisplayScreen& s : screens) {
                // With no screen chosen the first one that is not primary is taken. A chosen id
                // must match exactly, and may then also be the primary monitor.
                if (chosen.isEmpty() ? !s.primary : s.id == chosen) {
                    target = &s;
                    break;
                }
            }
            if (!target) {
                result.state = HwState::fail;
                result.issues.append(
                    checkIssue(QStringLiteral("screenGone"), { { QStringLiteral("id"), chosen } }));
                return result;
            }
            // Until here the setting held the stored id; a screen that was found is shown by its
            // label instead.
            result.setting = target->label();
            const QString name = target->name.isEmpty() ? target->id : target->name;
            const bool open = CustDisplay::instance().isOpen();
            result.issues.append(
                checkIssue(open ? QStringLiteral("screenOpen") : QStringLiteral("screenFound"),
                    { { QStringLiteral("name"), name } }));
            return result;
        });
}

QFuture<HwResult> HwCheck::_backup(const Conf& conf, bool quick)
{
    const QString folder = conf.backupDir.trimmed();
    if (folder.isEmpty())
        return checkReady(HwResult(HwDevice::backupFolder, HwState::off));
    const HwProbe* probe = &HwProbe::current();
    // The second argument asks for the write test, which a quick check leaves out. The time is
    // read when the answer arrives, so the backup's age does not suffer from a slow folder.
    return thenOn(probe->folder(folder, !quick), checkContext(),
        [conf, probe](const HwFolder& found) { return _backupVerdict(conf, found, probe->now()); });
}

// The first matching case decides: no drive, no folder, read-only folder, recorded failure, no
// backup yet, then the age of the newest one. Of these only a recent backup leaves the state at
// `ok`.
HwResult HwCheck::_backupVerdict(const Conf& conf, const HwFolder& found, const QDateTime& now)
{
    const QString folder = conf.backupDir.trimmed();
    HwResult result(HwDevice::backupFolder, HwState::ok, folder);
    if (folder.isEmpty()) {
        result.state = HwState::off;
        result.setting.clear();
        return result;
    }
    // A failure and a success at the same moment count as no failure.
    const bool failed = conf.backupFailedAt && (!conf.backupOkAt || *conf.backupOkAt < *conf.backupFailedAt);
    // Dereferences `backupFailedAt`, so it may be called only where `failed` holds.
    const auto failure = [&] {
        result.state = HwState::fail;
        result.issues.append(checkIssue(QStringLiteral("backupFailed"),
            { { QStringLiteral("detail"), conf.backupFailedWhy },
                { QStringLiteral("at"), Settings::isoText(*conf.backupFailedAt) } }));
    };
    if (!found.exists && !found.driveExists) {
        result.state = HwState::fail;
        result.issues.append(
            checkIssue(QStringLiteral("folderMissing"), { { QStringLiteral("path"), folder } }));
    } else if (!found.exists) {
        // The drive is there but the folder is not: without a recorded failure this counts as a
        // folder yet to be created, not as a fault.
        if (failed) {
            failure();
        } else {
            result.state = HwState::reachable;
            result.issues.append(checkIssue(QStringLiteral("folderNew")));
        }
    } else if (found.writable == false) {
        result.state = HwState::fail;
        result.issues.append(
            checkIssue(QStringLiteral("folderReadOnly"), { { QStringLiteral("path"), folder } }));
    } else if (failed) {
        failure();
    } else if (!found.newest) {
        result.state = HwState::reachable;
        result.issues.append(checkIssue(QStringLiteral("backupNone")));
    } else {
        const qint64 age = found.newest->msecsTo(now);
        const QString at = Settings::isoText(*found.newest);
        // Exactly 7 days is still recent, and a backup dated after `now` has a negative age and
        // counts as recent too.
        if (age <= backupRecentMs) {
            result.issues.append(checkIssue(QStringLiteral("backupLast"), { { QStringLiteral("at"), at } }));
        } else {
            result.state = HwState::warn;
            // Whole days, rounded down: 7 days and 12 hours is 648,000,000 ms and gives 7, the
            // smallest number "backupOld" can carry.
            const qint64 days = age / (24LL * 60 * 60 * 1000);
            result.issues.append(checkIssue(QStringLiteral("backupOld"),
                { { QStringLiteral("days"), QString::number(days) }, { QStringLiteral("at"), at } }));
        }
    }
    return result;
}

} // namespace tavlo
