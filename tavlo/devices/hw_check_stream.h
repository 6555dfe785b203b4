#pragma once

#include "tavlo/devices/hw_check_types.h"

#include <QList>
#include <QObject>

namespace tavlo {

// The results of several checks run at once, in the order they finish: one `result` per device,
// then `finished`. Both come on later turns of the UI thread's event loop, never inside the call
// that started the checks, so the caller connects after it. The checks keep the stream alive
// until they are all done; a caller that lets go of it only stops listening.
class HwCheckStream : public QObject {
    Q_OBJECT
public:
    explicit HwCheckStream(int expected);

    // What came so far, in order.
    const QList<HwResult>& results() const { return _results; }
    bool isFinished() const { return _finished; }
    int expected() const { return _expected; }

    // The checks' side: one result each; the stream closes after the expected number.
    void add(const HwResult& result);
    // Closes a stream that expects nothing.
    void close();

signals:
    void result(const tavlo::HwResult& result);
    void finished();

private:
    QList<HwResult> _results;
    int _expected;
    bool _finished = false;
};

} // namespace tavlo
