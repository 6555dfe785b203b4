#pragma once

#include <QMainWindow>

namespace tavlo::runner {

// The program's main window: "QUV Tavlo", 1280 x 720 at (10, 10). The single-instance guard,
// the customer display host and the touch keyboard host attach to it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace tavlo::runner
