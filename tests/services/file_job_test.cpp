#include "support/test_support.h"
#include "tavlo/core/app_error.h"
#include "tavlo/services/file_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

namespace tavlo::test {
namespace {

// A file job runs on the application's own pool, which the application's end waits for (no
// detached thread outlives it), and its failure arrives as it was thrown.
TEST(FileJob, RunsOnTheApplicationsPoolAndHandsOnItsFailureAsThrown)
{
    QThreadPool& pool = fileJobPool();
    EXPECT_EQ(pool.parent(), QCoreApplication::instance());
    EXPECT_NE(&pool, QThreadPool::globalInstance());
    EXPECT_GE(await(runFileJob([&pool] { return pool.activeThreadCount(); })), 1);
    EXPECT_THROW(await(runFileJob([] { throw AppError(QStringLiteral("refused: copy")); })), AppError);
}

} // namespace
} // namespace tavlo::test
