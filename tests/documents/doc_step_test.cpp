/*
 * Checks how one asynchronous step reports its end, and that only one save runs at a time.
 * `docStep` takes a future, a guard object and two callbacks, one for success and one for failure;
 * the tests count the callbacks while spinning the event loop, which delivers them.
 * `SaveGuard::begin` hands out a run whose end, explicit or by being dropped, fires the callback
 * given to it and lets the next save begin.
 */
#include "support/test_support.h"

#include "tavlo/core/app_error.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/documents/save_guard.h"

#include <QObject>
#include <QPromise>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::test {

namespace {

QFuture<int> refusedWith(const QString& text)
{
    return QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(AppError(text)));
}

// Finishes without adding a result, so the future carries neither a value nor an exception.
// Calling `finish` matters: a promise destroyed unfinished would cancel its future, which is a
// different end.
QFuture<int> unanswered()
{
    QPromise<int> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// An exception_ptr can be read only by rethrowing it. The pointer must not be null, since
// rethrowing a null one is undefined.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// What one step saw: its answer, or how it ended without one.
struct StepEnd {
    std::optional<int> answer;
    bool failed = false;
    // True when the failure callback got an empty exception_ptr, the mark of a step that finished
    // without an answer.
    bool nullError = false;
};

TEST(DocStepTest, EachStepEndsInExactlyOneOfItsEnds)
{
    struct Case {
        const char* name;
        QFuture<int> future;
        std::optional<int> answer;
        bool failed;
        bool nullError;
    };
    std::vector<Case> cases;
    cases.push_back({ "answered", QtFuture::makeReadyFuture(7), 7, false, false });
    cases.push_back({ "failed", refusedWith(QStringLiteral("refused: step")), std::nullopt, true, false });
    cases.push_back({ "ended without an answer", unanswered(), std::nullopt, true, true });
    QObject guard;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto end = std::make_shared<StepEnd>();
        int calls = 0;
        docStep(
            c.future, &guard,
            [end, &calls](int n) {
                ++calls;
                end->answer = n;
            },
            [end, &calls](std::exception_ptr error) {
                ++calls;
                end->failed = true;
                end->nullError = !error;
            });
        ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
        // Keeps the event loop going after the first callback, so a second one arriving late would
        // still raise the count above 1.
        spinFor(10);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(end->answer, c.answer);
        EXPECT_EQ(end->failed, c.failed);
        EXPECT_EQ(end->nullError, c.nullError);
    }
}

TEST(DocStepTest, AFailingSuccessEndGoesToTheFailureEnd)
{
    QObject guard;
    QString seen;
    docStep(
        QtFuture::makeReadyFuture(1), &guard,
        [](int) { throw AppError(QStringLiteral("refused: in the end")); },
        [&](std::exception_ptr error) { seen = messageOf(error); });
    ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty(); }));
    EXPECT_TRUE(seen.contains(QStringLiteral("refused: in the end"))) << seen.toStdString();
}

TEST(DocStepTest, NeitherEndRunsOnceTheGuardIsGone)
{
    auto guard = std::make_unique<QObject>();
    QPromise<int> later;
    later.start();
    int calls = 0;
    docStep(
        later.future(), guard.get(), [&](int) { ++calls; }, [&](std::exception_ptr) { ++calls; });
    // This step has already failed when it is handed over, so a count of 0 also shows that
    // `docStep` does not run the callback before returning.
    docStep(
        refusedWith(QStringLiteral("refused: late")), guard.get(), [&](int) { ++calls; },
        [&](std::exception_ptr) { ++calls; });
    guard.reset();
    later.addResult(3);
    later.finish();
    spinFor(20);
    EXPECT_EQ(calls, 0);
}

TEST(SaveGuardTest, OneSaveRunsAtATime)
{
    SaveGuard saves;
    int ends = 0;
    auto first = saves.begin([&] { ++ends; });
    ASSERT_TRUE(first);
    EXPECT_TRUE(saves.running());
    EXPECT_FALSE(saves.begin([&] { ++ends; })) << "a second save while one runs is refused";
    first->end();
    // Ending twice is harmless: the callback ran once, and `ends` stays at 1. The refused save
    // above added nothing either.
    first->end();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(saves.running());

    // A run dropped on the way ends as well.
    auto second = saves.begin([&] { ++ends; });
    ASSERT_TRUE(second);
    // Dropping the last reference counts as the end, so a save abandoned halfway cannot block
    // later ones.
    second.reset();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(saves.running());
}

TEST(SaveGuardTest, ARunThatOutlivesItsGuardEndsQuietly)
{
    int ends = 0;
    std::shared_ptr<SaveGuard::Run> run;
    {
        SaveGuard saves;
        run = saves.begin([&] { ++ends; });
        ASSERT_TRUE(run);
    }
    // The guard is already destroyed here. The run still reads as ended, but its callback stays
    // uncalled, as what it refers to may have gone with the guard.
    run->end();
    EXPECT_TRUE(run->ended());
    EXPECT_EQ(ends, 0);
}

} // namespace

} // namespace tavlo::test
