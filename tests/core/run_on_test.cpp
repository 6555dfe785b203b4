#include "tavlo/core/run_on.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace tavlo {
namespace {

// An error of the program's own kind, which QtConcurrent's run would wrap in QUnhandledException.
struct RefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A job runs on the pool it was given, off the calling thread; its answer, a move-only one too,
// and its error, of its own type, reach the future.
TEST(RunOn, RunsOnTheGivenPoolAndHandsOnItsAnswerOrItsErrorAsThrown)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QThread* caller = QThread::currentThread();
    QFuture<int> busy = runOn(
        pool, [&pool, caller] { return QThread::currentThread() != caller ? pool.activeThreadCount() : -1; });
    EXPECT_EQ(busy.result(), 1) << "run by a thread of the pool it was given";

    QFuture<std::unique_ptr<std::string>> moved
        = runOn(pool, [] { return std::make_unique<std::string>("rows"); });
    moved.waitForFinished();
    EXPECT_EQ(*moved.takeResult(), "rows");

    std::atomic<bool> ran = false;
    QFuture<void> done = runOn(pool, [&ran] { ran = true; });
    done.waitForFinished();
    EXPECT_TRUE(ran);

    QFuture<int> refused = runOn(pool, []() -> int { throw RefusedError("refused: copy"); });
    EXPECT_THROW(refused.waitForFinished(), RefusedError);
    QFuture<void> refusedToo = runOn(pool, [] { throw RefusedError("refused: rename"); });
    EXPECT_THROW(refusedToo.waitForFinished(), RefusedError);
}

// A job queued behind another still runs once its future was cancelled: a copy is never left
// undone halfway because nobody waited for it any more.
TEST(RunOn, AQueuedJobRunsEvenWhenItsFutureWasCancelled)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore started, release;
    QFuture<void> first = runOn(pool, [&] {
        started.release();
        release.acquire();
    });
    started.acquire();
    std::atomic<bool> ran = false;
    QFuture<void> second = runOn(pool, [&ran] { ran = true; });
    second.cancel();
    release.release();
    first.waitForFinished();
    pool.waitForDone();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace tavlo
