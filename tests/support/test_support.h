#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFuture>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <initializer_list>

namespace tavlo::test {

// How long a test waits for an answer or a signal before it gives up: far beyond what a loaded
// machine takes, since a wait ends as soon as what it waits for holds. No test waits for a
// guessed time: a wait that runs out is a failure.
inline constexpr int answerWaitMs = 120000;

// Runs the UI thread's event loop until `done` holds or the time runs out; returns `done()`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = answerWaitMs);

// Runs the event loop for a while, so that queued notices reach their receivers.
void spinFor(int ms);

// Waits for a future while the event loop runs, then returns its result (rethrowing its error).
template <typename T> T await(QFuture<T> future, int timeoutMs = answerWaitMs)
{
    spinUntil([&] { return future.isFinished(); }, timeoutMs);
    // Notices a job sends are queued before its future finishes: deliver them before returning.
    QCoreApplication::processEvents();
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

// The directory of the small data files the tests use.
QString fixturePath(const QString& name);

// Bytes written as numbers, for byte-level cases.
QByteArray bytesOf(std::initializer_list<int> values);

} // namespace tavlo::test
