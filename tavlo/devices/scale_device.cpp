#include "tavlo/devices/scale_device.h"

#include "tavlo/core/format.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/settings.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tavlo {

namespace {

// A pause that a stop request cuts short; false when it was.
bool scalePause(int ms, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
}

QString scaleBytesAsText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(QChar(uchar(c)));
    return text;
}

double scaleConverted(double value, const QString& unit, const ScaleDeviceConfig& config)
{
    QString u = unit;
    if (u == u"g") {
        value /= 1000;
        u = QStringLiteral("kg");
    } else if (u == u"oz") {
        value /= 16;
        u = QStringLiteral("lb");
    }
    if (!config.unitLb && u == u"lb")
        value *= 0.45359237;
    else if (config.unitLb && u == u"kg")
        value /= 0.45359237;
    return Fmt::roundWeight(std::clamp(config.decimals, 0, 4), value);
}

} // namespace

QString ScaleRead::toString() const
{
    if (!ok)
        return code;
    QString number = QString::number(weight, 'g', 15);
    if (!number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return number + QStringLiteral(" (") + unit + u')';
}

ScaleDeviceConfig ScaleDeviceConfig::fromSettings(const Settings& settings)
{
    ScaleDeviceConfig config;
    config.port = settings.scalePort();
    config.baud = settings.scaleBaud();
    config.protocol = settings.scaleProtocol();
    config.unitLb = settings.scaleUnitLb();
    config.decimals = settings.scaleDecimals();
    config.timeoutMs = settings.scaleTimeoutMs();
    config.stableReads = settings.scaleStableReads();
    config.rejectZero = settings.scaleRejectZero();
    return config;
}

QByteArray ScaleDeviceConfig::request() const
{
    switch (protocol) {
    case 0:
        return QByteArrayLiteral("W\r");
    case 1:
        return QByteArrayLiteral("W\r\n");
    case 2:
        return QByteArray(1, '\x05');
    case 4:
        return QByteArray(1, '\x11');
    default:
        return {};
    }
}

QFuture<ScaleRead> ScaleDevice::read(const ScaleDeviceConfig& config)
{
    return DeviceSet::current().scaleReader().read(config);
}

ScaleRead ScaleDevice::readOnce(const ScaleDeviceConfig& config, std::stop_token stop)
{
    ScaleRead reading;
    if (config.port.trimmed().isEmpty()) {
        reading.code = QStringLiteral("no port");
        return reading;
    }
    std::optional<WinSerial> port;
    try {
        port.emplace(WinSerial::open(config.port, config.baud));
        const QByteArray request = config.request();
        if (!request.isEmpty())
            port->write(request);
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < config.timeoutMs && !stop.stop_requested()) {
            const QByteArray chunk = port->readAvailable();
            if (chunk.isEmpty()) {
                scalePause(20, stop);
                continue;
            }
            got += chunk;
            if (config.protocol == 4) {
                // The frame cutter is not in yet: a frame's worth of bytes ends the collection.
                if (got.size() > 16)
                    break;
                continue;
            }
            const bool lineEnd = got.contains('\r') || got.contains('\n');
            if (lineEnd && (config.protocol != 3 || got.size() > 40))
                break;
        }
        if (got.isEmpty()) {
            reading.code = QStringLiteral("no reply");
            if (stop.stop_requested())
                reading.detail = QStringLiteral("stopped while waiting for the reply");
        } else if (config.protocol == 4) {
            reading.raw = QString::fromLatin1(got.toHex(' ').toUpper());
            reading.code = QStringLiteral("unreadable");
            reading.detail = QStringLiteral("no frame reader for protocol 4 in %1 bytes").arg(got.size());
        } else {
            reading.raw = scaleBytesAsText(got);
            parse(reading, config);
        }
        port->close();
    } catch (const WinSerialException& error) {
        reading.ok = false;
        reading.code = QStringLiteral("port");
        reading.detail = error.message();
    } catch (...) {
        reading.ok = false;
        reading.code = QStringLiteral("bad frame");
        reading.detail = errorMessage(std::current_exception());
    }
    if (port)
        port->close();
    return reading;
}

ScaleRead ScaleDevice::readSync(const ScaleDeviceConfig& config, std::stop_token stop)
{
    const int wanted = std::max(1, config.stableReads);
    std::optional<ScaleRead> previous;
    std::optional<ScaleRead> result;
    int equal = 0;
    for (int attempt = 1; attempt <= 4 * wanted; ++attempt) {
        ScaleRead reading = readOnce(config, stop);
        if (reading.ok) {
            if (!previous || !previous->ok || std::abs(reading.weight - previous->weight) >= 1e-7)
                equal = 1;
            else
                ++equal;
            previous = reading;
            result = reading;
            if (equal >= wanted)
                break;
            if (!scalePause(120, stop))
                break;
            continue;
        }
        if (reading.code != u"unstable" || attempt == 4 * wanted || stop.stop_requested())
            return reading;
        if (!scalePause(150, stop))
            return reading;
        equal = 0;
        previous = reading;
    }
    if (!result) {
        ScaleRead stopped;
        stopped.code = QStringLiteral("no reply");
        stopped.detail = QStringLiteral("stopped while waiting for the reply");
        return stopped;
    }
    if (equal < wanted)
        result->stable = false;
    if (config.rejectZero && result->weight <= 0) {
        result->ok = false;
        result->code = QStringLiteral("zero");
    }
    return *result;
}

void ScaleDevice::parse(ScaleRead& reading, const ScaleDeviceConfig& config)
{
    QString text = reading.raw;
    for (const QChar c : { QChar(0x02), QChar(0x03), QChar(0x05), QChar(0x06) })
        text.replace(c, u' ');
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    QStringList lines;
    for (const QString& piece : text.split(lineEnds)) {
        if (!piece.trimmed().isEmpty())
            lines.append(piece.trimmed());
    }
    if (lines.isEmpty()) {
        reading.code = QStringLiteral("empty");
        return;
    }
    const QString line = lines.last();
    const QString upper = line.toUpper();
    static const QRegularExpression loneM(QStringLiteral("(^|\\s)M(\\s|$)"));
    const bool moving = upper.contains(QLatin1String("MOTION")) || upper.contains(QLatin1String("US"))
        || loneM.match(upper).hasMatch();
    reading.stable = !moving;
    if (upper.contains(u'?')) {
        reading.code = QStringLiteral("scale error");
        reading.stable = false;
        return;
    }
    if (upper.contains(QLatin1String("KG")))
        reading.unit = QStringLiteral("kg");
    else if (upper.contains(QLatin1String("LB")))
        reading.unit = QStringLiteral("lb");
    else if (upper.contains(QLatin1String("OZ")))
        reading.unit = QStringLiteral("oz");
    else if (upper.contains(u'G'))
        reading.unit = QStringLiteral("g");
    else
        reading.unit.clear();
    QString number;
    bool started = false;
    for (const QChar c : line) {
        if (c == u'-' && number.isEmpty()) {
            number.append(c);
        } else if ((c >= u'0' && c <= u'9') || c == u'.') {
            number.append(c);
            started = true;
        } else if (started) {
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!started || !ok) {
        reading.code = QStringLiteral("unreadable");
        return;
    }
    reading.weight = scaleConverted(value, reading.unit, config);
    reading.ok = true;
}

SerialScaleReader::SerialScaleReader(DeviceWorker& worker)
    : _worker(worker)
{
}

QFuture<ScaleRead> SerialScaleReader::read(const ScaleDeviceConfig& config)
{
    return _worker.run([config](std::stop_token stop) { return ScaleDevice::readSync(config, stop); },
        [](std::exception_ptr refused) {
            ScaleRead reading;
            reading.code = QStringLiteral("no reply");
            reading.detail = errorMessage(refused);
            return reading;
        });
}

} // namespace tavlo
