#include "tavlo/core/background_pool.h"

#include <QThread>

#include <algorithm>

namespace tavlo {

namespace {

struct BackgroundThreads : QThreadPool {
    // Two at least, so that a long job never holds a short one back on a small machine.
    BackgroundThreads() { setMaxThreadCount(std::max(2, QThread::idealThreadCount())); }
};

} // namespace

QThreadPool& backgroundPool()
{
    static BackgroundThreads pool;
    return pool;
}

} // namespace tavlo
