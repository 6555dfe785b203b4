/*
 * Plays the scale's side of a serial line on a thread that starts in the constructor and is joined
 * in the destructor. The thread either searches the incoming bytes for requests and answers them
 * from the script, or sends the script round and round. What it notes is shared with the test's
 * thread, so both sides take the mutex for it.
 */
#include "fake_scale.h"

#include <utility>

namespace tavlo::test {

FakeScale::FakeScale(SerialPty& pty, QByteArray request, QList<QByteArray> replies)
    : _pty(pty)
    , _request(std::move(request))
    , _replies(std::move(replies))
    , _thread([this](std::stop_token stop) { answer(stop); })
{
}

FakeScale::FakeScale(SerialPty& pty, QList<QByteArray> replies, int everyMs)
    : _pty(pty)
    , _replies(std::move(replies))
    , _thread([this, everyMs](std::stop_token stop) { broadcast(stop, everyMs); })
{
}

FakeScale::~FakeScale()
{
    _thread.request_stop();
    _thread.join();
}

QList<FakeScale::Clock::time_point> FakeScale::requestTimes() const
{
    std::lock_guard lock(_mutex);
    return _seen;
}

QList<qint64> FakeScale::gapsMs() const
{
    const QList<Clock::time_point> seen = requestTimes();
    QList<qint64> gaps;
    for (qsizetype i = 1; i < seen.size(); ++i)
        gaps.append(std::chrono::duration_cast<std::chrono::milliseconds>(seen[i] - seen[i - 1]).count());
    return gaps;
}

QByteArray FakeScale::stray() const
{
    std::lock_guard lock(_mutex);
    return _stray;
}

void FakeScale::answer(std::stop_token stop)
{
    QByteArray pending;
    qsizetype next = 0;
    while (!stop.stop_requested()) {
        if (!_pty.waitReadable(5))
            continue;
        pending += _pty.drain();
        const auto seenAt = Clock::now();
        // One read may hold several requests or part of one. With the request "W\r", the bytes
        // "xW\rW" give one request and the stray "x", and the last "W" waits for the next read.
        for (qsizetype at = pending.indexOf(_request); at >= 0; at = pending.indexOf(_request)) {
            {
                std::lock_guard lock(_mutex);
                _seen.append(seenAt);
                _stray += pending.left(at);
            }
            pending.remove(0, at + _request.size());
            if (next < _replies.size())
                _pty.send(_replies[next++]);
        }
    }
    // A request still incomplete at the stop counts as stray.
    std::lock_guard lock(_mutex);
    _stray += pending;
}

void FakeScale::broadcast(std::stop_token stop, int everyMs)
{
    qsizetype next = 0;
    while (!stop.stop_requested() && !_replies.isEmpty()) {
        // Nobody may be reading between the reader's opens: a full queue drops the line.
        _pty.sendNow(_replies[next]);
        next = (next + 1) % _replies.size();
        // This wait is also the pause between two lines; incoming bytes cut it short.
        if (_pty.waitReadable(everyMs)) {
            std::lock_guard lock(_mutex);
            _stray += _pty.drain();
        }
    }
}

} // namespace tavlo::test
