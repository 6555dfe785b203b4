// The checks of the devices on serial ports (pole display, scale, cash drawer) and the port test
// they share.
#include "tavlo/devices/hw_check.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/serial_port.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace tavlo {

namespace {

QObject* serialContext()
{
    return QCoreApplication::instance();
}

// Wraps an answer that is already known, so that a lambda can return the same future type on the
// branches that ask nothing as on those that start another step.
template <typename T> QFuture<T> serialReady(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Defined for QFuture alone, so a function passed to `serialThen` that returns a plain value does
// not compile.
template <typename> struct SerialFutureValue;
template <typename X> struct SerialFutureValue<QFuture<X>> {
    using type = X;
};

// The answer of a future that must have one: its error, or a cancellation as an error.
template <typename T> T serialResult(QFuture<T>& done)
{
    // Called on finished futures, where it does not block but rethrows a stored error. The count
    // is tested next because a cancelled future has no result to read.
    done.waitForFinished();
    if (done.resultCount() == 0)
        throw AppError(QStringLiteral("the device check was cancelled"));
    return done.result();
}

// `fn(answer)` on the UI thread once `future` has its answer, where `fn` starts the next step and
// returns its future; the returned future has that step's answer, or the first error on the way.
template <typename T, typename F> auto serialThen(QFuture<T> future, F fn)
{
    using Next = decltype(fn(std::declval<T>()));
    using R = typename SerialFutureValue<Next>::type;
    // Shared, because both continuations need the promise and it must outlive this call. Every
    // path has to finish it once, or the returned future would stay open.
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> out = promise->future();
    whenFinished(future, serialContext(), [promise, fn = std::move(fn)](QFuture<T> done) mutable {
        try {
            // Either part may throw: `serialResult` with the error of the step before, or `fn`
            // itself while it starts the next one. Both end in the catch below and become the
            // error of the returned future.
            Next next = fn(serialResult(done));
            whenFinished(next, serialContext(), [promise](QFuture<R> inner) {
                try {
                    promise->addResult(serialResult(inner));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
            // Leaves the promise unfinished on purpose: the inner continuation finishes it when
            // the next step has answered. Falling through would finish it without a result.
            return;
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return out;
}

// Case is ignored, so "com3" matches "COM3", but spaces are not; callers pass a trimmed port.
bool serialListed(const QStringList& ports, const QString& port)
{
    return std::any_of(ports.begin(), ports.end(),
        [&](const QString& listed) { return listed.compare(port, Qt::CaseInsensitive) == 0; });
}

HwIssue serialPortIssue(const QString& code, const QString& port, HwIssue::Args more = {})
{
    HwIssue::Args args { { QStringLiteral("port"), port } };
    args.insert(args.end(), more.begin(), more.end());
    return HwIssue(code, std::move(args));
}

HwIssue serialMissing(const QString& port, const QStringList& ports)
{
    return serialPortIssue(QStringLiteral("portMissing"), port,
        { { QStringLiteral("ports"), ports.join(QStringLiteral(", ")) } });
}

// Gives for example "COM3  9600", and nothing when no port is set, so that a baud rate does not
// stand alone.
QString serialSetting(const QString& port, int baud)
{
    return port.isEmpty() ? QString() : port + QStringLiteral("  ") + QString::number(baud);
}

} // namespace

// Goes through pole, scale and drawer in that order and returns the first other one in use on the
// port. With the pole and the scale both on COM3, the scale's check gets the pole and the pole's
// check gets the scale. A port left in the settings of a device that is switched off, or of a
// drawer not in serial mode, does not count.
std::optional<HwDevice> HwCheck::_sharing(const Conf& conf, HwDevice device, const QString& port)
{
    const QString key = port.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    const struct {
        HwDevice device;
        bool inUse;
        QString port;
    } users[] = {
        { HwDevice::pole, conf.poleEnabled, conf.polePort },
        { HwDevice::scale, conf.scaleMode == QLatin1String("device"), conf.scalePort },
        { HwDevice::drawer, conf.drawerMode == QLatin1String("serial"), conf.drawerPort },
    };
    for (const auto& user : users) {
        if (user.device != device && user.inUse && user.port.trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return user.device;
    }
    return std::nullopt;
}

QHash<QString, HwDevice> HwCheck::_comUsers(const Conf& conf)
{
    QHash<QString, HwDevice> users;
    const auto use = [&](bool inUse, const QString& port, HwDevice device) {
        if (inUse && !port.trimmed().isEmpty())
            users.insert(port.trimmed().toUpper(), device);
    };
    // The pole goes in first so that a scale or drawer on the same port replaces it. `freePorts`
    // lets the pole's ports through, and with the pole last it would offer a port that the scale
    // is using.
    use(conf.poleEnabled, conf.polePort, HwDevice::pole);
    use(conf.scaleMode == QLatin1String("device"), conf.scalePort, HwDevice::scale);
    use(conf.drawerMode == QLatin1String("serial"), conf.drawerPort, HwDevice::drawer);
    return users;
}

QStringList HwCheck::freePorts(const Settings& settings, const QStringList& ports, const QSet<QString>& taken)
{
    return freePorts(Conf::of(settings), ports, taken);
}

QStringList HwCheck::freePorts(const Conf& conf, const QStringList& ports, const QSet<QString>& taken)
{
    QSet<QString> busy;
    // Brought to the same form as the keys of `_comUsers`, so the lookups below compare like with
    // like.
    for (const QString& port : taken)
        busy.insert(port.trimmed().toUpper());
    const QHash<QString, HwDevice> users = _comUsers(conf);
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it.value() != HwDevice::pole)
            busy.insert(it.key());
    }
    QStringList free;
    // With COM1 in `taken`, the scale on COM2 and the pole on COM3, the list COM1, COM2, COM3
    // leaves COM3. Entries keep their order and spelling.
    for (const QString& port : ports) {
        if (!busy.contains(port.trimmed().toUpper()))
            free.append(port);
    }
    return free;
}

// Runs from the cheapest test to the trial opening and stops at the first issue: no port set, port
// not listed, port shared with another device, port that does not open. An empty answer means that
// no test failed; without `open` it says nothing about whether the port can be opened.
QFuture<std::optional<HwIssue>> HwCheck::_comIssue(
    const Conf& conf, HwDevice device, const QString& port, int baud, bool open)
{
    using Answer = std::optional<HwIssue>;
    const QString stored = port.trimmed();
    if (stored.isEmpty())
        return serialReady<Answer>(HwIssue(QStringLiteral("notSet")));
    const HwProbe* probe = &HwProbe::current();
    return serialThen(probe->comPorts(), [conf, device, stored, baud, open, probe](const QStringList& ports) {
        if (!serialListed(ports, stored))
            return serialReady<Answer>(serialMissing(stored, ports));
        // Comes before the opening, so a port that the settings also give to another device is
        // reported as a conflict and not opened.
        if (const std::optional<HwDevice> other = _sharing(conf, device, stored))
            return serialReady<Answer>(serialPortIssue(QStringLiteral("portConflict"), stored,
                { { QStringLiteral("with"), hwDeviceName(*other) } }));
        if (!open)
            return serialReady<Answer>(std::nullopt);
        return thenOn(probe->openCom(stored, baud), serialContext(),
            [stored, ports](const std::optional<QString>& failure) -> Answer {
                if (!failure)
                    return std::nullopt;
                if (*failure == QLatin1String("busy"))
                    return serialPortIssue(QStringLiteral("portBusy"), stored);
                // Possible although the port was listed a moment ago, as it can vanish before the
                // opening. The issue shows the earlier list, which may therefore still contain the
                // port.
                if (*failure == QLatin1String("missing"))
                    return serialMissing(stored, ports);
                QString detail = *failure;
                const qsizetype other = detail.indexOf(QLatin1String("other: "));
                // Cuts the 7 characters of the "other: " marker and keeps the rest: "other: bad
                // handle" becomes "bad handle". Text without the marker is passed on whole.
                if (other >= 0)
                    detail.remove(other, 7);
                return serialPortIssue(
                    QStringLiteral("portError"), stored, { { QStringLiteral("detail"), detail } });
            });
    });
}

QFuture<HwResult> HwCheck::_pole(const Conf& conf, bool quick)
{
    const QString port = conf.polePort.trimmed();
    // A pole that is switched off still offers the search, so that its port can be found before it
    // is enabled.
    if (!conf.poleEnabled)
        return serialReady(HwResult(HwDevice::pole, HwState::off, port, {}, { HwAction::findPole }));
    // Read before the port test: a write that fails meanwhile is the next check's news.
    const QString lastError = PoleDisplay::instance().lastError();
    const int baud = conf.poleBaud;
    // The last argument asks for the trial opening, so a quick check stops after the list and the
    // conflict test.
    return thenOn(_comIssue(conf, HwDevice::pole, port, baud, !quick), serialContext(),
        [port, baud, quick, lastError](const std::optional<HwIssue>& issue) {
            HwResult result(
                HwDevice::pole, HwState::reachable, port, {}, { HwAction::test, HwAction::findPole });
            // A port issue ends the check: the result carries that one issue, and the last send
            // error is left out.
            if (issue) {
                result.state = HwState::fail;
                result.issues.append(*issue);
                return result;
            }
            result.setting = serialSetting(port, baud);
            // Said only after a full check, because a quick one has not opened the port.
            if (!quick)
                result.issues.append(serialPortIssue(QStringLiteral("portOpens"), port));
            // The port passed its tests now, but the last write to the display failed, which
            // lowers the state to `warn` rather than `fail`.
            if (!lastError.isEmpty()) {
                result.state = HwState::warn;
                result.issues.append(
                    HwIssue(QStringLiteral("lastSendFailed"), { { QStringLiteral("detail"), lastError } }));
            }
            result.issues.append(HwIssue(QStringLiteral("eyeOnly")));
            return result;
        });
}

// The decimals are held between 0 and 4: a weight of 1.25 reads "1.250 kg" with 3 and "1.2500 kg"
// with 9. The unit is only a label here; the number is not converted.
QString HwCheck::_weight(const ScaleRead& reading, const Conf& conf)
{
    return QString::number(reading.weight, 'f', std::clamp(conf.scaleDecimals, 0, 4))
        + (conf.scaleUnitLb ? QStringLiteral(" lb") : QStringLiteral(" kg"));
}

// Tests the port first, then either takes the live worker's latest reading or makes one reading of
// its own. A quick check ends after the port test with `reachable`.
QFuture<HwResult> HwCheck::_scale(const Conf& conf, bool quick)
{
    if (conf.scaleMode != QLatin1String("device"))
        return serialReady(HwResult(HwDevice::scale, HwState::off));
    const QString port = conf.scalePort.trimmed();
    const HwResult start(HwDevice::scale, HwState::reachable, serialSetting(port, conf.scaleBaud));
    const HwProbe* probe = &HwProbe::current();
    // The port is listed and compared but never opened here: a reading opens it below.
    return serialThen(_comIssue(conf, HwDevice::scale, port, conf.scaleBaud, false),
        [conf, quick, port, start, probe](const std::optional<HwIssue>& issue) {
            HwResult result = start;
            if (issue) {
                result.state = HwState::fail;
                result.issues.append(*issue);
                return serialReady(result);
            }
            if (quick)
                return serialReady(result);
            // Looked at now rather than before the port list: the port must not be opened while
            // the live worker holds it.
            const ScaleLive& live = ScaleLive::instance();
            const bool liveHolds = live.worker() && live.config()
                && live.config()->port.trimmed().compare(port, Qt::CaseInsensitive) == 0;
            // While the live worker holds the port, this branch always returns, so the check does
            // not open the port a second time.
            if (liveHolds) {
                const std::optional<ScaleRead>& last = live.last();
                // A reading 2999 ms old still proves the scale works, while one of 3000 ms does
                // not. An old or absent reading without an error state leaves `reachable` with no
                // issue.
                if (live.state() == QLatin1String("live") && last
                    && last->time.msecsTo(probe->now()) < liveFreshMs) {
                    result.state = HwState::ok;
                    result.issues.append(HwIssue(
                        QStringLiteral("scaleLive"), { { QStringLiteral("weight"), _weight(*last, conf) } }));
                } else if (live.state() == QLatin1String("error")) {
                    result.state = HwState::fail;
                    result.issues.append(HwIssue(
                        QStringLiteral("scaleLiveError"), { { QStringLiteral("kind"), live.errorKind() } }));
                }
                return serialReady(result);
            }
            ScaleDeviceConfig config;
            config.port = port;
            config.baud = conf.scaleBaud;
            config.protocol = conf.scaleProtocol;
            config.unitLb = conf.scaleUnitLb;
            config.decimals = conf.scaleDecimals;
            config.timeoutMs = conf.scaleTimeoutMs;
            // These two are fixed here instead of coming from the settings: the check wants a sign
            // of life, and an empty scale serves as well as a loaded one.
            config.stableReads = 1;
            config.rejectZero = false;
            return serialThen(
                ScaleDevice::read(config), [conf, port, result, probe](const ScaleRead& reading) {
                    HwResult read = result;
                    // Holds the weight in its shortest exact form, or the error code in its place,
                    // followed by the raw reply. It is kept apart from the issue, whose weight is
                    // rounded to the configured decimals.
                    read.detail = QStringLiteral("read: ")
                        + (reading.ok ? QString::number(reading.weight, 'g', QLocale::FloatingPointShortest)
                                      : reading.code)
                        + QStringLiteral(" raw=") + reading.raw + u' ' + reading.detail;
                    const QString& code = reading.code;
                    // These codes are faults for a weighing but not for the check, since the scale
                    // must have answered to produce them.
                    if (reading.ok || code == QLatin1String("unstable") || code == QLatin1String("zero")
                        || code == QLatin1String("not zeroed")) {
                        read.state = HwState::ok;
                        read.issues.append(HwIssue(QStringLiteral("scaleReplies"),
                            { { QStringLiteral("weight"), _weight(reading, conf) } }));
                        return serialReady(read);
                    }
                    read.state = HwState::fail;
                    if (code == QLatin1String("port")) {
                        // The code "port" covers every failure of the port itself; the kind is
                        // worked out from the detail text to choose between the issues that
                        // `_comIssue` also uses.
                        const QString kind = WinSerialException::kindOfText(reading.detail);
                        if (kind == QLatin1String("busy")) {
                            read.issues.append(serialPortIssue(QStringLiteral("portBusy"), port));
                        } else if (kind == QLatin1String("missing")) {
                            // The list that `_comIssue` read is not handed on, so the ports are
                            // asked for again. This is the branch that needs a further step, and
                            // the reason the others wrap their result with `serialReady`.
                            return thenOn(
                                probe->comPorts(), serialContext(), [read, port](const QStringList& ports) {
                                    HwResult missing = read;
                                    missing.issues.append(serialMissing(port, ports));
                                    return missing;
                                });
                        } else {
                            read.issues.append(serialPortIssue(QStringLiteral("portError"), port,
                                { { QStringLiteral("detail"), reading.detail } }));
                        }
                    } else if (code == QLatin1String("no reply")) {
                        read.issues.append(serialPortIssue(QStringLiteral("scaleNoReply"), port));
                    } else {
                        // Any other code goes into the issue unchanged.
                        read.issues.append(
                            HwIssue(QStringLiteral("scaleBad"), { { QStringLiteral("code"), code } }));
                    }
                    return serialReady(read);
                });
        });
}

// Mode "none" is `off`, "serial" tests the drawer's own port, and any other value is checked
// through the receipt printer. No path opens the drawer, so the best state is `reachable`, and
// "eyeOnly" goes with each result that found no fault.
QFuture<HwResult> HwCheck::_drawer(const Conf& conf, bool quick)
{
    if (conf.drawerMode == QLatin1String("none"))
        return serialReady(HwResult(HwDevice::drawer, HwState::off));
    if (conf.drawerMode == QLatin1String("serial")) {
        const QString port = conf.drawerPort.trimmed();
        return thenOn(_comIssue(conf, HwDevice::drawer, port, conf.drawerBaud, !quick), serialContext(),
            [port, quick](const std::optional<HwIssue>& issue) {
                HwResult result(HwDevice::drawer, HwState::reachable, port, {}, { HwAction::test });
                if (issue) {
                    result.state = HwState::fail;
                    result.issues.append(*issue);
                    return result;
                }
                if (!quick)
                    result.issues.append(serialPortIssue(QStringLiteral("portOpens"), port));
                result.issues.append(HwIssue(QStringLiteral("eyeOnly")));
                return result;
            });
    }
    // The pulse goes through the receipt printer, as the drawer sends it.
    const HwProbe* probe = &HwProbe::current();
    const QString chosen = conf.receiptPrinterName;
    // A configured name is used without asking; an empty one means the system's default printer.
    // Both come as a future so that one continuation serves them.
    QFuture<QString> printer = chosen.isEmpty() ? probe->defaultPrinter() : serialReady(chosen);
    return serialThen(printer, [probe](const QString& name) {
        HwResult result(HwDevice::drawer, HwState::reachable, {}, {}, { HwAction::test });
        // Reached when no printer is configured and the system has no default either, so there is
        // nothing to send the pulse through.
        if (name.isEmpty()) {
            result.state = HwState::fail;
            result.issues.append(HwIssue(QStringLiteral("noDefaultPrinter")));
            return serialReady(result);
        }
        result.setting = name;
        return thenOn(
            probe->printer(name), serialContext(), [result, name](const std::optional<WinPrinterInfo>& info) {
                HwResult checked = result;
                if (!info) {
                    checked.state = HwState::fail;
                    checked.issues.append(
                        HwIssue(QStringLiteral("printerMissing"), { { QStringLiteral("name"), name } }));
                    return checked;
                }
                // Out of paper, the printer still opens the drawer.
                QList<HwIssue> issues = printerIssues(*info);
                // Paper out alone thus leaves the drawer `reachable`, while paper out with an open
                // door still fails, with "printerDoor" as its issue.
                issues.removeIf(
                    [](const HwIssue& issue) { return issue.code() == QLatin1String("printerPaperOut"); });
                if (!issues.isEmpty()) {
                    checked.state = HwState::fail;
                    checked.issues.append(issues);
                    return checked;
                }
                checked.issues.append(
                    HwIssue(QStringLiteral("drawerViaPrinter"), { { QStringLiteral("name"), name } }));
                checked.issues.append(HwIssue(QStringLiteral("eyeOnly")));
                return checked;
            });
    });
}

} // namespace tavlo
