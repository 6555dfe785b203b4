/*
 * Loads the sample shop into a real database and checks the rows with SQL. loadOnce() fills an
 * empty shop and sets the samplesLoaded flag; load() is called directly where only the rows
 * matter. The GUIDs of the sample rows are recorded in tblTavloSample, and several tests compare
 * that table with the rows themselves. A fixed `now` makes the dates exact.
 */
#include "tavlo/services/sample_data.h"

#include "services/shop_fixture.h"
#include "support/test_support.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/schema/tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using db::AppDatabase;
using db::DbContext;
using db::SqlValue;
using test::await;

// Adds short SQL helpers to the shop fixture. Each one runs its statement through the database's
// run() and waits, so the result of one line is there before the next.
class SampleDataTest : public test::ShopTest {
protected:
    SqlValue scalar(const QString& sql, const db::SqlArgs& args = {})
    {
        // The text and arguments are captured by value, so the work does not depend on the
        // caller's references while it runs.
        return await(database->run([sql, args](DbContext& c) { return c.scalar(sql, args); }));
    }
    qint64 count(const QString& sql, const db::SqlArgs& args = {}) { return scalar(sql, args).toInt(); }
    void exec(const QString& sql, const QString& table)
    {
        // The table is named beside the statement because execute() is told which tables a write
        // touches.
        await(database->run([sql, table](DbContext& c) { c.execute(sql, {}, { table }); }));
    }

    // 1 March 2024: nine days back crosses February's 29th.
    const QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(8, 30));
};

TEST_F(SampleDataTest, LoadsTheWholeSetOnceAndRecordsItsGuids)
{
    await(SampleData::loadOnce(*database, *settings, now));
    EXPECT_TRUE(settings->samplesLoaded());

    // The 31 recorded samples are 10 items, 5 parties, 2 purchases, 7 sales, 1 return, 4 vouchers,
    // 1 count and 1 write-off. Adding a sample row of one of these kinds means changing its own
    // count and both totals. Groups are made but not recorded.
    const struct {
        const char* what;
        const char* sql;
        qint64 n;
    } counts[] = {
        { "items",
            "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0 AND ANa LIKE '% (مثال)' AND ENa LIKE '% "
            "(sample)'",
            10 },
        { "parties", "SELECT COUNT(*) FROM tblCustSupp WHERE ANa LIKE '% (مثال)'", 5 },
        { "groups", "SELECT COUNT(*) FROM tblMatCategory WHERE ENa LIKE '%(sample)'", 4 },
        { "purchases", "SELECT COUNT(*) FROM tblBayInvoice WHERE IType = 20", 2 },
        { "sales", "SELECT COUNT(*) FROM tblSaleInvoice WHERE IType = 22", 7 },
        { "returns", "SELECT COUNT(*) FROM tblSaleInvoice WHERE IType = 23", 1 },
        { "vouchers", "SELECT COUNT(*) FROM tblTakePayment", 4 },
        { "counts", "SELECT COUNT(*) FROM tblMatSettlement WHERE SetKind = 0", 1 },
        { "write-offs", "SELECT COUNT(*) FROM tblMatSettlement WHERE SetKind = 1", 1 },
        { "samples", "SELECT COUNT(*) FROM tblTavloSample", 31 },
        // Every recorded GUID is one of the sample rows; groups are not recorded.
        { "recorded rows",
            "SELECT (SELECT COUNT(*) FROM tblMats WHERE GUID IN (SELECT Guid FROM tblTavloSample))"
            " + (SELECT COUNT(*) FROM tblCustSupp WHERE GUID IN (SELECT Guid FROM tblTavloSample))"
            " + (SELECT COUNT(*) FROM tblSaleInvoice WHERE Guid IN (SELECT Guid FROM tblTavloSample))"
            " + (SELECT COUNT(*) FROM tblBayInvoice WHERE Guid IN (SELECT Guid FROM tblTavloSample))"
            " + (SELECT COUNT(*) FROM tblTakePayment WHERE Guid IN (SELECT Guid FROM tblTavloSample))"
            " + (SELECT COUNT(*) FROM tblMatSettlement WHERE Guid IN (SELECT Guid FROM tblTavloSample))",
            31 },
        { "recorded groups",
            "SELECT COUNT(*) FROM tblMatCategory WHERE GUID IN (SELECT Guid FROM tblTavloSample)", 0 },
    };
    for (const auto& k : counts)
        EXPECT_EQ(count(QString::fromUtf8(k.sql)), k.n) << k.what;

    // Numbers follow the order of creation; dates count back from now across the month end.
    EXPECT_EQ(
        scalar(
            "SELECT group_concat(INum) FROM (SELECT INum FROM tblSaleInvoice WHERE IType = 22 ORDER BY IID)")
            .toText(),
        "1,2,3,4,5,6,7");
    // Nine days before 1 March 2024 is 21 February, because that February has 29 days. The hour is
    // the sample's own and is not taken from `now`.
    EXPECT_EQ(scalar("SELECT IDate FROM tblBayInvoice WHERE INum = 1 AND IType = 20").toInt(),
        QDateTime(QDate(2024, 2, 21), QTime(10, 0)).toSecsSinceEpoch());
    EXPECT_EQ(scalar("SELECT IDate FROM tblSaleInvoice WHERE INum = 7 AND IType = 22").toInt(),
        QDateTime(QDate(2024, 3, 1), QTime(9, 0)).toSecsSinceEpoch());
    // The return must point at the sale it came from, number 4, through that sale's GUID; the
    // comparison in SQL gives 1 when they match.
    EXPECT_EQ(scalar("SELECT r.Ret_Guid = s.Guid FROM tblSaleInvoice r, tblSaleInvoice s"
                     " WHERE r.IType = 23 AND s.IType = 22 AND s.INum = 4")
                  .toInt(),
        1);
    // No default unit was chosen before, so the load sets one; compare the test at the end, where
    // a chosen one is kept.
    EXPECT_EQ(settings->defaultUnit(), count("SELECT UID FROM tblUnits WHERE ANa = 'حبة'"));

    // The count turns Cola down by 2 and Tomatoes up by 1.
    const auto countMove = [&](const char* code) {
        // Gives the kind of the stock move and its signed quantity: Quant is multiplied by Mode,
        // which carries the direction. Only moves of the count (SetKind 0) are looked at, and a
        // missing row gives 0 and 0.0, which fails the comparison below.
        return await(database->run([code](DbContext& c) {
            const auto row = c.selectFirst(
                QStringLiteral(
                    "SELECT m.IType AS t, m.Quant * m.Mode AS q FROM tblMatMoves m JOIN tblMatSettlement s"
                    " ON s.Guid = m.GUID_Mat AND s.SetKind = 0 JOIN tblMats i ON i.MID = m.MID WHERE i.Code "
                    "= ?"),
                { QString::fromLatin1(code) });
            return row ? std::make_pair(row->value("t").toInt(), row->value("q").toReal())
                       : std::make_pair(0LL, 0.0);
        }));
    };
    EXPECT_EQ(countMove("6281000000009"), std::make_pair(122LL, -2.0));
    EXPECT_EQ(countMove("6281000000010"), std::make_pair(120LL, 1.0));

    // A second call adds nothing.
    await(SampleData::loadOnce(*database, *settings, now));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblMats"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblTavloSample"), 31);
}

TEST_F(SampleDataTest, WithoutExpenseKindsTheRentVoucherIsLeftOut)
{
    // The rent voucher needs an expense kind to point at. Without one it is skipped and the rest
    // still loads: 3 vouchers in place of 4, and 30 recorded GUIDs in place of 31.
    exec("DELETE FROM tblExpenses", "tblExpenses");
    await(SampleData::load(*database, *settings, now));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblTakePayment"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblTavloSample"), 30);
}

TEST_F(SampleDataTest, AShopWithItsOwnItemGetsNothingButTheFlag)
{
    // One item of the shop's own is enough to keep the samples out. The flag is set all the same,
    // so it means that the question is settled, not that samples are present.
    exec("INSERT INTO tblMats (GUID, ANa) VALUES ('own', 'صنف')", "tblMats");
    await(SampleData::loadOnce(*database, *settings, now));
    EXPECT_TRUE(settings->samplesLoaded());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblMats"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblTavloSample"), 0);
}

TEST_F(SampleDataTest, ExistingUnitsAndDefaultUnitAreKept)
{
    exec("INSERT INTO tblUnits (GUID, ANa) VALUES ('u1', 'كيس')", "tblUnits");
    settings->setDefaultUnit(77);
    await(SampleData::load(*database, *settings, now));
    // The unit is matched with the one already there and not added twice; only the three missing
    // ones are created.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUnits WHERE ANa = 'كيس'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUnits WHERE ANa IN ('حبة', 'كغ', 'كرتون')"), 3);
    EXPECT_EQ(settings->defaultUnit(), 77);
    // The three sample items sold in this unit must point at the shop's own row, found by its GUID
    // 'u1'.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM tblMats m JOIN tblUnits u ON u.UID = m.UID WHERE u.GUID = 'u1'"), 3);
}

} // namespace
} // namespace tavlo
