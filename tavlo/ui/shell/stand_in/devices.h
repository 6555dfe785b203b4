#pragma once

#include <QFuture>
#include <QWidget>

namespace tavlo {

struct ControlContext;

// Stand-ins of the device screens: the customer display engine's screen and the device check
// page. The device services themselves are in tavlo/devices.

// The whole screen of the customer display engine.
class CustomerDisplayApp : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayApp(QWidget* parent = nullptr);
};

struct HardwareCheckPage {
    // The entry check, then the device check page; completes when it closes.
    static QFuture<void> openFrom(const ControlContext& ctx);
};

} // namespace tavlo
