#pragma once

#include "tavlo/core/app_error.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/touch_keyboard.h"

#include <QPromise>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Fakes of the device services, for the tests of the devices and of the screens. Put them in a
// device set (the scope's: `AppScope::devices()`) before the service is used.
namespace tavlo::test {

// Each fake's `stop` appends its name here, so that a test sees the order of the stops.
using DeviceCalls = std::shared_ptr<QStringList>;

// A scale reading with the fields a screen looks at; the rest keep their defaults.
inline ScaleRead scaleReading(bool ok, double weight, bool stable, const QString& code = QString())
{
    ScaleRead read;
    read.ok = ok;
    read.weight = weight;
    read.stable = stable;
    read.code = code;
    return read;
}

// Answers each reading through `onRead`, else at once with `answer`, else with the promise the
// test completes (`pending`).
class FakeScaleReader : public ScaleReader {
public:
    explicit FakeScaleReader(DeviceCalls calls = {})
        : _calls(std::move(calls))
    {
    }
    QFuture<ScaleRead> read(const ScaleDeviceConfig& config) override
    {
        asked.push_back(config);
        if (onRead)
            return onRead(config);
        if (answer)
            return QtFuture::makeReadyFuture(*answer);
        pending = std::make_shared<QPromise<ScaleRead>>();
        pending->start();
        return pending->future();
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("scaleReader"));
    }

    std::vector<ScaleDeviceConfig> asked;
    std::function<QFuture<ScaleRead>(const ScaleDeviceConfig&)> onRead;
    std::optional<ScaleRead> answer;
    std::shared_ptr<QPromise<ScaleRead>> pending;

private:
    DeviceCalls _calls;
};

class FakeScaleLive : public ScaleLive {
public:
    explicit FakeScaleLive(std::function<qint64()> nowMs = {}, DeviceCalls calls = {})
        : ScaleLive(std::move(nowMs))
        , _calls(std::move(calls))
    {
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("scale"));
        ScaleLive::stop();
    }

private:
    DeviceCalls _calls;
};

// Records every live line it is handed (also `onLive`) and the stop; the rest behaves as the
// service.
class FakeCustDisplay : public CustDisplay {
public:
    explicit FakeCustDisplay(DeviceCalls calls = {})
        : _calls(std::move(calls))
    {
    }
    void setLive(const std::optional<LiveWeigh>& live) override
    {
        lines.push_back(live);
        if (onLive)
            onLive(live);
        CustDisplay::setLive(live);
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("display"));
        CustDisplay::stop();
    }

    std::vector<std::optional<LiveWeigh>> lines;
    std::function<void(const std::optional<LiveWeigh>&)> onLive;

private:
    DeviceCalls _calls;
};

class FakePoleDisplay : public PoleDisplay {
public:
    explicit FakePoleDisplay(DeviceCalls calls = {})
        : _calls(std::move(calls))
    {
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("pole"));
        PoleDisplay::stop();
    }

private:
    DeviceCalls _calls;
};

class FakeTouchKeyboard : public TouchKeyboard {
public:
    explicit FakeTouchKeyboard(DeviceCalls calls = {})
        : _calls(std::move(calls))
    {
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("keyboard"));
        TouchKeyboard::stop();
    }

private:
    DeviceCalls _calls;
};

class FakeHwWatch : public HwWatch {
public:
    explicit FakeHwWatch(DeviceCalls calls = {})
        : _calls(std::move(calls))
    {
    }
    void stop() override
    {
        if (_calls)
            _calls->append(QStringLiteral("watch"));
        HwWatch::stop();
    }
    // What the pole display reported: each failure's error text, and the good writes.
    void poleFailed(Settings* settings, const QString& error) override
    {
        poleFailures.append(error);
        HwWatch::poleFailed(settings, error);
    }
    void recovered(HwDevice device) override
    {
        if (device == HwDevice::pole)
            ++poleRecoveries;
        HwWatch::recovered(device);
    }

    QStringList poleFailures;
    int poleRecoveries = 0;

private:
    DeviceCalls _calls;
};

// Counts the pulses instead of sending them; with `fails` each pulse fails as "no port". `onSend`,
// when set, answers instead.
class FakeCashDrawer : public CashDrawer {
public:
    explicit FakeCashDrawer(DeviceSet& set)
        : CashDrawer(set.worker())
    {
    }
    QFuture<void> send(const Settings& settings) override
    {
        ++kicks;
        if (onSend)
            return onSend(settings);
        if (!fails)
            return QtFuture::makeReadyFuture();
        QPromise<void> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(AppError(QStringLiteral("no port"))));
        promise.finish();
        return promise.future();
    }

    int kicks = 0;
    bool fails = false;
    std::function<QFuture<void>(const Settings&)> onSend;
};

} // namespace tavlo::test
