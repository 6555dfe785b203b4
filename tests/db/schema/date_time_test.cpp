// Date-times are whole seconds since 1970 in the file and local date-times in memory. This binary
// runs under more than one time zone.
#include "schema_test_db.h"

#include <gtest/gtest.h>

using namespace tavlo;
using namespace tavlo::db;

TEST(DateTimes, LocalTimeComesBackWithoutItsMilliseconds)
{
    tavlo::test::SchemaDb db;
    const QDateTime written(QDate(2024, 7, 15), QTime(14, 5, 9, 678));
    const auto [stored, read] = db.run([&](DbContext& c) {
        insertRow(c, SettlementsCompanion { .guid = "s", .sNum = 1, .sDate = written });
        // The plain value shows what is in the file; the typed read below shows what the program
        // gets back from it.
        const SqlValue raw = c.scalar("SELECT SDate FROM tblMatSettlement");
        return std::make_pair(
            raw, selectRows<SettlementsTable>(c, "SELECT * FROM tblMatSettlement").front().sDate);
    });
    EXPECT_TRUE(stored.isInteger());
    EXPECT_EQ(stored.toInt(), written.toSecsSinceEpoch());
    // Checked as local time, so the date and time below can be compared with the clock time that
    // was written.
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read.date(), written.date());
    EXPECT_EQ(read.time(), QTime(14, 5, 9));
}

TEST(DateTimes, StoredSecondsDoNotDependOnTheZone)
{
    // The row is built by hand, so this checks the reading alone, without a database.
    const SqlRow row = SqlRow::of(
        { { "HID", 1 }, { "IType", 22 }, { "Label", "" }, { "Json", "{}" }, { "CreatedAt", 1700000000 } });
    const QDateTime t = HeldInvoicesTable::instance().read(row).createdAt;
    // Compared in UTC, where 1700000000 is the same date and time whatever zone the test runs
    // under.
    EXPECT_EQ(t.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(SqlValue(t).toInt(), 1700000000);
}

TEST(DateTimes, DefaultNowIsTheInsertSecondInBothAuditColumns)
{
    tavlo::test::SchemaDb db;
    // Taken before the insert and checked against a second reading afterwards, so a clock that
    // ticks in between does not fail the test.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto row = db.run([](DbContext& c) {
        // Neither audit column is set here, so the table's defaults fill them.
        insertRow(c, CListCompanion { .guid = "c", .aNa = "ليرة" });
        return c.selectFirst("SELECT CreatedAt, UpdatedAt, typeof(CreatedAt) AS kind FROM tblCList");
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("kind").toText(), QStringLiteral("integer"));
    EXPECT_EQ(row->value("CreatedAt"), row->value("UpdatedAt"));
    EXPECT_GE(row->value("CreatedAt").toInt(), before);
    EXPECT_LE(row->value("CreatedAt").toInt(), QDateTime::currentSecsSinceEpoch());
}
