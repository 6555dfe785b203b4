#pragma once

#include "runner/customer_display_host.h"
#include "runner/touch_keyboard_host.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <memory>

class QTimer;

namespace tavlo::runner {

// The program's main window: "QUV Tavlo", 1280 x 720 at (10, 10) (less, within the screen, on a screen
// too small for that), with the application's icon. The
// application module puts its content in it. It owns the customer display host and the touch keyboard host,
// and, once it has closed, releases the keyboard host, then the display host (whose closing notice still
// reaches the content), then the content, and then says `closed`, on which the runner ends its loop.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setCustomerDisplayHost(std::unique_ptr<CustomerDisplayHost> host);
    void setTouchKeyboardHost(std::unique_ptr<TouchKeyboardHost> host);
    CustomerDisplayHost* customerDisplayHost() const { return _displayHost.get(); }
    TouchKeyboardHost* touchKeyboardHost() const { return _keyboardHost.get(); }

    // A later start of the program asked for this window: restored when minimised, shown, brought
    // to the front and activated. Whether the desktop let it come forward is logged.
    void bringForward();

    // Where a first start puts the window on a screen whose free area (without the task bar) is
    // `available`: 1280 x 720 at (10, 10) when that fits with the window's frame, else as much of
    // it as fits, moved only as far as needed to keep the frame and title bar on the screen.
    static QRect firstPlace(const QRect& available);
    // What the desktop's frame adds around the window, kept free on a small screen.
    static constexpr QMargins frameAllowance { 8, 32, 8, 8 };

    // How long the desktop has to activate the window before its refusal is logged.
    static constexpr int activationWaitMs = 3000;

signals:
    // The hosts and the content are released.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The fixed order of the teardown; each is cleared before it is released. Runs once.
    void _release();
    void _activationSettled(bool active);

    std::unique_ptr<TouchKeyboardHost> _keyboardHost;
    std::unique_ptr<CustomerDisplayHost> _displayHost;
    QTimer* _activationWait = nullptr;
    bool _closing = false;
    bool _released = false;
};

} // namespace tavlo::runner
