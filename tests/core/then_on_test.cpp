/*
 * Checks how thenOn passes the outcome of one future on to a callable tied to a context object: a
 * result, a failure, a cancellation, a context deleted early, and a callable that returns a future
 * itself. Each case holds the parent promise, attaches the callable first and only then finishes
 * the promise, so the test decides when the answer comes. It then runs the event loop of its own
 * thread, where calls for the context are delivered, before it looks at the outcome.
 */
#include "tavlo/core/when_finished.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavlo {
namespace {

// Delivers queued calls until `future` has finished, or five seconds have passed.
template <typename T> void deliverUntilFinished(const QFuture<T>& future)
{
    QDeadlineTimer deadline(5000);
    // With nothing pending processEvents returns at once, so this polls; the 20 ms cap lets the
    // deadline be checked even while events keep coming.
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(ThenOnTest, ResultsFailuresAndCancellationsPassAsThenPassesThem)
{
    QObject context;
    {
        QPromise<int> parent;
        parent.start();
        QThread* calledOn = nullptr;
        QFuture<QString> out = thenOn(parent.future(), &context, [&calledOn](int n) {
            calledOn = QThread::currentThread();
            return QString::number(n * 2);
        });
        // From another thread, as the database worker finishes its answers.
        QThread* finisher = QThread::create([&parent] {
            parent.addResult(21);
            parent.finish();
        });
        finisher->start();
        deliverUntilFinished(out);
        // The future can finish while the thread is still returning from finish(), and a running
        // QThread must not be deleted.
        finisher->wait();
        delete finisher;
        // Fatal on purpose: result() on an unfinished future would block the test.
        ASSERT_TRUE(out.isFinished());
        EXPECT_EQ(out.result(), QStringLiteral("42"));
        // The parent finished on the other thread, yet the call ran where the context lives.
        EXPECT_EQ(calledOn, context.thread());
    }
    {
        QPromise<int> parent;
        parent.start();
        bool called = false;
        QFuture<int> out = thenOn(parent.future(), &context, [&called](int n) {
            called = true;
            return n;
        });
        parent.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        parent.finish();
        deliverUntilFinished(out);
        EXPECT_FALSE(called);
        EXPECT_THROW(out.waitForFinished(), std::runtime_error);
    }
    {
        QPromise<void> parent;
        parent.start();
        bool sawFailure = false;
        // A callable that takes the future instead of its value is called on failure too; as it
        // catches the exception, `out` finishes without one.
        QFuture<void> out = thenOn(parent.future(), &context, [&sawFailure](QFuture<void> f) {
            try {
                f.waitForFinished();
            } catch (const std::runtime_error&) {
                sawFailure = true;
            }
        });
        parent.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        parent.finish();
        deliverUntilFinished(out);
        EXPECT_TRUE(sawFailure);
        EXPECT_NO_THROW(out.waitForFinished());
    }
    {
        QPromise<int> parent;
        parent.start();
        bool called = false;
        QFuture<int> out = thenOn(parent.future(), &context, [&called](int n) {
            called = true;
            return n;
        });
        parent.future().cancel();
        // Cancelling alone does not finish the future; the promise still has to.
        parent.finish();
        deliverUntilFinished(out);
        EXPECT_FALSE(called);
        EXPECT_TRUE(out.isCanceled());
    }
}

// Qt's then(context, ...) asserts here (and drops the call unseen in a release build).
TEST(ThenOnTest, AContextGoneBeforeTheAnswerCancelsInsteadOfCalling)
{
    QPromise<int> parent;
    parent.start();
    auto* context = new QObject;
    bool called = false;
    QFuture<int> out = thenOn(parent.future(), context, [&called](int n) {
        called = true;
        return n;
    });
    delete context;
    parent.addResult(1);
    parent.finish();
    deliverUntilFinished(out);
    EXPECT_TRUE(out.isFinished());
    EXPECT_TRUE(out.isCanceled());
    EXPECT_FALSE(called);
}

TEST(ThenOnTest, ANestedAnswerUnwrapsAsThenDoes)
{
    QObject context;
    QPromise<int> parent;
    parent.start();
    QPromise<int> inner;
    inner.start();
    // The outer 1 only triggers the call; unwrap() hands on the inner future's 7.
    QFuture<int> out = thenOn(parent.future(), &context, [&inner](int) { return inner.future(); }).unwrap();
    parent.addResult(1);
    parent.finish();
    inner.addResult(7);
    inner.finish();
    deliverUntilFinished(out);
    ASSERT_TRUE(out.isFinished());
    EXPECT_EQ(out.result(), 7);
}

} // namespace
} // namespace tavlo
