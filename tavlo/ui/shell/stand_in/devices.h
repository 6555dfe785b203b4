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
    // One message text of the application, as it was posted.
    void take(const QString& json);
    const QString& lastMessage() const { return _lastMessage; }

signals:
    void taken(const QString& json);

private:
    QString _lastMessage;
};

struct HardwareCheckPage {
    // The entry check, then the device check page; completes when it closes.
    static QFuture<void> openFrom(const ControlContext& ctx);
};

} // namespace tavlo
