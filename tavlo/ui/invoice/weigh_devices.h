#pragma once

#include "tavlo/ui/shell/stand_in/live_weigh.h"
#include "tavlo/ui/shell/stand_in/scale_live.h"

#include <QFuture>

#include <functional>
#include <optional>

namespace tavlo {

// What the weighing of an item talks to: the live scale, a monotonic clock, the one-shot reading
// and the customer display's live line. The program's own are the process-wide services; tests put
// in a live scale and a clock of their own.
struct WeighDevices {
    ScaleLive* scale = nullptr;
    std::function<qint64()> nowMs;
    std::function<QFuture<ScaleRead>(const ScaleDeviceConfig&)> readOnce;
    std::function<void(const std::optional<LiveWeigh>&)> setLive;

    // The devices in use: the program's own unless a test put in others.
    static const WeighDevices& current();
    // Null puts the program's own back.
    static void setCurrent(const WeighDevices* devices);
};

} // namespace tavlo
