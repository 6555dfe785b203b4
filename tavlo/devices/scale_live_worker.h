#pragma once

#include "tavlo/devices/scale_device.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace tavlo {

// One message of the worker "scale-live" to the UI thread. Each is a copy: nothing of the
// worker's is shared with the receiver.
struct ScaleLiveMessage {
    enum class Kind {
        Ready, // the worker runs and takes messages
        Open, // the port was opened
        ErrorOpen, // opening the port failed; `text` says why
        ErrorIo, // the open port failed; `text` says why
        Reading, // `reading`: a line, a frame or "no reply"
        Skip, // a damaged line or frame; `text` is its detail
        Bytes, // `bytes`: raw bytes, while capturing
        Closed, // the worker ends; nothing follows
    };

    Kind kind = Kind::Ready;
    QString text;
    ScaleRead reading;
    QByteArray bytes;
};

// The two directions between the controller and one run of the worker. The UI thread tells the
// worker "stop", "capture:on", "capture:off", "zero" and "tare"; the worker posts its messages,
// which reach `deliver` on the receiver's thread in the order they were posted. After `cut` the
// worker's messages go nowhere, so a late message of an old run cannot touch a newer one.
class ScaleLiveLink {
public:
    using Deliver = std::function<void(const ScaleLiveMessage&)>;

    ScaleLiveLink(QObject* receiver, Deliver deliver);

    // UI thread to worker.
    void tell(const QString& message);
    // The worker takes what it was told, in order.
    QStringList take();
    // The worker waits at most `ms` for a message (or the stop request); true when one waits.
    bool waitTold(int ms, const std::stop_token& stop);

    // Worker to UI thread.
    void post(ScaleLiveMessage message);
    void cut();

private:
    std::mutex _mutex;
    std::condition_variable_any _told;
    QStringList _inbox;
    QPointer<QObject> _receiver;
    Deliver _deliver;
};

// The worker's loop (`_worker`): opens the port, polls or listens to the scale, frames what comes
// and posts the readings, until it is told "stop" or `stop` is requested; then it posts "closed".
// Runs on the background thread that owns the port; never logs.
// `pauses`: how long it waits before opening the port again.
struct ScaleLivePauses {
    int afterOpenFailMs = 2000;
    int afterIoFailMs = 1000;
};
void scaleLiveRun(
    const ScaleDeviceConfig& config, ScaleLiveLink& link, std::stop_token stop, ScaleLivePauses pauses = {});

// What the live worker asks a polled scale with: protocol 0 "W" CR, 1 "W" CR LF, 2 ENQ; nothing
// for any other (3 and 4 send on their own).
QByteArray scaleLiveRequest(int protocol);

} // namespace tavlo
