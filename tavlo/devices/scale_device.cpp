/*
 * Gets one weight from a serial scale. A request enters at ScaleDevice::read, goes to the reader
 * of the current device set, and SerialScaleReader moves it onto the device worker, where readSync
 * repeats readOnce until enough good readings in a row agree. readOnce opens the port, sends the
 * protocol's request, collects bytes until the reply looks complete or the time is up, and hands
 * them to parse or parseAclas. Problems travel as a code inside ScaleRead, and readSync tries
 * again on only one of them, "unstable".
 */
#include "tavlo/devices/scale_device.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/settings.h"

#include <QElapsedTimer>
#include <QLocale>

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
    // The predicate is constantly false, so a spurious wake-up does not end the pause; only the
    // time or the stop token does. With a default token, which can never be stopped, the full time
    // passes.
    wake.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
}

// Maps each byte to the character of the same number, so 0xE9 becomes U+00E9 and no decoding can
// merge or drop bytes. The cast to uchar keeps bytes above 0x7F from turning negative.
QString scaleBytesAsText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(QChar(uchar(c)));
    return text;
}

} // namespace

QString ScaleRead::toString() const
{
    if (!ok)
        return code;
    QString number = QString::number(weight, 'g', QLocale::FloatingPointShortest);
    // The shortest form has no fraction for whole numbers: 2 comes out as "2" and becomes "2.0",
    // while 1.5 and an exponent form such as 1e-07 stay as they are.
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
    // Protocol 3 and unknown numbers end here; readOnce then writes nothing and only listens.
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
    // Declared outside the try so that the close after the handlers still reaches a port that was
    // open when something failed.
    std::optional<WinSerial> port;
    try {
        port.emplace(WinSerial::open(config.port, config.baud));
        const QByteArray request = config.request();
        if (!request.isEmpty())
            port->write(request);
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // Running out of time is not a failure by itself: whatever has come by then is still
        // parsed, and only an empty buffer gives "no reply".
        while (clock.elapsed() < config.timeoutMs && !stop.stop_requested()) {
            const QByteArray chunk = port->readAvailable();
            if (chunk.isEmpty()) {
                scalePause(20, stop);
                continue;
            }
            got += chunk;
            if (config.protocol == 4) {
                // A lone frame of 15 or 16 bytes is not enough: the scale is given until more
                // than 16 bytes have come (or the time-out) to finish what it sends.
                QByteArray seen = got;
                if (got.size() > 16 && !extractAclasFrames(seen, false).isEmpty())
                    break;
                continue;
            }
            // One line end completes a reply, except with protocol 3, which must also have brought
            // more than 40 bytes: a line end within 30 bytes does not finish it, at 41 bytes it
            // does.
            const bool lineEnd = got.contains('\r') || got.contains('\n');
            if (lineEnd && (config.protocol != 3 || got.size() > 40))
                break;
        }
        if (got.isEmpty()) {
            reading.code = QStringLiteral("no reply");
            if (stop.stop_requested())
                reading.detail = QStringLiteral("stopped while waiting for the reply");
        } else if (config.protocol == 4) {
            reading.raw = hex(got);
            const QList<QByteArray> frames = extractAclasFrames(got, false);
            if (frames.isEmpty()) {
                reading.code = QStringLiteral("unreadable");
                reading.detail = QStringLiteral("no 01 02 \u2026 03 04 frame in %1 bytes").arg(got.size());
            } else {
                // Of several collected frames the last one received counts, as it is the newest
                // weight.
                parseAclas(reading, frames.last(), config);
            }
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
    // A setting of 0 or less still asks for one good reading. The attempts are capped at four per
    // wanted reading, so 2 allows up to 8.
    const int wanted = std::max(1, config.stableReads);
    std::optional<ScaleRead> previous;
    std::optional<ScaleRead> result;
    int equal = 0;
    for (int attempt = 1; attempt <= 4 * wanted; ++attempt) {
        ScaleRead reading = readOnce(config, stop);
        if (reading.ok) {
            // Each weight is compared with the one just before it: 1.248, 1.250, 1.250 counts 1,
            // 1, 2 and ends after three attempts when two are wanted.
            if (!previous || !previous->ok || std::abs(reading.weight - previous->weight) >= 1e-7)
                equal = 1;
            else
                ++equal;
            previous = reading;
            result = reading;
            // No pause after the last attempt: nothing follows it.
            if (equal >= wanted || attempt == 4 * wanted)
                break;
            if (!scalePause(120, stop))
                break;
            continue;
        }
        // Other problems, such as "no port" or "no reply", go back to the caller at once.
        if (reading.code != u"unstable" || attempt == 4 * wanted || stop.stop_requested())
            return reading;
        if (!scalePause(150, stop))
            return reading;
        // An unstable reply breaks the row: 1.250, unstable, 1.250 leaves the count at 1.
        equal = 0;
        previous = reading;
    }
    if (!result) {
        ScaleRead stopped;
        stopped.code = QStringLiteral("no reply");
        stopped.detail = QStringLiteral("stopped while waiting for the reply");
        return stopped;
    }
    // Attempts ran out or a stop cut the pause short: the last good weight is still returned, but
    // not as a stable one.
    if (equal < wanted)
        result->stable = false;
    // Negative weights are refused as "zero" too; the weight itself stays in the reading.
    if (config.rejectZero && result->weight <= 0) {
        result->ok = false;
        result->code = QStringLiteral("zero");
    }
    return *result;
}

SerialScaleReader::SerialScaleReader(DeviceWorker& worker)
    : _worker(worker)
{
}

QFuture<ScaleRead> SerialScaleReader::read(const ScaleDeviceConfig& config)
{
    // The configuration is copied into the job, which may run after the caller's object is gone.
    return _worker.run([config](std::stop_token stop) { return ScaleDevice::readSync(config, stop); },
        [](std::exception_ptr refused) {
            // An exception handed over in place of a result becomes a reading as well, with its
            // text in the detail.
            ScaleRead reading;
            reading.code = QStringLiteral("no reply");
            reading.detail = errorMessage(refused);
            return reading;
        });
}

} // namespace tavlo
