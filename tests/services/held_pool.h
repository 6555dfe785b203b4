#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace tavlo::test {

// Every thread of `pool` taken by a job that waits to be let go (a minute at most, noted when it
// had to give up), as long background work holds them.
class HeldPool {
public:
    explicit HeldPool(QThreadPool& pool)
        : _pool(pool)
        , _count(pool.maxThreadCount())
    {
        for (int i = 0; i < _count; ++i) {
            _pool.start([this] {
                _started.release();
                if (!_letGo.tryAcquire(1, 60000))
                    _gaveUp.fetch_add(1);
            });
        }
        _started.acquire(_count);
    }
    ~HeldPool() { letGo(); }
    // How many jobs waited the whole minute: a nonzero count means something waited on them.
    int letGo()
    {
        if (!_done) {
            _done = true;
            _letGo.release(_count);
            _pool.waitForDone();
        }
        return _gaveUp.load();
    }

private:
    QThreadPool& _pool;
    const int _count;
    QSemaphore _started;
    QSemaphore _letGo;
    std::atomic<int> _gaveUp { 0 };
    bool _done = false;
};

} // namespace tavlo::test
