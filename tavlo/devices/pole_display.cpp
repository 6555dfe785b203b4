#include "tavlo/devices/pole_display.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QHash>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavlo {

namespace {

constexpr int poleThanksMs = 6000;

void poleLog(const QString& text)
{
    Diag::log(QStringLiteral("pole"), text);
}

QString poleHex(const QByteArray& bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char b : bytes)
        parts << QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
    return parts.join(u' ');
}

// The event loop's timers, owned by the driver's guard.
class PoleLoopTimers : public PoleTimers {
public:
    explicit PoleLoopTimers(QObject* owner)
        : _owner(owner)
    {
    }
    Id start(int ms, std::function<void()> fn) override
    {
        const Id id = ++_next;
        auto* timer = new QTimer(_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
            _pending.remove(id);
            timer->deleteLater();
            fn();
        });
        _pending.insert(id, timer);
        timer->start(ms);
        return id;
    }
    void cancel(Id id) override
    {
        if (QTimer* timer = _pending.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    QObject* _owner;
    Id _next = 0;
    QHash<Id, QTimer*> _pending;
};

} // namespace

// The one slot between the UI thread and the write loop, and the word the loop sleeps on. The UI
// fills the slot only while no frame is in flight (it has had the outcome of the last one) and the
// loop reads it only while `full` is set, so neither side locks it and the UI allocates nothing
// for it. A loop with nothing to do marks itself `asleep` in the same word, by an exchange that
// fails when a frame or the stop came first, and only then sleeps on the word: a hand-over is one
// atomic OR, plus one wake when that OR finds the loop asleep, and neither side ever misses the
// other. An idle loop does no timed work.
struct PoleDisplay::Writer {
    static constexpr unsigned full = 1;
    static constexpr unsigned asleep = 2;
    static constexpr unsigned stopping = 4;

    QString port;
    int baud = 0;
    QString key;
    QByteArray bytes;
    std::atomic<unsigned> state { 0 };
    // Times the loop woke from its sleep.
    std::atomic<int> wakes { 0 };
    // Brings a write's outcome to the UI thread.
    std::function<void(std::exception_ptr)> answer;

    // UI thread, no frame in flight.
    void handOver(const Conf& c, QByteArray frame)
    {
        port = c.port;
        baud = c.baud;
        key = c.key;
        bytes = std::move(frame);
        // Releases the fields to the loop that sees `full`.
        if (state.fetch_or(full, std::memory_order_acq_rel) & asleep)
            state.notify_one();
    }

    // The loop, on the pole's worker until it stops.
    void serve(std::stop_token token)
    {
        const std::stop_callback onStop(token, [this] {
            state.fetch_or(stopping, std::memory_order_acq_rel);
            state.notify_one();
        });
        for (;;) {
            unsigned seen = 0;
            if (state.compare_exchange_strong(
                    seen, asleep, std::memory_order_acq_rel, std::memory_order_acquire)) {
                // Returns once the word is no longer `asleep` alone: a frame or the stop came.
                state.wait(asleep, std::memory_order_acquire);
                seen = state.fetch_and(~asleep, std::memory_order_acq_rel) & ~asleep;
                wakes.fetch_add(1, std::memory_order_relaxed);
            }
            if (seen & stopping)
                return;
            std::exception_ptr failure;
            try {
                writeBlocking(port, baud, bytes, token);
            } catch (...) {
                failure = std::current_exception();
            }
            // Done with the slot before the UI hears of it: the answer lets the UI fill it again.
            state.fetch_and(~full, std::memory_order_release);
            answer(failure);
        }
    }
};

PoleDisplay::PoleDisplay()
    : _guard(std::make_unique<QObject>())
{
    _loopTimers = std::make_unique<PoleLoopTimers>(_guard.get());
    _timers = _loopTimers.get();
}

PoleDisplay::~PoleDisplay()
{
    // The worker is joined first, then the guard goes with the answers still queued to it: none
    // may reach a driver that is gone.
    if (_worker)
        _worker->stop();
    if (_connectWorker)
        _connectWorker->stop();
    _worker.reset();
    _connectWorker.reset();
    _guard.reset();
    _endLoop();
}

PoleDisplay& PoleDisplay::instance()
{
    return DeviceSet::current().pole();
}

void PoleDisplay::bind(Settings* settings)
{
    _settings = settings;
    _keptValid = false;
}

Settings* PoleDisplay::bound() const
{
    return _settings.data();
}

const PoleDisplay::Conf& PoleDisplay::_conf() const
{
    const Settings* settings = _settings.data();
    if (!settings)
        return _unbound;
    // Each look-up searches the whole store: they are made once per change of the settings, not
    // once per sale event.
    if (_keptValid && settings->revision() == _keptRevision)
        return _kept;
    Conf c;
    c.bound = true;
    c.on = settings->poleEnabled();
    c.port = settings->polePort().trimmed();
    c.baud = settings->poleBaud();
    c.protocol = settings->poleProtocol();
    c.cols = std::clamp(settings->poleCols(), 8, 40);
    c.idleText = settings->poleIdleText().trimmed();
    c.key = c.port + u'|' + QString::number(c.baud) + u'|' + QString::number(c.protocol);
    _kept = std::move(c);
    _keptRevision = settings->revision();
    _keptValid = true;
    return _kept;
}

bool PoleDisplay::enabled() const
{
    return _conf().enabled();
}

int PoleDisplay::cols() const
{
    return _conf().cols;
}

int PoleDisplay::protocol() const
{
    return _conf().protocol;
}

void PoleDisplay::listen(QObject* context, std::function<void()> fn)
{
    _listeners.push_back({ QPointer<QObject>(context), std::move(fn) });
}

bool PoleDisplay::_loopAsleep() const
{
    return _writer && (_writer->state.load(std::memory_order_acquire) & Writer::asleep) != 0;
}

int PoleDisplay::_loopWakes() const
{
    return _writer ? _writer->wakes.load(std::memory_order_relaxed) : 0;
}

void PoleDisplay::setTimers(PoleTimers* timers)
{
    _cancelIdle();
    _timers = timers ? timers : _loopTimers.get();
}

void PoleDisplay::_notify()
{
    // A gone context drops its listener, outside a round only. A listener added while a round
    // runs hears the next change; the round calls the others in place, without a copy.
    if (_notifying == 0)
        std::erase_if(_listeners, [](const Listener& l) { return l.context.isNull(); });
    struct Round {
        int& depth;
        explicit Round(int& d)
            : depth(d)
        {
            ++depth;
        }
        ~Round() { --depth; }
    } round(_notifying);
    const size_t count = _listeners.size();
    for (size_t i = 0; i < count; ++i) {
        const Listener& l = _listeners[i];
        if (l.context)
            l.fn();
    }
}

QByteArray PoleDisplay::encode(const QString& line1, const QString& line2, bool reset) const
{
    const Conf& c = _conf();
    return encodeWith(c.protocol, c.cols, line1, line2, reset);
}

void PoleDisplay::onCart(const CartSnapshot& cart)
{
    const Conf& c = _conf();
    if (!c.enabled())
        return;
    _cancelIdle();
    if (cart.lines.empty()) {
        _showIdle(c);
        return;
    }
    if (!cart.change.isEmpty()) {
        if (c.led())
            _show(c, ledNumber(cart.change), QStringLiteral("CHANGE"));
        else
            _show(c, _pair(QStringLiteral("TOTAL"), _num(cart.net), c.cols),
                _pair(QStringLiteral("CHANGE"), _num(cart.change), c.cols));
        return;
    }
    if (c.led()) {
        _show(c, ledNumber(cart.net), QStringLiteral("TOTAL"));
        return;
    }
    const CartLineSnap& last = cart.lines.back();
    _show(c, _pair(_itemName(last.nameEn, last.code, last.name), _num(last.total), c.cols),
        _pair(QStringLiteral("TOTAL"), _num(cart.net), c.cols));
}

void PoleDisplay::onLive(const LiveWeigh& weigh)
{
    const Conf& c = _conf();
    if (!c.enabled())
        return;
    _cancelIdle();
    if (c.led()) {
        _show(c, ledNumber(weigh.total), QStringLiteral("PRICE"));
        return;
    }
    _show(c,
        _pair(_itemName(weigh.nameEn, weigh.name), _num(weigh.weight) + _ascii(weigh.unit).trimmed(), c.cols),
        _pair(QStringLiteral("x ") + _num(weigh.price), _num(weigh.total), c.cols));
}

void PoleDisplay::thankYou(const QString& total, const QString& change)
{
    const Conf& c = _conf();
    if (!c.enabled())
        return;
    const bool hasChange = !change.isEmpty();
    const QString amount = hasChange ? change : total;
    const QString word = hasChange ? QStringLiteral("CHANGE") : QStringLiteral("TOTAL");
    if (c.led())
        _show(c, ledNumber(amount), word);
    else
        _show(c, centred(QStringLiteral("THANK YOU"), c.cols), _pair(word, _num(amount), c.cols));
    _cancelIdle();
    _idleTimer = _timers->start(poleThanksMs, [this] {
        _idleTimer.reset();
        _showIdle(_conf());
    });
}

void PoleDisplay::_cancelIdle()
{
    if (_idleTimer)
        _timers->cancel(*_idleTimer);
    _idleTimer.reset();
}

void PoleDisplay::_showIdle(const Conf& c)
{
    if (c.led()) {
        _show(c, QString(), QString());
        return;
    }
    _show(c, centred(c.idleText.isEmpty() ? QStringLiteral("WELCOME") : c.idleText, c.cols), QString());
}

QFuture<void> PoleDisplay::test()
{
    _cancelIdle();
    const Conf& c = _conf();
    poleLog(QStringLiteral("test on %1 @%2 proto %3")
                .arg(c.port, QString::number(c.baud), QString::number(c.protocol)));
    const bool sent = c.led()
        ? _show(c, QStringLiteral("12345.67"), QStringLiteral("TOTAL"), true)
        : _show(c, _pair(QStringLiteral("TAVLO TEST"), QStringLiteral("12,345.67"), c.cols),
            centred(QStringLiteral("LINE 2 OK"), c.cols), true);
    return sent ? flushed() : QtFuture::makeReadyFuture();
}

QFuture<void> PoleDisplay::clearNow()
{
    return _show(_conf(), QString(), QString(), true) ? flushed() : QtFuture::makeReadyFuture();
}

bool PoleDisplay::_show(const Conf& c, const QString& line1, const QString& line2, bool force)
{
    // The settings changed the port, baud or set without a disconnect: the same as one.
    if (_resetDone && c.key != _wroteKey) {
        _resetDone = false;
        _lastOk = false;
    }
    if (!force && _lastOk && line1 == _line1 && line2 == _line2)
        return false;
    _line1 = line1;
    _line2 = line2;
    _notify();
    QByteArray frame = encodeWith(c.protocol, c.cols, line1, line2, !_resetDone);
    if (force)
        poleLog(QStringLiteral("send ") + poleHex(frame));
    return _send(c, std::move(frame));
}

bool PoleDisplay::_send(const Conf& c, QByteArray frame)
{
    if (_stopped || !c.bound || c.port.isEmpty())
        return false;
    _pending = std::move(frame);
    _looping = true;
    _pump();
    return true;
}

QFuture<void> PoleDisplay::flushed()
{
    if (!_looping)
        return QtFuture::makeReadyFuture();
    // Made on demand: a sale event that nobody waits for costs no promise.
    if (!_pumping) {
        _pumping = std::make_shared<QPromise<void>>();
        _pumping->start();
    }
    return _pumping->future();
}

PoleDisplay::Writer& PoleDisplay::_ensureWriter()
{
    if (!_writer) {
        _writer = std::make_unique<Writer>();
        // The outcome comes back as an event to the guard. The worker is joined before the guard
        // goes, so the guard outlives every post.
        _writer->answer = [this, guard = _guard.get()](std::exception_ptr failure) {
            QMetaObject::invokeMethod(
                guard, [this, failure] { _answered(failure); }, Qt::QueuedConnection);
        };
        _worker = std::make_unique<DeviceWorker>(QStringLiteral("pole"));
        // The loop holds the worker until it stops.
        _worker->run([writer = _writer.get()](std::stop_token token) { writer->serve(token); });
    }
    return *_writer;
}

void PoleDisplay::_pump()
{
    if (_inFlight)
        return;
    while (_pending) {
        QByteArray frame = std::move(*_pending);
        _pending.reset();
        // The port and baud of this moment: a change in the settings applies to the next frame.
        const Conf& now = _conf();
        if (_stopped || !now.bound || now.port.isEmpty())
            continue;
        _inFlight = true;
        _ensureWriter().handOver(now, std::move(frame));
        return;
    }
    _endLoop();
}

void PoleDisplay::_answered(const std::exception_ptr& failure)
{
    _inFlight = false;
    // The slot is the UI's again; its values are taken before a listener may fill it anew.
    const QString port = _writer->port;
    const QString key = _writer->key;
    _written(port, _writer->baud, key, failure);
    _pump();
}

void PoleDisplay::_endLoop()
{
    _looping = false;
    if (!_pumping)
        return;
    // Taken first: whoever waits on it may send again, which starts a new loop.
    const std::shared_ptr<QPromise<void>> loop = std::move(_pumping);
    _pumping.reset();
    loop->finish();
}

void PoleDisplay::_written(
    const QString& port, int baud, const QString& key, const std::exception_ptr& failure)
{
    if (_stopped)
        return;
    QString error;
    if (failure) {
        error = errorMessage(failure);
        if (error.isEmpty())
            error = QStringLiteral("write failed");
    }
    if (error.isEmpty()) {
        _resetDone = true;
        _lastOk = true;
        _wroteKey = key;
        if (!_lastError.isEmpty()) {
            _lastError.clear();
            poleLog(QStringLiteral("write ok again on ") + port);
            _notify();
        }
        HwWatch::instance().recovered(HwDevice::pole);
        return;
    }
    _lastOk = false;
    const bool firstOfRun = _lastError.isEmpty();
    _lastError = error;
    poleLog(QStringLiteral("write failed on %1 @%2: %3").arg(port, QString::number(baud), error));
    _notify();
    if (firstOfRun && _settings && _conf().on)
        HwWatch::instance().poleFailed(_settings.data(), error);
}

QFuture<bool> PoleDisplay::connect()
{
    const Conf& c = _conf();
    const QString port = c.port;
    const int baud = c.baud;
    if (_stopped || !c.bound || port.isEmpty())
        return QtFuture::makeReadyFuture(false);
    // Not on the write loop's worker, which the loop holds; the port itself refuses a second open.
    if (!_connectWorker)
        _connectWorker = std::make_unique<DeviceWorker>(QStringLiteral("pole-connect"));
    QFuture<void> opened = _connectWorker->run([port, baud] {
        WinSerial serial = WinSerial::open(port, baud);
        serial.close();
    });
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    whenFinished(opened, _guard.get(), [this, answer, port, baud](QFuture<void> f) {
        bool ok = false;
        if (!_stopped) {
            try {
                f.waitForFinished();
                ok = true;
                _lastError.clear();
                poleLog(QStringLiteral("port %1 @%2 opens").arg(port, QString::number(baud)));
            } catch (...) {
                _lastError = errorMessage(std::current_exception());
                poleLog(QStringLiteral("connect failed: ") + _lastError);
            }
            _notify();
        }
        answer->addResult(ok);
        answer->finish();
    });
    return answer->future();
}

QFuture<void> PoleDisplay::disconnect()
{
    _resetDone = false;
    _lastOk = false;
    return QtFuture::makeReadyFuture();
}

QFuture<QList<PoleDevice>> PoleDisplay::devices()
{
    const auto list = [] {
        QList<PoleDevice> out;
        for (const QString& name : WinSerial::ports())
            out.append({ name, name });
        return out;
    };
    // The port list reads a folder entry and a file per port: off the UI thread, so that a
    // settings section showing it does not pause it; on the connect worker, which the write loop
    // does not hold. After the stop no worker runs again.
    if (_stopped)
        return QtFuture::makeReadyFuture(list());
    if (!_connectWorker)
        _connectWorker = std::make_unique<DeviceWorker>(QStringLiteral("pole-connect"));
    return _connectWorker->run(list);
}

int PoleDisplay::wireWaitMs(int count, int baud)
{
    // 10 bits a byte on the wire, and a margin for the UART to empty.
    return int(baud > 0 ? qint64(count) * 10000 / baud : 0) + 20;
}

void PoleDisplay::writeBlocking(const QString& port, int baud, const QByteArray& bytes, std::stop_token token)
{
    WinSerial serial = WinSerial::open(port, baud);
    try {
        serial.write(bytes);
    } catch (...) {
        serial.close();
        throw;
    }
    // Closing at once may drop what the UART still holds; a stop at exit cuts the wait short.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(
        lock, token, std::chrono::milliseconds(wireWaitMs(int(bytes.size()), baud)), [] { return false; });
    serial.close();
}

QFuture<void> PoleDisplay::writeWindows(const QString& port, int baud, const QByteArray& bytes)
{
    return DeviceSet::current().worker().run(
        [port, baud, bytes](std::stop_token token) { writeBlocking(port, baud, bytes, token); });
}

void PoleDisplay::stop()
{
    _stopped = true;
    _cancelIdle();
    _pending.reset();
    if (_worker) {
        _worker->stop();
        _worker.reset();
    }
    if (_connectWorker) {
        _connectWorker->stop();
        _connectWorker.reset();
    }
    _endLoop();
    _settings = nullptr;
}

} // namespace tavlo
