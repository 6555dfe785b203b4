#include "tavlo/devices/hw_probe.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/hw_folder_probe.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/devices/win_raw_printer.h"

#include <QCoreApplication>

#include <memory>

namespace tavlo {

namespace {

const HwProbe*& probeSlot()
{
    static const HwProbe* slot = nullptr;
    return slot;
}

// The last port lookup of all checks and when it started.
struct ProbePortCache {
    static QDateTime never() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }
    QDateTime at = never();
    QFuture<QStringList> lookup;
};

ProbePortCache& probePortCache()
{
    static ProbePortCache cache;
    return cache;
}

// Runs `fn` on a device worker of its own, so that a slow port or folder holds up no other
// device; the worker is let go on the UI thread once its job has ended.
template <typename F> auto probeAlone(const QString& name, F fn)
{
    auto worker = std::make_shared<DeviceWorker>(name);
    auto future = worker->run(std::move(fn));
    whenFinished(future, QCoreApplication::instance(), [worker](auto) mutable { worker.reset(); });
    return future;
}

} // namespace

const HwProbe& HwProbe::current()
{
    if (const HwProbe* probe = probeSlot())
        return *probe;
    return RealHwProbe::instance();
}

const RealHwProbe& RealHwProbe::instance()
{
    static const RealHwProbe probe;
    return probe;
}

QFuture<QStringList> RealHwProbe::comPorts() const
{
    ProbePortCache& cache = probePortCache();
    const QDateTime at = now();
    const qint64 age = cache.at.msecsTo(at);
    // A clock set back makes the age negative: that lookup is not recent, whatever its time says.
    if (age >= 0 && age < portCacheMs && cache.lookup.isValid())
        return cache.lookup;
    cache.at = at;
    cache.lookup = probeAlone(QStringLiteral("hw-ports"), [this] { return listPorts(); });
    return cache.lookup;
}

QStringList RealHwProbe::listPorts() const
{
    return WinSerial::ports();
}

void RealHwProbe::resetPortCache()
{
    probePortCache() = ProbePortCache();
}

QFuture<std::optional<QString>> RealHwProbe::openCom(const QString& port, int baud) const
{
    return probeAlone(QStringLiteral("hw-port"), [port, baud]() -> std::optional<QString> {
        try {
            WinSerial serial = WinSerial::open(port, baud);
            serial.close();
            return std::nullopt;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            const QString kind = WinSerialException::kindOf(error);
            if (kind == QLatin1String("missing") || kind == QLatin1String("busy"))
                return kind;
            return QStringLiteral("other: ") + errorMessage(error);
        }
    });
}

QFuture<QList<DisplayScreen>> RealHwProbe::screens() const
{
    // Quiet: a quick check writes nothing to the log; a full one logs the monitors in its line.
    return CustDisplay::instance().screens(false);
}

QFuture<HwFolder> RealHwProbe::folder(const QString& path, bool write) const
{
    const qint64 ms = now().toMSecsSinceEpoch();
    return probeAlone(
        QStringLiteral("hw-folder"), [path, write, ms] { return HwFolderProbe::probe(path, write, ms); });
}

QDateTime RealHwProbe::now() const
{
    return QDateTime::currentDateTime();
}

QFuture<std::optional<WinPrinterInfo>> RealHwProbe::printer(const QString& name) const
{
    return WinPrinters::query(name);
}

QFuture<QString> RealHwProbe::defaultPrinter() const
{
    // It asks the spooler: not on the UI thread.
    return probeAlone(QStringLiteral("hw-printer"), [] { return WinRawPrinter::defaultPrinter(); });
}

HwProbeOverride::HwProbeOverride(const HwProbe& probe)
    : _before(probeSlot())
{
    probeSlot() = &probe;
}

HwProbeOverride::~HwProbeOverride()
{
    probeSlot() = _before;
}

} // namespace tavlo
