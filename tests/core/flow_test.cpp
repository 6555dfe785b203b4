/*
 * Tests chains of steps in which a step may give a value, a future or nothing, and the next step
 * runs once that answer has come. Answers are given by short-lived threads or by promises the test
 * holds, and deliverFlowUntilFinished runs the event loop so that they reach the chain. FlowTrace
 * collects what the steps, the failure handler and `finally` saw, to be compared with the state of
 * the future that starting returned. Steps have to be added before the start. The static asserts
 * check at compile time which steps and questions fit an answer.
 */
#include "tavlo/core/flow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavlo {
namespace {

// Delivers queued calls until `future` has finished, or the tests' answer limit has passed.
template <typename T> void deliverFlowUntilFinished(const QFuture<T>& future)
{
    // Thirty seconds bound a chain that hangs. Running out is not reported here, so a test that
    // must know checks isFinished afterwards.
    QDeadlineTimer deadline(30000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// An answer that another thread gives later, as the database worker does.
template <typename T> QFuture<T> answerLater(T value)
{
    // The thread's function shares the promise, since the thread may still need it after this
    // function has returned. A promise destroyed unfinished would cancel its future.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> out = promise->future();
    QThread* giver = QThread::create([promise, value] {
        promise->addResult(value);
        promise->finish();
    });
    // The thread object belongs to the calling thread, so its deletion waits for that thread's
    // event loop.
    QObject::connect(giver, &QThread::finished, giver, &QObject::deleteLater);
    giver->start();
    return out;
}

// Gives the error from another thread. Only the pointer `what` is captured, so the text has to
// outlive the thread, as a string literal does.
QFuture<void> failLater(const char* what)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> out = promise->future();
    QThread* giver = QThread::create([promise, what] {
        // The exception alone does not make the future finished, so finish has to follow it.
        promise->setException(std::make_exception_ptr(std::runtime_error(what)));
        promise->finish();
    });
    QObject::connect(giver, &QThread::finished, giver, &QObject::deleteLater);
    giver->start();
    return out;
}

// What a flow did, in the order it happened. Steps capture it by reference and the failure handler
// holds `this`, so it has to outlive the flow it watches.
struct FlowTrace {
    std::vector<std::string> steps;
    std::vector<std::string> failures;
    int finallies = 0;
    Flow::Failure failure()
    {
        // Rethrowing is the way to read the text of an exception_ptr. Only errors derived from
        // std::exception are recorded; another type would leave the handler as an exception.
        return [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failures.push_back(e.what());
            }
        };
    }
};

TEST(FlowTest, StepsRunInOrderAndEachTakesTheAnswerBefore)
{
    QObject guard;
    FlowTrace t;
    // 20 is read, doubled to 40 and written. The steps take plain arguments whether the answer
    // before was a future or a value, and `done` stands for the whole chain, not for one step.
    QFuture<void> done = Flow(&guard, t.failure())
                             .then([&] {
                                 t.steps.push_back("read");
                                 return answerLater(20);
                             })
                             .then([&](int n) {
                                 t.steps.push_back("double " + std::to_string(n));
                                 return n * 2; // a plain value passes on as it is
                             })
                             .then([&](int n) {
                                 t.steps.push_back("write " + std::to_string(n));
                                 return answerLater(QStringLiteral("written"));
                             })
                             .then([&](const QString& s) { t.steps.push_back(s.toStdString()); })
                             .finally([&] { ++t.finallies; })
                             .start();
    deliverFlowUntilFinished(done);
    ASSERT_TRUE(done.isFinished());
    // A chain that ran to its end is finished but not cancelled. A quiet end sets both, which is
    // how these tests tell the two apart.
    EXPECT_FALSE(done.isCanceled());
    EXPECT_EQ(t.steps, (std::vector<std::string> { "read", "double 20", "write 40", "written" }));
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(t.finallies, 1);
}

// Whether `step` may follow `chain` (an rvalue, as a chain's temporary is, or an lvalue for
// `Chain&`): asked of `then` and `ask` themselves, so a step that takes another type than the
// answer before is a compile error, not a failure at run time.
template <typename Chain, typename Step>
concept Follows = requires(Step step)
{
    std::declval<Chain>().then(step);
};
// The same for `ask`: the question must be able to read the answer the chain holds at that point.
template <typename Chain, typename Question>
concept Asks = requires(Question question)
{
    std::declval<Chain>().ask(question);
};

using TakesInt = decltype([](int) {});
using TakesText = decltype([](const QString&) {});
using TakesNothing = decltype([] {});
using AsksOfText = decltype([](const QString&) { return QFuture<bool>(); });

// A step may leave the answer before it unread, so one without a parameter fits behind an int as
// well.
static_assert(Follows<FlowOf<int>, TakesInt> && Follows<FlowOf<int>, TakesNothing>);
static_assert(!Follows<FlowOf<int>, TakesText>, "a step taking another type than the answer before");
static_assert(!Follows<Flow, TakesInt>, "a step taking an answer where the step before gives none");
static_assert(!Follows<FlowOf<void>, TakesText>);
static_assert(!Asks<FlowOf<int>, AsksOfText>, "a question reading another type than the answer before");
static_assert(Asks<FlowOf<QString>, AsksOfText>);
// A typed tail has one next step, which consumes it: a second step on the same answer, through a
// tail kept in a variable or a copy of it, is a compile error. A flow without an answer so far
// takes steps in parts; a question leaves a kept tail in place.
static_assert(!Follows<FlowOf<int>&, TakesInt> && !Follows<FlowOf<int>&, TakesNothing>,
    "a step on a typed tail kept in a variable, without consuming it");
static_assert(!std::is_copy_constructible_v<FlowOf<int>> && std::is_move_constructible_v<FlowOf<int>>);
static_assert(Follows<Flow&, TakesNothing> && std::is_copy_constructible_v<Flow>);
static_assert(Asks<FlowOf<QString>&, AsksOfText>);

// Each kind of result gives the next step its answer's type.
static_assert(
    std::is_same_v<decltype(std::declval<Flow&>().then([] { return QFuture<int>(); })), FlowOf<int>>);
// A void future leads to FlowOf<void>, not back to a plain Flow.
static_assert(
    std::is_same_v<decltype(std::declval<Flow&>().then([] { return QFuture<void>(); })), FlowOf<void>>);
// sole is only a wrapper on the way out of the step: the next step takes the QString itself.
static_assert(
    std::is_same_v<decltype(std::declval<Flow&>().then([] { return Flow::sole(QFuture<QString>()); })),
        FlowOf<QString>>);
// The type follows the step's result, not the answer it took: an int times 0.5 passes on a double.
static_assert(std::is_same_v<decltype(std::declval<FlowOf<int>>().then([](int n) { return n * 0.5; })),
    FlowOf<double>>);

TEST(FlowTest, AStepGoesOnlyAfterTheStepWhoseAnswerItTakes)
{
    // A tail that another step went behind would hand its next step that step's answer.
    QObject guard;
    FlowTrace t;
    Flow flow(&guard, t.failure());
    // `count` is the tail behind the step that gives 1. The step added through `flow` on the next
    // line goes behind it, so `count` is no longer the end of the chain.
    FlowOf<int> count = flow.then([] { return 1; });
    flow.then([] { return QStringLiteral("later"); });
    // The types fit, so this compiles. Only at run time is it known that the step before now gives
    // a text and not the int, and then it throws.
    EXPECT_THROW(std::move(count).then([](int) {}), std::logic_error);
    flow.start();
    // A started flow takes no more steps, not even one without a parameter.
    EXPECT_THROW(flow.then([] {}), std::logic_error);
}

TEST(FlowTest, TheFirstFailureSkipsEveryLaterStepAndTakesTheOneRoute)
{
    // A failing future and a throwing step each end the flow the same way: once, through the flow's own
    // failure end, after `finally`.
    struct Case {
        const char* name;
        // Adds the failing step and returns the chain as a plain Flow, so that rows with different
        // answer types fit one signature.
        std::function<Flow(Flow&, FlowTrace&)> failing;
        const char* error;
    };
    const std::vector<Case> cases = {
        { "future fails",
            [](Flow& f, FlowTrace&) -> Flow { return f.then([] { return failLater("disk full"); }); },
            "disk full" },
        { "step throws",
            [](Flow& f, FlowTrace&) -> Flow {
                // The return type is spelled out because a lambda that only throws would be
                // deduced as returning void.
                return f.then([]() -> int { throw std::runtime_error("bad row"); });
            },
            "bad row" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject guard;
        FlowTrace t;
        std::vector<std::string> order;
        // Notes its turn before handing the error to the trace, so that its order against
        // `finally` can be checked.
        Flow flow(&guard, [&](std::exception_ptr e) {
            order.push_back("failure");
            t.failure()(e);
        });
        // The later step and `finally` go onto the returned Flow, while the start below goes
        // through `flow`: both stand for the same chain.
        c.failing(flow, t).then([&] { t.steps.push_back("after"); }).finally([&] {
            order.push_back("finally");
        });
        QFuture<void> done = flow.start();
        deliverFlowUntilFinished(done);
        ASSERT_TRUE(done.isFinished());
        EXPECT_TRUE(t.steps.empty());
        EXPECT_EQ(t.failures, std::vector<std::string> { c.error });
        EXPECT_EQ(order, (std::vector<std::string> { "finally", "failure" }));
        // The error is kept in the future too, so code that waits on it hears of the failure as
        // well as the handler.
        EXPECT_ANY_THROW(done.waitForFinished());
    }
}

TEST(FlowTest, ANoAClosedDialogOrAFalseCheckEndsTheFlowQuietly)
{
    struct Case {
        const char* name;
        std::function<Flow(Flow&)> stopping;
    };
    const std::vector<Case> cases = {
        { "answered no", [](Flow& f) -> Flow { return f.ask([] { return answerLater(false); }); } },
        { "dialog closed without an answer",
            [](Flow& f) -> Flow {
                return f.ask([] {
                    // Finished without a result, so there is no bool to read. The flow takes that
                    // as a no rather than as an error.
                    QPromise<bool> closed;
                    closed.start();
                    closed.finish();
                    return closed.future();
                });
            } },
        { "check false", [](Flow& f) -> Flow { return f.onlyIf([] { return false; }); } },
        { "step stops", [](Flow& f) -> Flow { return f.then([] { throw Flow::Stop(); }); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject guard;
        FlowTrace t;
        Flow flow(&guard, t.failure());
        // A step that does run shows that the stop cuts off what follows it and leaves what came
        // before.
        flow.then([&] { t.steps.push_back("before"); });
        c.stopping(flow).then([&] { t.steps.push_back("after"); }).finally([&] { ++t.finallies; });
        QFuture<void> done = flow.start();
        deliverFlowUntilFinished(done);
        ASSERT_TRUE(done.isFinished());
        // To a caller a quiet end is a cancelled future: the failure handler is not called, yet
        // `finally` still runs once.
        EXPECT_TRUE(done.isCanceled());
        EXPECT_EQ(t.steps, std::vector<std::string> { "before" });
        EXPECT_TRUE(t.failures.empty());
        EXPECT_EQ(t.finallies, 1);
    }
}

TEST(FlowTest, AQuietEndInTheLastStepIsNoDoneAndFinallyHearsHowItEnded)
{
    struct Case {
        const char* name;
        std::function<Flow(Flow&)> last;
        // What `finally` should be told. Only `done` goes with a future that is not cancelled.
        Flow::Ending ending;
    };
    const std::vector<Case> cases = {
        { "last step stops", [](Flow& f) -> Flow { return f.then([] { throw Flow::Stop(); }); },
            Flow::Ending::stopped },
        { "last question answered no",
            [](Flow& f) -> Flow { return f.ask([] { return answerLater(false); }); }, Flow::Ending::stopped },
        { "last check false", [](Flow& f) -> Flow { return f.onlyIf([] { return false; }); },
            Flow::Ending::stopped },
        { "last step fails", [](Flow& f) -> Flow { return f.then([] { return failLater("full"); }); },
            Flow::Ending::failed },
        { "last step done", [](Flow& f) -> Flow { return f.then([] { return answerLater(1); }); },
            Flow::Ending::done },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject guard;
        FlowTrace t;
        std::optional<Flow::Ending> heard;
        Flow flow(&guard, t.failure());
        flow.then([] { return answerLater(0); });
        // This `finally` takes the ending as an argument; elsewhere it takes none. `heard` starts
        // empty, so a `finally` that did not run would fail the comparison below.
        c.last(flow).finally([&](Flow::Ending how) { heard = how; });
        QFuture<void> done = flow.start();
        deliverFlowUntilFinished(done);
        ASSERT_TRUE(done.isFinished());
        EXPECT_EQ(heard, c.ending);
        // A failure counts as cancelled here too, since a QFuture that holds an exception also
        // reports isCanceled.
        EXPECT_EQ(done.isCanceled(), c.ending != Flow::Ending::done);
    }
}

TEST(FlowTest, TheFailureOfAReadANewerLoadOvertookGoesWithIt)
{
    QObject guard;
    FlowTrace t;
    bool current = true;
    // The test holds this promise itself, so it can let the flow go out of date before the error
    // comes.
    QPromise<int> answer;
    answer.start();
    std::optional<Flow::Ending> heard;
    QFuture<void> done = Flow(&guard, t.failure())
                             .whileCurrent([&] { return current; })
                             .then([&] { return answer.future(); })
                             .finally([&](Flow::Ending how) { heard = how; })
                             .start();
    current = false;
    answer.setException(std::make_exception_ptr(std::runtime_error("locked")));
    answer.finish();
    deliverFlowUntilFinished(done);
    // The error of an outdated read is dropped: the flow ends as stopped, without a call to the
    // failure handler, though `finally` still hears of it.
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(heard, Flow::Ending::stopped);
    EXPECT_TRUE(done.isCanceled());
}

TEST(FlowTest, AFinishingStepEndsTheFlowEarlyAsDone)
{
    QObject guard;
    FlowTrace t;
    QFuture<void> done = Flow(&guard, t.failure())
                             .then([] { return answerLater(0); })
                             .then([&](int found) {
                                 // Finish and Stop both skip the steps that remain. Finish leaves
                                 // the future uncancelled, so a caller sees success, where Stop
                                 // would cancel it.
                                 if (found == 0)
                                     throw Flow::Finish(); // nothing stored yet: nothing more to read
                                 t.steps.push_back("read lines");
                             })
                             .finally([&] { ++t.finallies; })
                             .start();
    deliverFlowUntilFinished(done);
    ASSERT_TRUE(done.isFinished());
    EXPECT_FALSE(done.isCanceled());
    EXPECT_TRUE(t.steps.empty());
    EXPECT_EQ(t.finallies, 1);
}

TEST(FlowTest, AYesPassesTheAnswerBeforeItOn)
{
    QObject guard;
    FlowTrace t;
    // The bool from ask or onlyIf only decides whether the flow goes on. The 7 passes both, since
    // 7 == 7 and 7 > 0, and reaches the last step unchanged.
    QFuture<void> done = Flow(&guard, t.failure())
                             .then([] { return answerLater(7); })
                             .ask([](int n) { return answerLater(n == 7); })
                             .onlyIf([](int n) { return n > 0; })
                             .then([&](int n) { t.steps.push_back(std::to_string(n)); })
                             .start();
    deliverFlowUntilFinished(done);
    EXPECT_EQ(t.steps, std::vector<std::string> { "7" });
    EXPECT_FALSE(done.isCanceled());
}

// Rows that count the times they are copied.
struct Counted {
    // Shared by an object and its copies, so one counter adds up the copying wherever in the chain
    // it happens. With a null pointer nothing is counted.
    std::shared_ptr<int> copies;
    std::vector<int> rows;
    Counted() = default;
    Counted(std::shared_ptr<int> counter, std::vector<int> values)
        : copies(std::move(counter))
        , rows(std::move(values))
    {
    }
    // Takes the other's counter first and then counts on it, so the copy is charged to the object
    // it came from.
    Counted(const Counted& other)
        : copies(other.copies)
        , rows(other.rows)
    {
        if (copies)
            ++*copies;
    }
    // Moves are not counted, which lets a test tell an answer handed on from one duplicated.
    Counted(Counted&&) = default;
    // Gives up its own counter for the other's, so an assignment is counted there and not on the
    // old one.
    Counted& operator=(const Counted& other)
    {
        copies = other.copies;
        rows = other.rows;
        if (copies)
            ++*copies;
        return *this;
    }
    Counted& operator=(Counted&&) = default;
};

// A step that takes the answer as a value gets it moved in, not copied (a year's rows would be
// copied on the UI thread); a check before it still sees it whole.
TEST(FlowTest, AStepTakingTheAnswerAsAValueGetsItWithoutACopy)
{
    QObject guard;
    FlowTrace t;
    // The test keeps its own pointer to the counter, so the count can be read after the rows have
    // been moved away.
    auto copies = std::make_shared<int>(0);
    std::vector<int> seen;
    QFuture<void> done = Flow(&guard, t.failure())
                             .then([copies] {
                                 return Counted(copies, { 1, 2, 3 });
                             })
                             .onlyIf([](const Counted& c) { return c.rows.size() == 3; })
                             .then([&](Counted c) { seen = std::move(c.rows); })
                             .start();
    deliverFlowUntilFinished(done);
    EXPECT_FALSE(done.isCanceled());
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(*copies, 0);
}

TEST(FlowTest, ASoleFuturesAnswerIsMovedOnAndItsFailureTakesTheOneRoute)
{
    // Given on another thread, moved into the future, as the worker gives a year's rows.
    const auto giveLater = [](std::shared_ptr<int> copies, bool fail) {
        auto promise = std::make_shared<QPromise<Counted>>();
        promise->start();
        QFuture<Counted> out = promise->future();
        QThread* giver = QThread::create([promise, copies, fail] {
            // Either the error or the rows are set, and the one finish below ends both paths. The
            // rows are built as a temporary, so addResult can move them in.
            if (fail)
                promise->setException(std::make_exception_ptr(std::runtime_error("no rows")));
            else
                promise->addResult(Counted(copies, { 1, 2, 3 }));
            promise->finish();
        });
        QObject::connect(giver, &QThread::finished, giver, &QObject::deleteLater);
        giver->start();
        return out;
    };
    for (const bool fail : { false, true }) {
        SCOPED_TRACE(fail ? "failed" : "answered");
        QObject guard;
        FlowTrace t;
        auto copies = std::make_shared<int>(0);
        std::vector<int> seen;
        // With sole, the rows set on the other thread reach the step that takes them by value
        // through moves alone, as the count of 0 below shows.
        QFuture<void> done = Flow(&guard, t.failure())
                                 .then([&] { return Flow::sole(giveLater(copies, fail)); })
                                 .then([&](Counted c) { seen = std::move(c.rows); })
                                 .start();
        deliverFlowUntilFinished(done);
        // Holds in both rounds: a failed read makes no rows to copy.
        EXPECT_EQ(*copies, 0);
        if (fail) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(t.failures, std::vector<std::string> { "no rows" });
        } else {
            EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
            EXPECT_TRUE(t.failures.empty());
        }
    }
}

TEST(FlowTest, NothingRunsOnceTheGuardHasGone)
{
    // On the heap, so that it can be destroyed in the middle of the flow.
    auto guard = std::make_unique<QObject>();
    FlowTrace t;
    QPromise<int> answer;
    answer.start();
    QFuture<void> done = Flow(guard.get(), t.failure())
                             .then([&] { return answer.future(); })
                             .then([&](int) { t.steps.push_back("applied"); })
                             .finally([&] { ++t.finallies; })
                             .start();
    guard.reset(); // the screen goes while its read is under way
    // No event loop has run since the guard went: its destruction finishes and cancels the future
    // at once, so a caller is not left waiting.
    EXPECT_TRUE(done.isFinished());
    EXPECT_TRUE(done.isCanceled());
    // The answer still comes in late, and the event loop gets a turn, to show that no step picks
    // it up.
    answer.addResult(1);
    answer.finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.steps.empty());
    EXPECT_TRUE(t.failures.empty());
    // Unlike a quiet end, the loss of the guard skips even `finally`. Cleanup that has to happen
    // in that case cannot rest on it.
    EXPECT_EQ(t.finallies, 0);
}

TEST(FlowTest, AFlowEndsQuietlyOnceItIsNoLongerCurrent)
{
    QObject guard;
    FlowTrace t;
    bool current = true;
    QPromise<int> answer;
    answer.start();
    QFuture<void> done = Flow(&guard, t.failure())
                             .whileCurrent([&] { return current; })
                             .then([&] { return answer.future(); })
                             .then([&](int) { t.steps.push_back("applied"); })
                             .start();
    current = false; // a newer load began
    answer.addResult(1);
    answer.finish();
    deliverFlowUntilFinished(done);
    // The read itself went well. That the flow was no longer current when its answer came is
    // enough to keep the step from applying it.
    EXPECT_TRUE(done.isCanceled());
    EXPECT_TRUE(t.steps.empty());
    EXPECT_TRUE(t.failures.empty());
}

TEST(FlowTest, AStartedAnswerComesAtEachEndOfItsFlow)
{
    // How the flow ends, and what the answer's future holds then: the answer, the answer for a
    // quiet end, nothing (cancelled) or the failed step's error.
    struct Case {
        const char* name;
        std::function<Flow(Flow&)> last;
        // Passed to startAnswering as the answer for a quiet end. Left empty, a quiet end leaves
        // the future cancelled and without a result.
        std::optional<int> whenStopped;
        std::optional<int> answer;
        bool fails;
    };
    // The 7 comes from the answering function, so the 1 of the last step in the first row is
    // dropped. The failed row passes 0 for a quiet end and still expects no answer: that value
    // does not cover a failure.
    const std::vector<Case> cases = {
        { "done", [](Flow& f) -> Flow { return f.then([] { return answerLater(1); }); }, std::nullopt, 7,
            false },
        { "finished early", [](Flow& f) -> Flow { return f.then([] { throw Flow::Finish(); }); },
            std::nullopt, 7, false },
        { "stopped", [](Flow& f) -> Flow { return f.ask([] { return answerLater(false); }); }, std::nullopt,
            std::nullopt, false },
        { "stopped, with an answer for it", [](Flow& f) -> Flow { return f.onlyIf([] { return false; }); }, 0,
            0, false },
        { "failed", [](Flow& f) -> Flow { return f.then([] { return failLater("disk full"); }); }, 0,
            std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject guard;
        FlowTrace t;
        Flow flow(&guard, t.failure());
        // `finally` goes behind the row's last step and has to run in all five rows, also where no
        // answer comes out.
        QFuture<int> answered = Flow(c.last(flow))
                                    .finally([&] { ++t.finallies; })
                                    .startAnswering([] { return 7; }, c.whenStopped);
        deliverFlowUntilFinished(answered);
        ASSERT_TRUE(answered.isFinished());
        EXPECT_EQ(t.finallies, 1);
        // A failure is heard in two places: waiting on the answer throws it, and the flow's
        // handler gets it once.
        if (c.fails) {
            EXPECT_THROW(answered.waitForFinished(), std::runtime_error);
            EXPECT_EQ(t.failures, std::vector<std::string> { "disk full" });
        } else if (c.answer) {
            // Asserted before result is called, as a future without a result has nothing to
            // return.
            ASSERT_EQ(answered.resultCount(), 1);
            EXPECT_EQ(answered.result(), *c.answer);
            EXPECT_TRUE(t.failures.empty());
        } else {
            EXPECT_TRUE(answered.isCanceled());
            EXPECT_EQ(answered.resultCount(), 0);
        }
    }

    // The guard going cancels the answer, and a throwing answer is the flow's failure.
    auto gone = std::make_unique<QObject>();
    QPromise<int> pending;
    pending.start();
    // This flow has no failure handler, and needs none here: losing the guard cancels the answer
    // without reporting an error.
    QFuture<int> cut
        = Flow(gone.get(), nullptr).then([&] { return pending.future(); }).startAnswering([] { return 1; });
    gone.reset();
    deliverFlowUntilFinished(cut);
    EXPECT_TRUE(cut.isCanceled());
    EXPECT_EQ(cut.resultCount(), 0);
    // Ends the promise after its flow has gone, when the answer no longer has a taker.
    pending.finish();

    QObject guard;
    FlowTrace t;
    // With no steps in the chain, the start goes on to the answering function. What it throws
    // reaches both the future and the handler, just as the error of a step does.
    QFuture<int> thrown
        = Flow(&guard, t.failure()).startAnswering([]() -> int { throw std::runtime_error("bad total"); });
    deliverFlowUntilFinished(thrown);
    EXPECT_THROW(thrown.waitForFinished(), std::runtime_error);
    EXPECT_EQ(t.failures, std::vector<std::string> { "bad total" });

    // Without a function of its own, the answer is the last step's.
    QFuture<int> last = Flow(&guard, t.failure())
                            .then([] { return answerLater(3); })
                            .then([](int n) { return n * 2; })
                            .startAnswering();
    // The 3 is doubled by the last step, and that 6 becomes the answer of the whole flow.
    deliverFlowUntilFinished(last);
    ASSERT_EQ(last.resultCount(), 1);
    EXPECT_EQ(last.result(), 6);
}

TEST(FlowTest, TheEndOfAFutureIsAnEndWhateverItWas)
{
    QObject guard;
    QPromise<int> cancelled;
    cancelled.start();
    // Cancelled through its future and then finished, so it is over without a result or an error.
    cancelled.future().cancel();
    cancelled.finish();
    // endOf keeps only the fact that a future is over. An error, a cancellation and an answer all
    // turn into a finished future that is neither failed nor cancelled, so a step can wait for one
    // without its outcome ending the flow.
    const std::vector<std::pair<const char*, QFuture<void>>> cases = {
        { "failed", endOf(failLater("disk full"), &guard) },
        { "cancelled", endOf(cancelled.future(), &guard) },
        { "answered", endOf(answerLater(1), &guard) },
    };
    for (const auto& [name, ended] : cases) {
        SCOPED_TRACE(name);
        deliverFlowUntilFinished(ended);
        ASSERT_TRUE(ended.isFinished());
        EXPECT_FALSE(ended.isCanceled());
        // waitForFinished rethrows an error the future holds, so this shows that "disk full" did
        // not come along.
        EXPECT_NO_THROW(QFuture<void>(ended).waitForFinished());
    }
}

TEST(FlowTest, AllOfGivesEveryAnswerInOrderOrTheFirstFailure)
{
    QObject guard;
    FlowTrace t;
    std::vector<int> got;
    QFuture<void> done
        = Flow(&guard, t.failure())
              .then([] {
                  // The three threads may finish in any order; the answers keep the places of
                  // their futures in the list.
                  return allOf(std::vector<QFuture<int>> { answerLater(1), answerLater(2), answerLater(3) });
              })
              .then([&](const std::vector<int>& all) { got = all; })
              .start();
    deliverFlowUntilFinished(done);
    EXPECT_EQ(got, (std::vector<int> { 1, 2, 3 }));

    // This one has failed before allOf gets it, while the other answer may still be under way.
    QPromise<int> failing;
    failing.start();
    failing.setException(std::make_exception_ptr(std::runtime_error("locked")));
    failing.finish();
    // The first flow has ended, so `done` can be used again. One failed future is enough to keep
    // the next step from running: the answers that did come are not handed on in part.
    done = Flow(&guard, t.failure())
               .then([&] {
                   return allOf(std::vector<QFuture<int>> { answerLater(1), failing.future() });
               })
               .then([&](const std::vector<int>&) { t.steps.push_back("applied"); })
               .start();
    deliverFlowUntilFinished(done);
    EXPECT_TRUE(t.steps.empty());
    // The trace also served the first flow, so a single entry shows besides that the good run
    // reported no failure.
    EXPECT_EQ(t.failures, std::vector<std::string> { "locked" });
}

} // namespace
} // namespace tavlo
