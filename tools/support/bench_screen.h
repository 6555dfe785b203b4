#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tavlo::tools {

// A window as the shell gives a page: an access scope over the database and the settings, and a
// navigator over a blank home, shown.
struct BenchScreen {
    BenchScreen(db::AppDatabase& database, Settings& settings, QSize size = QSize(1280, 720))
    {
        root.resize(size);
        new AppScope(&database, &settings, &root);
        nav = new Navigator(new QWidget, &root);
        nav->resize(root.size());
        root.show();
        QCoreApplication::processEvents();
    }

    QWidget root;
    Navigator* nav = nullptr;
};

// The longest the UI thread went without handling events while it runs: a tick of `tickMs` (2 ms
// unless told) notes each gap between its turns.
class UiGapMeter {
public:
    explicit UiGapMeter(int tickMs = 2)
    {
        _tick.setInterval(tickMs);
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            if (sinceMs() > _longest) {
                _longest = sinceMs();
                _longestEnd = double(_run.nsecsElapsed()) / 1e6;
            }
            if (sinceMs() > kFrameMs)
                ++_over;
            _since.restart();
        });
    }
    void start()
    {
        _longest = 0;
        _longestEnd = 0;
        _over = 0;
        _since.start();
        _run.start();
        _tick.start();
    }
    bool running() const { return _tick.isActive(); }
    // Stops, and answers the longest gap in milliseconds, the one still open included.
    double stop()
    {
        _tick.stop();
        return std::max(_longest, sinceMs());
    }
    // When the longest closed gap ended, in milliseconds since the start: where to look for it.
    double longestEndedAt() const { return _longestEnd; }
    // The gaps longer than a frame since the start, the one still open left out.
    int over() const { return _over; }
    // The floor of a pause measured for `ms`: the longest gap of the idle event loop for as long.
    double idleFor(double ms)
    {
        QElapsedTimer idle;
        start();
        idle.start();
        while (double(idle.nsecsElapsed()) / 1e6 < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return stop();
    }

private:
    static constexpr double kFrameMs = 16;

    double sinceMs() const { return double(_since.nsecsElapsed()) / 1e6; }

    QTimer _tick;
    QElapsedTimer _since;
    QElapsedTimer _run;
    double _longest = 0;
    double _longestEnd = 0;
    int _over = 0;
};

} // namespace tavlo::tools
