#pragma once

#include "tavlo/devices/live_weigh.h"
#include "tavlo/services/cart_snapshot.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavlo {

class DeviceWorker;
class Settings;

// One port offered in the pole display's settings: `id` is the value stored in "polePort".
struct PoleDevice {
    QString id;
    QString label;

    bool operator==(const PoleDevice&) const = default;
};

// The one-shot timer of the return to idle after the thank-you. Tests put in their own, so that
// they move time on instead of waiting for it.
class PoleTimers {
public:
    using Id = quint64;

    virtual ~PoleTimers() = default;
    // Calls `fn` once after `ms` on the UI thread.
    virtual Id start(int ms, std::function<void()> fn) = 0;
    // Forgets a pending timer; an unknown or fired id is ignored.
    virtual void cancel(Id id) = 0;
};

// The pole display on a serial port: a two-line character display (three command sets) or an
// 8-digit LED with lamps (the fourth). The customer display service hands it every cart, live
// line and end of sale; it turns them into two lines, encodes them and writes them on its own
// device worker, one frame at a time: a frame that comes while one is written replaces the one
// still waiting, so a burst of changes ends in one write of the newest screen.
//
// Every call runs on the UI thread and returns at once; nothing a port does (a hang, a missing
// device) reaches the caller as an exception. A failed write is kept in `lastError`, logged
// under "pole" and told to the device watcher once per run of failures while "poleEnabled" is
// on; every good write tells the watcher that the pole works again. The settings are read again
// whenever they changed, so a change takes effect with the next frame; a sale event itself looks
// nothing up, and hands its frame to the write loop without a lock or a wait.
class PoleDisplay {
public:
    PoleDisplay();
    PoleDisplay(const PoleDisplay&) = delete;
    PoleDisplay& operator=(const PoleDisplay&) = delete;
    virtual ~PoleDisplay();

    // The scope's pole display.
    static PoleDisplay& instance();

    // Follows that settings object from now on; while unbound nothing is sent.
    virtual void bind(Settings* settings);
    Settings* bound() const;
    // "poleEnabled" is on and "polePort" is not empty.
    bool enabled() const;
    // "poleCols" clamped to 8..40; 20 when unbound.
    int cols() const;
    // "poleProtocol"; 0 when unbound.
    int protocol() const;

    // Sale events; nothing when not `enabled`.
    virtual void onCart(const CartSnapshot& cart);
    virtual void onLive(const LiveWeigh& weigh);
    // The change, or the total when the change is empty, for 6 s; then the idle text.
    virtual void thankYou(const QString& total, const QString& change);
    // The test screen, forced whether or not the display is enabled; completes when the write
    // loop has drained.
    virtual QFuture<void> test();
    // Two empty lines, forced.
    virtual QFuture<void> clearNow();
    // Opens the configured port and closes it again (on a worker of its own, beside the write
    // loop): whether it opened. Sends nothing.
    virtual QFuture<bool> connect();
    // The next frame starts with the reset again and an unchanged screen is sent again (the
    // port, baud or command set changed). No I/O.
    virtual QFuture<void> disconnect();
    // One device for each serial port of this PC, in the port list's order.
    virtual QFuture<QList<PoleDevice>> devices();
    // Completes when no frame is pending or being written.
    virtual QFuture<void> flushed();

    // The lines last asked for, as built before encoding.
    const QString& line1() const { return _line1; }
    const QString& line2() const { return _line2; }
    // The last failed write's or connect's text, "" after a good one.
    const QString& lastError() const { return _lastError; }

    // Calls `fn` after each change of the lines or of `lastError`, while `context` lives.
    void listen(QObject* context, std::function<void()> fn);
    // The idle timer's source; null puts the event loop's back.
    void setTimers(PoleTimers* timers);
    // A return to idle is pending.
    bool idlePending() const { return _idleTimer.has_value(); }

    // At exit: the write loop ends (its port closed) and nothing more is sent.
    virtual void stop();
    // The write loop's worker once it has written, else null.
    DeviceWorker* worker() const { return _worker.get(); }

    // The frame of `line1` and `line2` in the configured command set.
    QByteArray encode(const QString& line1, const QString& line2, bool reset) const;
    // The frame in command set `protocol`: 0 (and any other value) ESC/POS, 1 CD5220, 2 AEDEX
    // (never a reset), 3 the LED (line 1 the digits, line 2 the lamp word).
    static QByteArray encodeWith(
        int protocol, int cols, const QString& line1, const QString& line2, bool reset);
    // An amount text as at most 8 LED digit positions ("" clears the LED).
    static QString ledNumber(const QString& text);
    // (width - length) / 2 blanks and the text when it is shorter than width, else its first
    // width characters.
    static QString centred(const QString& text, int width);

    // Opens the port, writes the bytes, waits for them to leave the wire ((bytes x 10000) / baud
    // + 20 ms) and closes the port; the port is closed on every path and the error passes on.
    // Blocks: runs on a worker.
    static void writeBlocking(
        const QString& port, int baud, const QByteArray& bytes, std::stop_token token = {});
    // The same on the scope's shared device worker.
    static QFuture<void> writeWindows(const QString& port, int baud, const QByteArray& bytes);
    // The wire time plus margin that `writeBlocking` waits after a write of `count` bytes.
    static int wireWaitMs(int count, int baud);

private:
    // The pole's settings, kept until the settings change.
    struct Conf {
        bool bound = false;
        bool on = false;
        QString port;
        int baud = 9600;
        int protocol = 0;
        int cols = 20;
        // "poleIdleText" trimmed.
        QString idleText;
        // The port, baud and command set as one text.
        QString key;

        bool enabled() const { return on && !port.isEmpty(); }
        bool led() const { return protocol == 3; }
    };
    // The hand-over to the write loop on the worker.
    struct Writer;

    // The kept settings, read again when the bound settings changed since.
    const Conf& _conf() const;
    void _showIdle(const Conf& c);
    void _cancelIdle();
    // Whether a frame went to the write loop.
    bool _show(const Conf& c, const QString& line1, const QString& line2, bool force = false);
    bool _send(const Conf& c, QByteArray frame);
    void _pump();
    void _answered(const std::exception_ptr& failure);
    void _written(const QString& port, int baud, const QString& key, const std::exception_ptr& failure);
    void _endLoop();
    void _notify();
    Writer& _ensureWriter();

    struct Listener {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    QPointer<Settings> _settings;
    mutable Conf _kept;
    mutable quint64 _keptRevision = 0;
    mutable bool _keptValid = false;
    const Conf _unbound;
    QString _line1;
    QString _line2;
    QString _lastError;
    bool _resetDone = false;
    bool _lastOk = false;
    // `Conf::key` of the last good write: a display on another port, baud or set was not reset.
    QString _wroteKey;
    bool _stopped = false;
    std::optional<PoleTimers::Id> _idleTimer;
    std::optional<QByteArray> _pending;
    // A frame is with the worker and its outcome has not come back.
    bool _inFlight = false;
    // The write loop runs: a frame waits or is in flight.
    bool _looping = false;
    // Finished when the running write loop has drained; made when someone waits for it.
    std::shared_ptr<QPromise<void>> _pumping;
    // A deque: a listener that adds another while it is called stays where it is.
    std::deque<Listener> _listeners;
    int _notifying = 0;
    PoleTimers* _timers = nullptr;
    // Owns the answers of the worker and the event loop's timers: they die with the driver.
    std::unique_ptr<QObject> _guard;
    std::unique_ptr<PoleTimers> _loopTimers;
    std::unique_ptr<Writer> _writer;
    std::unique_ptr<DeviceWorker> _worker;
    std::unique_ptr<DeviceWorker> _connectWorker;

private:
    QString _center(const QString& text) const { return centred(text, cols()); }

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The characters 32 to 126 of the text.
    static QString _ascii(const QString& text);
    // The first text that is not empty in ASCII and trimmed, else "ITEM".
    static QString _itemName(const QString& a, const QString& b, const QString& c = QString());
    // The number part of a formatted amount: "1,234.50 SAR" gives "1,234.50".
    static QString _num(const QString& amount);
    // Exactly `cols` characters: the label on the left, the value at the right edge.
    static QString _pair(const QString& label, const QString& value, int cols);
    QString _pair(const QString& label, const QString& value) const { return _pair(label, value, cols()); }
    // The latest frame not yet taken by the write loop.
    const std::optional<QByteArray>& _pendingFrame() const { return _pending; }
    // The write loop is asleep until a frame or the stop wakes it (it has no timer).
    bool _loopAsleep() const;
    // How often the write loop woke from that sleep.
    int _loopWakes() const;
};

} // namespace tavlo
