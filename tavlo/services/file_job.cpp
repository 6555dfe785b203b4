#include "tavlo/services/file_job.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace tavlo {

QThreadPool& fileJobPool()
{
    // A picture's copy, a backup, the repair's rename: a few at a time at most, each waiting on
    // the disk; one never waits for another, so a small pool never holds one behind a long one.
    static QMutex made;
    static QPointer<QThreadPool> pool;
    QMutexLocker lock(&made);
    if (!pool) {
        // The application's child: its destructor waits for the jobs under way.
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        pool->setObjectName(QStringLiteral("fileJobs"));
    }
    return *pool;
}

} // namespace tavlo
