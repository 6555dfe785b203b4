#include "runner/main_window.h"

namespace tavlo::runner {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QUV Tavlo"));
    resize(1280, 720);
    // move() places the window's frame, so the title bar of a first start is on screen; a
    // geometry would place the client area there and the title bar above the screen's top.
    move(10, 10);
}

} // namespace tavlo::runner
