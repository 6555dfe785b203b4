#include "tavlo/devices/scale_live.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"

#include <chrono>

namespace tavlo {

ScaleLive::ScaleLive(std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent)
    , _nowMs(std::move(nowMs))
{
    if (!_nowMs) {
        _nowMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    }
}

QFuture<void> ScaleLive::acquire(const ScaleDeviceConfig& config)
{
    ++_users;
    _config = config;
    return QtFuture::makeReadyFuture();
}

void ScaleLive::release()
{
    if (_users > 0)
        --_users;
}

void ScaleLive::restart(const ScaleDeviceConfig& config)
{
    _config = config;
    ++_restarts;
}

ScaleLive::~ScaleLive() = default;

ScaleLive& ScaleLive::instance()
{
    return DeviceSet::current().scaleLive();
}

void ScaleLive::stop()
{
    _users = 0;
    if (_worker) {
        _worker->stop();
        _worker.reset();
    }
    if (_state != u"off")
        onStopped();
}

bool ScaleLive::running() const
{
    return _state == u"live" || _state == u"opening";
}

std::optional<double> ScaleLive::stableWeight() const
{
    if (!_last || !_last->ok || !_last->stable || !(_last->weight > 0))
        return std::nullopt;
    if (_nowMs() - _lastAt > freshMs)
        return std::nullopt;
    return _last->weight;
}

void ScaleLive::onOpening()
{
    _state = QStringLiteral("opening");
    _errorKind.clear();
    emit changed();
}

void ScaleLive::onReady()
{
    _state = QStringLiteral("live");
    _errorKind.clear();
    emit changed();
}

void ScaleLive::onReading(const ScaleRead& reading)
{
    _last = reading;
    _lastAt = _nowMs();
    // A reading after an error is the recovery.
    if (_state == u"error" || _state == u"opening") {
        _state = QStringLiteral("live");
        _errorKind.clear();
    }
    emit changed();
}

void ScaleLive::onError(const QString& kind)
{
    _state = QStringLiteral("error");
    _errorKind = kind;
    _last.reset();
    emit changed();
}

void ScaleLive::onStopped()
{
    _state = QStringLiteral("off");
    _errorKind.clear();
    _last.reset();
    emit changed();
}

} // namespace tavlo
