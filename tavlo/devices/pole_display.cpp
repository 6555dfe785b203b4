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
    _worker.reset();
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
}

Settings* PoleDisplay::bound() const
{
    return _settings.data();
}

PoleDisplay::Conf PoleDisplay::_conf() const
{
    Conf c;
    if (!_settings)
        return c;
    c.bound = true;
    c.on = _settings->poleEnabled();
    c.port = _settings->polePort().trimmed();
    c.baud = _settings->poleBaud();
    c.protocol = _settings->poleProtocol();
    c.cols = std::clamp(_settings->poleCols(), 8, 40);
    return c;
}

QString PoleDisplay::Conf::key() const
{
    return port + u'|' + QString::number(baud) + u'|' + QString::number(protocol);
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

void PoleDisplay::setTimers(PoleTimers* timers)
{
    _cancelIdle();
    _timers = timers ? timers : _loopTimers.get();
}

void PoleDisplay::_notify()
{
    // A listener may add another while it runs; a gone context drops its listener.
    std::erase_if(_listeners, [](const Listener& l) { return l.context.isNull(); });
    const std::vector<Listener> now = _listeners;
    for (const Listener& l : now) {
        if (l.context)
            l.fn();
    }
}

QByteArray PoleDisplay::encode(const QString& line1, const QString& line2, bool reset) const
{
    const Conf c = _conf();
    return encodeWith(c.protocol, c.cols, line1, line2, reset);
}

void PoleDisplay::onCart(const CartSnapshot& cart)
{
    // The settings are read once per event: each read is a look-up in the store.
    const Conf c = _conf();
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
    const Conf c = _conf();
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
    const Conf c = _conf();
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
    QString text = _settings ? _settings->poleIdleText().trimmed() : QString();
    if (text.isEmpty())
        text = QStringLiteral("WELCOME");
    _show(c, centred(text, c.cols), QString());
}

QFuture<void> PoleDisplay::test()
{
    _cancelIdle();
    const Conf c = _conf();
    poleLog(QStringLiteral("test on %1 @%2 proto %3")
                .arg(c.port, QString::number(c.baud), QString::number(c.protocol)));
    if (c.led())
        return _show(c, QStringLiteral("12345.67"), QStringLiteral("TOTAL"), true);
    return _show(c, _pair(QStringLiteral("TAVLO TEST"), QStringLiteral("12,345.67"), c.cols),
        centred(QStringLiteral("LINE 2 OK"), c.cols), true);
}

QFuture<void> PoleDisplay::clearNow()
{
    return _show(_conf(), QString(), QString(), true);
}

QFuture<void> PoleDisplay::_show(const Conf& c, const QString& line1, const QString& line2, bool force)
{
    // The settings changed the port, baud or set without a disconnect: the same as one.
    if (_resetDone && c.key() != _wroteKey) {
        _resetDone = false;
        _lastOk = false;
    }
    if (!force && _lastOk && line1 == _line1 && line2 == _line2)
        return QtFuture::makeReadyFuture();
    _line1 = line1;
    _line2 = line2;
    _notify();
    const QByteArray frame = encodeWith(c.protocol, c.cols, line1, line2, !_resetDone);
    if (force)
        poleLog(QStringLiteral("send ") + poleHex(frame));
    return _send(c, frame);
}

QFuture<void> PoleDisplay::_send(const Conf& c, const QByteArray& frame)
{
    if (_stopped || !c.bound || c.port.isEmpty())
        return QtFuture::makeReadyFuture();
    _pending = frame;
    if (!_pumping) {
        _pumping = std::make_shared<QPromise<void>>();
        _pumping->start();
        const QFuture<void> loop = _pumping->future();
        _pump(c);
        return loop;
    }
    return _pumping->future();
}

QFuture<void> PoleDisplay::flushed()
{
    return _pumping ? _pumping->future() : QtFuture::makeReadyFuture();
}

DeviceWorker& PoleDisplay::_ensureWorker()
{
    if (!_worker)
        _worker = std::make_unique<DeviceWorker>(QStringLiteral("pole"));
    return *_worker;
}

void PoleDisplay::_pump(const Conf& now)
{
    while (_pending) {
        const QByteArray frame = std::move(*_pending);
        _pending.reset();
        if (_stopped || !now.bound || now.port.isEmpty())
            continue;
        const QString port = now.port;
        const int baud = now.baud;
        const QString key = now.key();
        // The outcome comes back as an event to the guard: lighter on the UI thread than a future
        // watcher. The worker is joined before the guard goes, so the guard outlives every post.
        QObject* guard = _guard.get();
        _ensureWorker().run([this, guard, port, baud, frame, key](std::stop_token token) {
            std::exception_ptr error;
            try {
                writeBlocking(port, baud, frame, token);
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                guard,
                [this, port, baud, key, error] {
                    _written(port, baud, key, error);
                    // The port and baud of this moment: a change in the settings applies to the
                    // next frame.
                    _pump(_conf());
                },
                Qt::QueuedConnection);
        });
        return;
    }
    _endLoop();
}

void PoleDisplay::_endLoop()
{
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
    if (firstOfRun && _settings && _settings->poleEnabled())
        HwWatch::instance().poleFailed(_settings.data(), error);
}

QFuture<bool> PoleDisplay::connect()
{
    const Conf c = _conf();
    const QString port = c.port;
    const int baud = c.baud;
    if (_stopped || !c.bound || port.isEmpty())
        return QtFuture::makeReadyFuture(false);
    QFuture<void> opened = _ensureWorker().run([port, baud] {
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
    // The port list reads a folder entry and a file per port: on the worker, so that a settings
    // section showing it does not pause the UI thread. After the stop no worker runs again.
    if (_stopped)
        return QtFuture::makeReadyFuture(list());
    return _ensureWorker().run(list);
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
    _endLoop();
    _settings = nullptr;
}

} // namespace tavlo
