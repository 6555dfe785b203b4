/*
 * Keeps the state and last reading of a live scale, fed by the on... calls, and tells whether
 * there is a weight fit for use now. Opening, ready, error and stop each set their own state, and
 * a reading brings opening or error to live. Listeners learn of all these through the one changed
 * signal and then read the state back. The clock can be handed in, so the age of a reading need
 * not depend on real time.
 */
#include "tavlo/ui/shell/stand_in/scale_live.h"

#include "tavlo/services/settings.h"

#include <chrono>

namespace tavlo {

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

QFuture<ScaleRead> ScaleDevice::read(const ScaleDeviceConfig& config)
{
    // No scale driver yet: a reading that found no scale.
    ScaleRead reading;
    reading.code = config.port.trimmed().isEmpty() ? QStringLiteral("no port") : QStringLiteral("no reply");
    return QtFuture::makeReadyFuture(reading);
}

ScaleLive::ScaleLive(std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent)
    , _nowMs(std::move(nowMs))
{
    if (!_nowMs) {
        // A steady clock, since a change of the system's time must not make a reading look older
        // or newer.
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
    // The settings given last hold for all users.
    _config = config;
    return QtFuture::makeReadyFuture();
}

void ScaleLive::release()
{
    if (_users > 0)
        --_users;
}

ScaleLive& ScaleLive::instance()
{
    static ScaleLive service;
    return service;
}

bool ScaleLive::running() const
{
    return _state == u"live" || _state == u"opening";
}

std::optional<double> ScaleLive::stableWeight() const
{
    // Written as a negated comparison so that a weight that is not a number is refused too.
    if (!_last || !_last->ok || !_last->stable || !(_last->weight > 0))
        return std::nullopt;
    // A reading exactly 1500 ms old still counts, one of 1501 ms does not.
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
    // Kept and stamped whether it is ok or not; stableWeight does the sorting.
    _last = reading;
    _lastAt = _nowMs();
    // A reading after an error is the recovery.
    if (_state == u"error" || _state == u"opening") {
        // A reading that arrives in the state "off" is stored but leaves that state as it is.
        _state = QStringLiteral("live");
        _errorKind.clear();
    }
    emit changed();
}

void ScaleLive::onError(const QString& kind)
{
    _state = QStringLiteral("error");
    _errorKind = kind;
    // Without this, stableWeight could go on giving the old weight until it had aged past freshMs.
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
