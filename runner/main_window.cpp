#include "runner/main_window.h"

#include "runner/app_module.h"
#include "runner/title_bar_theme.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace tavlo::runner {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QUV Tavlo"));
    // 1280 x 720 logical pixels: the toolkit scales them for the monitor's DPI. A 1024 x 768
    // screen would cut such a window on both sides, its title off the screen.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(10, 10));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect place = firstPlace(screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080));
    resize(place.size());
    // move() places the window's frame, so the title bar of a first start is on screen; a
    // geometry would place the client area there and the title bar above the screen's top.
    move(place.topLeft());
    applyTitleBarTheme(this);
}

QRect MainWindow::firstPlace(const QRect& available)
{
    const QSize wanted(1280, 720);
    const QSize frame(
        frameAllowance.left() + frameAllowance.right(), frameAllowance.top() + frameAllowance.bottom());
    const QSize size = wanted.boundedTo(available.size() - frame).expandedTo(QSize(1, 1));
    const QSize outer = size + frame;
    const auto along = [](int wantedAt, int start, int length, int outerLength) {
        return std::clamp(wantedAt, start, std::max(start, start + length - outerLength));
    };
    return QRect(QPoint(along(10, available.left(), available.width(), outer.width()),
                     along(10, available.top(), available.height(), outer.height())),
        size);
}

MainWindow::~MainWindow()
{
    _release();
}

void MainWindow::setCustomerDisplayHost(std::unique_ptr<CustomerDisplayHost> host)
{
    _displayHost = std::move(host);
}

void MainWindow::setTouchKeyboardHost(std::unique_ptr<TouchKeyboardHost> host)
{
    _keyboardHost = std::move(host);
}

void MainWindow::bringForward()
{
    if (_closing || !isVisible()) {
        runnerLog(QStringLiteral("raise asked, but the main window is not shown"));
        return;
    }
    const bool wasActive = isActiveWindow();
    // Minimised, it comes back as it was before (maximised stays maximised).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    runnerLog(QStringLiteral("raise asked by a later start (the window was %1)")
                  .arg(wasActive ? QStringLiteral("active") : QStringLiteral("in the background")));
    if (isActiveWindow()) {
        _activationSettled(true);
        return;
    }
    if (!_activationWait) {
        _activationWait = new QTimer(this);
        _activationWait->setSingleShot(true);
        connect(_activationWait, &QTimer::timeout, this, [this] { _activationSettled(isActiveWindow()); });
    }
    _activationWait->start(activationWaitMs);
}

void MainWindow::_activationSettled(bool active)
{
    if (_activationWait)
        _activationWait->stop();
    // A desktop may keep a window in the background on purpose; that is no failure of ours.
    runnerLog(active
            ? QStringLiteral("raise done: the main window is shown and active")
            : QStringLiteral("raise refused by the desktop: the main window is shown but not active"));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && _activationWait
        && _activationWait->isActive())
        _activationSettled(true);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (isThemeChange(eventType, message))
        applyTitleBarTheme(this);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || _closing)
        return;
    _closing = true;
    // The close may come from inside the content (its own close step ends in close()): the
    // content is deleted once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _release();
            emit closed();
        },
        Qt::QueuedConnection);
}

void MainWindow::_release()
{
    if (_released)
        return;
    _released = true;
    if (_activationWait)
        _activationWait->stop();
    std::unique_ptr<TouchKeyboardHost> keyboard = std::move(_keyboardHost);
    keyboard.reset();
    std::unique_ptr<CustomerDisplayHost> display = std::move(_displayHost);
    display.reset();
    delete takeCentralWidget();
}

} // namespace tavlo::runner
