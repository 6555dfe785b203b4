#include "runner/main_window.h"

namespace tavlo::runner {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QUV Tavlo"));
    setGeometry(10, 10, 1280, 720);
}

} // namespace tavlo::runner
