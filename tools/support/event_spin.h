#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace tavlo::tools {

// Runs the event loop, asleep between events, until `done` or `limitMs` passed; whether `done`
// holds. A 1 ms wake-up checks `done` when no event comes. Sleeping, the wait costs the UI
// thread no processor time, so its thread time stays that of the work alone.
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QTimer wake;
    wake.setInterval(1);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start();
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace tavlo::tools
