#pragma once

#include <QFuture>

namespace tavlo {

struct ControlContext;

// Stand-in of the device check page. The device services themselves are in tavlo/devices.
struct HardwareCheckPage {
    // The entry check, then the device check page; completes when it closes.
    static QFuture<void> openFrom(const ControlContext& ctx);
};

} // namespace tavlo
