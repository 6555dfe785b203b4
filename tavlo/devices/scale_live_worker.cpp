#include "tavlo/devices/scale_live_worker.h"

#include "tavlo/core/app_error.h"
#include "tavlo/devices/scale_stream.h"
#include "tavlo/devices/serial_port.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <optional>

namespace tavlo {

namespace {

constexpr int liveRequestEveryMs = 300;
// The longest a silent loop sleeps: what the UI thread tells the worker waits at most this long.
// Bytes end the wait at once, and a request that falls due ends it too; more wake-ups would only
// cost a silent scale CPU.
constexpr int liveSilenceWaitMs = 100;
constexpr int livePauseStepMs = 50;

// The worker's own state, changed only by the messages it is told.
struct LiveFlags {
    bool stop = false;
    bool capture = false;
    QList<QByteArray> commands;
};

void liveHandle(LiveFlags& flags, const QStringList& told, int protocol)
{
    for (const QString& message : told) {
        if (message == u"stop")
            flags.stop = true;
        else if (message == u"capture:on")
            flags.capture = true;
        else if (message == u"capture:off")
            flags.capture = false;
        else if (message == u"zero" && protocol == 4)
            flags.commands.append(QByteArrayLiteral("<ZK>\t"));
        else if (message == u"tare" && protocol == 4)
            flags.commands.append(QByteArrayLiteral("<TK>\t"));
    }
}

ScaleLiveMessage liveText(ScaleLiveMessage::Kind kind, const QString& text = {})
{
    ScaleLiveMessage message;
    message.kind = kind;
    message.text = text;
    return message;
}

} // namespace

ScaleLiveLink::ScaleLiveLink(QObject* receiver, Deliver deliver)
    : _receiver(receiver)
    , _deliver(std::move(deliver))
{
}

void ScaleLiveLink::tell(const QString& message)
{
    {
        std::lock_guard lock(_mutex);
        _inbox.append(message);
    }
    _told.notify_all();
}

QStringList ScaleLiveLink::take()
{
    std::lock_guard lock(_mutex);
    return std::exchange(_inbox, {});
}

bool ScaleLiveLink::waitTold(int ms, const std::stop_token& stop)
{
    std::unique_lock lock(_mutex);
    return _told.wait_for(lock, stop, std::chrono::milliseconds(ms), [this] { return !_inbox.isEmpty(); });
}

void ScaleLiveLink::post(ScaleLiveMessage message)
{
    // Under the lock, so that `cut` on the UI thread never races a post to a receiver going away.
    std::lock_guard lock(_mutex);
    if (!_receiver)
        return;
    QMetaObject::invokeMethod(
        _receiver.data(), [deliver = _deliver, message = std::move(message)] { deliver(message); },
        Qt::QueuedConnection);
}

void ScaleLiveLink::cut()
{
    std::lock_guard lock(_mutex);
    _receiver.clear();
}

QByteArray scaleLiveRequest(int protocol)
{
    // Protocol 4 sends on its own while live; only the one-shot reading asks it.
    if (protocol == 4)
        return {};
    ScaleDeviceConfig config;
    config.protocol = protocol;
    return config.request();
}

void scaleLiveRun(
    const ScaleDeviceConfig& config, ScaleLiveLink& link, std::stop_token stop, ScaleLivePauses pauses)
{
    LiveFlags flags;
    const auto handle = [&] {
        liveHandle(flags, link.take(), config.protocol);
        if (stop.stop_requested())
            flags.stop = true;
        return !flags.stop;
    };
    // A pause in steps, cut short by "stop"; messages are handled while it lasts.
    const auto pause = [&](int ms) {
        const QDeadlineTimer deadline(ms);
        while (handle() && !deadline.hasExpired())
            link.waitTold(int(std::min<qint64>(livePauseStepMs, deadline.remainingTime())), stop);
    };
    const bool polled = config.protocol != 3 && config.protocol != 4;
    const QByteArray request = scaleLiveRequest(config.protocol);

    link.post(liveText(ScaleLiveMessage::Kind::Ready));
    while (handle()) {
        std::optional<WinSerial> port;
        try {
            port.emplace(WinSerial::open(config.port, config.baud));
        } catch (...) {
            link.post(liveText(ScaleLiveMessage::Kind::ErrorOpen, errorMessage(std::current_exception())));
            pause(pauses.afterOpenFailMs);
            continue;
        }
        link.post(liveText(ScaleLiveMessage::Kind::Open));
        ScaleStream stream(config);
        QElapsedTimer sinceRequest;
        QElapsedTimer sinceByte;
        sinceByte.start();
        bool asked = false;
        try {
            while (handle()) {
                for (const QByteArray& command : std::exchange(flags.commands, {}))
                    port->write(command);
                if (polled && (!asked || sinceRequest.elapsed() > liveRequestEveryMs)) {
                    port->write(request);
                    asked = true;
                    sinceRequest.start();
                }
                const QByteArray bytes = port->read();
                if (!bytes.isEmpty()) {
                    sinceByte.start();
                    if (flags.capture) {
                        ScaleLiveMessage raw;
                        raw.kind = ScaleLiveMessage::Kind::Bytes;
                        raw.bytes = bytes;
                        link.post(std::move(raw));
                    }
                    for (ScaleRead& reading : stream.feed(bytes)) {
                        // Only a frame the framer could not take apart is skipped; a reply that
                        // reads as no weight ("unreadable": a scale speaking another protocol or at
                        // another speed) is a reading, so the chip says the reply cannot be read.
                        if (reading.code == u"bad frame") {
                            link.post(liveText(ScaleLiveMessage::Kind::Skip, reading.detail));
                            continue;
                        }
                        ScaleLiveMessage read;
                        read.kind = ScaleLiveMessage::Kind::Reading;
                        read.reading = std::move(reading);
                        link.post(std::move(read));
                    }
                    continue;
                }
                const qint64 silent = sinceByte.elapsed();
                if (silent > 2 * qint64(config.timeoutMs)) {
                    ScaleLiveMessage read;
                    read.kind = ScaleLiveMessage::Kind::Reading;
                    read.reading.code = QStringLiteral("no reply");
                    read.reading.detail = QStringLiteral("no bytes for %1 ms").arg(silent);
                    link.post(std::move(read));
                    sinceByte.start();
                }
                // Bytes end the wait at once: a line is passed on as soon as it is complete.
                qint64 wait = std::min<qint64>(
                    liveSilenceWaitMs, 2 * qint64(config.timeoutMs) + 1 - sinceByte.elapsed());
                if (polled)
                    wait = std::min<qint64>(wait, liveRequestEveryMs + 1 - sinceRequest.elapsed());
                port->waitReadable(int(std::max<qint64>(wait, 1)));
            }
        } catch (...) {
            link.post(liveText(ScaleLiveMessage::Kind::ErrorIo, errorMessage(std::current_exception())));
        }
        port->close();
        if (!flags.stop)
            pause(pauses.afterIoFailMs);
    }
    link.post(liveText(ScaleLiveMessage::Kind::Closed));
}

} // namespace tavlo
