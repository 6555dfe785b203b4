/*
 * Checks the text and the two version numbers of the error for data with a newer schema than the
 * program reads, and that the error, thrown in a worker job, reaches the waiting caller with its
 * own type.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

using namespace tavlo;
using namespace tavlo::db;

TEST(NewerDatabaseException, TextHasBothLinesWithTheVersions)
{
    const NewerDatabaseException e(12, 11);
    EXPECT_EQ(e.foundVersion(), 12);
    EXPECT_EQ(e.supportedVersion(), 11);
    EXPECT_EQ(e.message(),
        QStringLiteral("بيانات Tavlo هذه من إصدار أحدث، شغّل آخر إصدار من البرنامج.\n"
                       "This Tavlo data was made by a newer version (schema 12, this build reads up to 11). "
                       "Run the latest build."));
}

TEST(NewerDatabaseException, KeepsItsTypeAcrossTheWorker)
{
    // The job throws before it uses the database, so no tables are needed.
    tavlo::test::SchemaDb db(false);
    QFuture<void> f = db.worker().run([](DbContext&) { throw NewerDatabaseException(14, 11); });
    try {
        tavlo::test::await(f);
        FAIL() << "no error";
    } catch (const NewerDatabaseException& e) {
        EXPECT_EQ(e.foundVersion(), 14);
        EXPECT_EQ(e.supportedVersion(), 11);
    }
}
