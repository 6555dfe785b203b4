#pragma once

#include "serial_pty.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <mutex>
#include <thread>

namespace tavlo::test {

// A serial scale played on a pseudo-terminal by a thread of its own: it answers each request it
// sees with the next scripted reply (an empty reply, and every request after the script, get
// silence), or, without a request, broadcasts its replies round and round. It notes when it saw
// each request, so that tests check the reader's pauses from the scale's side.
class FakeScale {
public:
    using Clock = std::chrono::steady_clock;

    FakeScale(SerialPty& pty, QByteArray request, QList<QByteArray> replies);
    // Broadcasts `replies` one after another, one every `everyMs`.
    FakeScale(SerialPty& pty, QList<QByteArray> replies, int everyMs);
    ~FakeScale();
    FakeScale(const FakeScale&) = delete;
    FakeScale& operator=(const FakeScale&) = delete;

    // When each request was seen, in order.
    QList<Clock::time_point> requestTimes() const;
    // The milliseconds between each request and the one before.
    QList<qint64> gapsMs() const;
    int requests() const { return int(requestTimes().size()); }
    // Bytes received that were no request.
    QByteArray stray() const;

private:
    void answer(std::stop_token stop);
    void broadcast(std::stop_token stop, int everyMs);

    SerialPty& _pty;
    const QByteArray _request;
    const QList<QByteArray> _replies;
    mutable std::mutex _mutex;
    QList<Clock::time_point> _seen;
    QByteArray _stray;
    std::jthread _thread;
};

} // namespace tavlo::test
