/*
 * Checks the helpers that join flows and futures: waiting for a whole flow, mapping an answer,
 * reading through a cache and treating a cancelled future as done. Each test feeds them futures
 * that succeed, fail, end empty or outlive their guard. `ffEndOf` then spins the event loop until
 * the result finishes and reduces it to an `FfEnd`, so the different ends can be compared field by
 * field.
 */
#include "support/test_support.h"

#include "tavlo/core/app_error.h"
#include "tavlo/documents/flow_futures.h"

#include <QObject>
#include <QPromise>

#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::test {

namespace {

QFuture<int> ffRefused()
{
    return QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(AppError(QStringLiteral("refused"))));
}

QFuture<int> ffUnanswered()
{
    QPromise<int> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// How a future ended, once it has.
struct FfEnd {
    bool failed = false;
    bool cancelled = false;
    std::optional<int> answer;
};

// `waitForFinished` comes first because it rethrows a stored exception. Qt also marks a future
// holding an exception as cancelled, so reading `isCanceled` before it would report a failure as
// both.
template <typename T> FfEnd ffEndOf(QFuture<T> future)
{
    EXPECT_TRUE(spinUntil([&] { return future.isFinished(); }));
    FfEnd end;
    try {
        future.waitForFinished();
        end.cancelled = future.isCanceled();
        // A void future has no result to read, so this part must not be compiled for it.
        if constexpr (!std::is_void_v<T>) {
            // Asking an empty future for its result is not allowed, hence the count first.
            if (future.resultCount() > 0)
                end.answer = future.result();
        }
    } catch (...) {
        end.failed = true;
    }
    return end;
}

// A caller waits on a settled flow and goes on after it: the failure has gone to the flow's own
// end, once, and never reaches the caller a second time.
TEST(FlowFuturesTest, ASettledFlowFinishesAtEachEndButTheGuardGoing)
{
    struct Case {
        const char* name;
        // A function, so the future is made when the flow reaches the step and not while the table
        // is built.
        std::function<QFuture<int>()> step;
        // How often the flow's failure callback runs. An empty step counts as 0 here, unlike in
        // `docStep`, whose failure callback is called with a null error.
        int failures;
    };
    const std::vector<Case> cases = {
        { "done", [] { return QtFuture::makeReadyFuture(3); }, 0 },
        { "failed", [] { return ffRefused(); }, 1 },
        { "ended without an answer", [] { return ffUnanswered(); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject guard;
        int failures = 0;
        Flow flow(&guard, [&](std::exception_ptr) { ++failures; });
        flow.then(c.step).then([](int) {});
        const FfEnd end = ffEndOf(startSettled(flow));
        EXPECT_FALSE(end.failed);
        EXPECT_FALSE(end.cancelled);
        EXPECT_EQ(failures, c.failures);
    }

    auto guard = std::make_unique<QObject>();
    QPromise<int> never;
    // Started but not finished, so the step stays pending and only the loss of the guard can end
    // the flow.
    never.start();
    bool reached = false;
    Flow flow(guard.get(), [&](std::exception_ptr) { reached = true; });
    flow.then([f = never.future()] { return f; }).then([&](int) { reached = true; });
    QFuture<void> settled = startSettled(flow);
    guard.reset();
    const FfEnd end = ffEndOf(settled);
    // With the guard gone the waiting caller is released by cancellation, and neither the next
    // step nor the failure callback has run.
    EXPECT_TRUE(end.cancelled);
    EXPECT_FALSE(reached);
}

TEST(FlowFuturesTest, AMappedAnswerKeepsEachEndOfTheFutureItMaps)
{
    struct Case {
        const char* name;
        QFuture<int> future;
        FfEnd end;
    };
    // The ends are given as failed, cancelled, answer. Only the first case calls the mapping
    // function, turning 4 into 8; the empty one stays empty instead of mapping a default value.
    const std::vector<Case> cases = {
        { "answered", QtFuture::makeReadyFuture(4), { false, false, 8 } },
        { "failed", ffRefused(), { true, false, std::nullopt } },
        { "without an answer", ffUnanswered(), { false, false, std::nullopt } },
    };
    QObject guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FfEnd end = ffEndOf(mapAnswer(c.future, &guard, [](const int& v) { return v * 2; }));
        EXPECT_EQ(end.failed, c.end.failed);
        EXPECT_EQ(end.cancelled, c.end.cancelled);
        EXPECT_EQ(end.answer, c.end.answer);
    }
}

TEST(FlowFuturesTest, ACachedReadReadsOnceAndKeepsNoFailure)
{
    QObject guard;
    std::map<qint64, int> cache;
    int reads = 0;
    auto read = [&] {
        ++reads;
        return QtFuture::makeReadyFuture(7);
    };
    EXPECT_EQ(ffEndOf(cachedRead(cache, 1, &guard, read)).answer, 7);
    EXPECT_EQ(ffEndOf(cachedRead(cache, 1, &guard, read)).answer, 7);
    // Two uses of key 1 gave 7 both times, yet the read ran once: the second answer came from the
    // map.
    EXPECT_EQ(reads, 1);

    EXPECT_TRUE(ffEndOf(cachedRead(cache, 2, &guard, [] { return ffRefused(); })).failed);
    EXPECT_EQ(cache.count(2), 0u) << "the next use reads again";

    // Once the guard is gone the answer is neither kept nor handed on.
    auto gone = std::make_unique<QObject>();
    QPromise<int> late;
    late.start();
    QFuture<int> answer = cachedRead(cache, 3, gone.get(), [&] { return late.future(); });
    // The guard goes while the read is pending. The late 9 is then dropped: the caller sees a
    // cancelled future and key 3 stays out of the map.
    gone.reset();
    late.addResult(9);
    late.finish();
    EXPECT_TRUE(ffEndOf(answer).cancelled);
    EXPECT_EQ(cache.count(3), 0u);
}

TEST(FlowFuturesTest, ACancelledFutureCountsAsDoneAndAFailurePassesOn)
{
    QObject guard;
    QFuture<void> cancelled = QtFuture::makeReadyFuture();
    {
        // A promise destroyed before `finish` cancels its future, which is how this block makes a
        // cancelled one.
        QPromise<void> dropped;
        dropped.start();
        cancelled = dropped.future();
    }
    ASSERT_TRUE(cancelled.isCanceled());
    EXPECT_FALSE(ffEndOf(doneEvenIfCancelled(cancelled, &guard)).cancelled);
    // Qt counts a failed future as cancelled too, so the helper has to tell the two apart or it
    // would swallow this exception.
    EXPECT_TRUE(ffEndOf(
        doneEvenIfCancelled(
            QtFuture::makeExceptionalFuture(std::make_exception_ptr(AppError(QStringLiteral("x")))), &guard))
                    .failed);
}

} // namespace

} // namespace tavlo::test
