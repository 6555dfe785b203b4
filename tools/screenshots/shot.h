#pragma once

#include <QImage>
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
// widget that must be on screen before the picture is taken. A page the program draws for paper
// (a printed receipt) brings its own picture instead of a capture of the window.
struct Shot {
    QString name;
    std::function<void(const ShotContext&)> prepare;
    std::function<void(ShotContext&)> open;
    QString ready;
    // A touch screen: the layout check holds its tap targets to a finger's size.
    bool touch = false;
    // When set, the picture: called once the ready widget shows; a null picture fails the shot.
    // The layout check does not walk such a page, it has no widgets.
    std::function<QImage(const ShotContext&)> render = nullptr;
};

// Every screen the script photographs, in order. A new screen adds one entry.
const QList<Shot>& allShots();

} // namespace tavlo::shots
