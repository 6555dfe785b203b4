#pragma once

#include "tavlo/devices/live_weigh.h"
#include "tavlo/devices/scale_live.h"

#include <QFuture>

#include <functional>
#include <optional>

namespace tavlo {

// What the weighing of an item talks to: the live scale, its monotonic clock, the one-shot reading
// and the customer display's live line, all the scope's device services (tests put their fakes
// in the scope's device set).
struct WeighDevices {
    ScaleLive* scale = nullptr;
    std::function<qint64()> nowMs;
    std::function<QFuture<ScaleRead>(const ScaleDeviceConfig&)> readOnce;
    std::function<void(const std::optional<LiveWeigh>&)> setLive;

    // The devices of the current scope.
    static WeighDevices current();
};

} // namespace tavlo
