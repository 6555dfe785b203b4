#pragma once

#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

namespace tavlo::shots {

// What the steps of one screenshot work with.
struct ShotContext {
    QString supportDir; // the temporary application-support folder of this run
    QString lang; // "ar" or "en"
    QMainWindow* window = nullptr;
};

// One screen to photograph: the files it needs before the program starts (settings, a broken
// database, ...), what to do once the program shows its first page, and the object name of the
// widget that must be on screen before the picture is taken.
struct Shot {
    QString name;
    std::function<void(const ShotContext&)> prepare;
    std::function<void(ShotContext&)> open;
    QString ready;
    // A touch screen: the layout check holds its tap targets to a finger's size.
    bool touch = false;
};

// Every screen the script photographs, in order. A new screen adds one entry.
const QList<Shot>& allShots();

} // namespace tavlo::shots
