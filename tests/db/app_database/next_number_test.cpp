/*
 * Runs five numberings through the same two steps on one open database. Each case seeds its own
 * table with 41 and expects 42, then raises the stored number to the 64-bit maximum and expects
 * the same call to throw. The error must name the case's table and column, and the table must keep
 * its row count.
 */
#include "app_database_fixture.h"

#include "tavlo/core/doc_types.h"

#include <functional>
#include <limits>

namespace tavlo::db::test {
namespace {

using NextNumberTest = AppDatabaseTest;

// Every numbering takes the highest stored number + 1: stored at the largest 64-bit number, there
// is no next one, and the numbering says so instead of wrapping round.
TEST_F(NextNumberTest, TheLargestStoredNumberHasNoNextOne)
{
    struct Case {
        const char* table;
        const char* column;
        const char* insert; // binds the number
        std::function<qint64(DbContext&)> next;
    };
    const Case cases[] = {
        { "tblSaleInvoice", "INum",
            "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, Wid) VALUES ('s', 22, ?, 0, 1)",
            [](DbContext& c) { return posting::nextInvoiceNumber(c, DocCode::Sale); } },
        { "tblTakePayment", "Pnum",
            "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, Total) VALUES ('v', 7, ?, 0, 1)",
            [](DbContext& c) { return posting::nextVoucherNumber(c, DocCode::ReceiptVoucher); } },
        { "tblMatTransfer", "RNo",
            "INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2) VALUES ('t', ?, 0, 1, 1)",
            [](DbContext& c) { return stock::nextTransferNumber(c); } },
        { "tblMatSettlement", "SNum",
            "INSERT INTO tblMatSettlement (Guid, SNum, SDate, Wid) VALUES ('m', ?, 0, 1)",
            [](DbContext& c) { return stock::nextSettlementNumber(c); } },
        { "tblTavloCount", "Num", "INSERT INTO tblTavloCount (Num, Wid) VALUES (?, 1)",
            [](DbContext& c) {
                // Unlike the other four, this call stores a row and returns that row's id, so the
                // number has to be read back from the table.
                return stock::saveCountDraft(c, std::nullopt, {}, QStringLiteral("عد"), std::nullopt);
            } },
    };
    openDb();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.table);
        const QString table = QString::fromLatin1(k.table);
        exec(QString::fromLatin1(k.insert), { qint64(41) });
        // Below the largest number the next one follows; a new count draft answers its id.
        const qint64 got = await(db().run(k.next));
        if (table == "tblTavloCount")
            EXPECT_EQ(scalar("SELECT Num FROM tblTavloCount WHERE CDID = ?", { got }).toInt(), 42);
        else
            EXPECT_EQ(got, 42);
        // With no WHERE this changes every row. The count table holds two by now, 41 and the
        // draft's 42, and both go to the maximum. Names cannot be bound as parameters, hence the
        // arg().
        exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, QLatin1String(k.column)),
            { std::numeric_limits<qint64>::max() });
        // Taken after the first call, whose draft adds a row, so only the refused call is
        // measured.
        const qint64 before = count(table);
        try {
            await(db().run(k.next));
            // Reached only if nothing was thrown; it records the failure without ending the loop,
            // so the remaining tables are still tried.
            ADD_FAILURE() << "a number after the largest one was given";
        } catch (const RowReadError& e) {
            EXPECT_EQ(e.table(), table);
            EXPECT_EQ(e.column(), QLatin1String(k.column));
            EXPECT_TRUE(e.message().contains("holds the largest number; there is no next one"))
                << e.message().toStdString();
        }
        EXPECT_EQ(count(table), before);
    }
}

} // namespace
} // namespace tavlo::db::test
