/*
 * Checks that a real too large for a 64-bit integer is reported as RowReadError when it is read
 * from an INTEGER column. The conversion is tested first on bare values, then through the database
 * readers that number documents, load item facts, recost FIFO and build a statement. For the
 * second part the fixture stores readable documents, and the test overwrites one column at a time,
 * expects the reader to fail, and puts the old values back.
 */
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/db/stock/stock.h"

#include <cmath>
#include <functional>
#include <limits>

namespace tavlo::db::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Reals that have no 64-bit whole number; SQLite keeps them as REAL in an INTEGER column. A NaN
// never comes back from SQLite (it stores NULL), so it is checked on the value alone.
const double kNoWholeNumber[] = { 1e300, -1e300, 9.3e18, -9.3e18, 9223372036854775808.0, kInf, -kInf };

// The limit is 2^63, about 9.22e18: 9.3e18 lies beyond it and must throw, while 9.2e18 in the
// table below still reads.
TEST(StoredRange, RealsWithoutAWholeNumberFailTheRead)
{
    for (const double d : kNoWholeNumber)
        EXPECT_THROW(SqlValue(d).toInt(), RowReadError) << d;
    EXPECT_THROW(SqlValue(std::numeric_limits<double>::quiet_NaN()).toInt(), RowReadError);

    // The range is not symmetric. -2^63 is itself a valid qint64, but +2^63 is one too many, and
    // doubles of that size are 1024 apart, so the largest readable one is 2^63 - 1024. Fractions
    // are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    const struct {
        double stored;
        qint64 expected;
    } readable[] = {
        { -9223372036854775808.0, std::numeric_limits<qint64>::min() },
        { 9223372036854774784.0, 9223372036854774784 }, // the largest double below 2^63
        { 9.2e18, 9200000000000000000 },
        { 2.9, 2 },
        { -2.9, -2 },
    };
    for (const auto& c : readable)
        EXPECT_EQ(SqlValue(c.stored).toInt(), c.expected) << c.stored;
}

// Every reader below takes an INTEGER column through SqlValue::toInt; a stored real outside the
// range must fail the query as unreadable data, never convert with undefined behaviour.
class StoredRangeDb : public PostingTest {
protected:
    // One document of each kind and an item with a line in each, all readable.
    void SetUp() override
    {
        PostingTest::SetUp();
        // The party and the item come first, as the documents below refer to them by id.
        mid = item(2, 2);
        CustSuppCompanion customer;
        customer.aNa = QStringLiteral("زبون");
        customer.mType = qint64(PartyKind::Customer);
        party = await(db().ledger().saveParty(customer));
        sale = save(head(DocCode::Sale, at(3, 1)), { line(mid, 1, 5) }).guid;
        purchase = save(head(DocCode::Purchase, at(2, 1)), { line(mid, 3, 2) }).guid;
        TakePaymentsCompanion v;
        v.guid = newGuid();
        v.pType = qint64(DocCode::ReceiptVoucher);
        v.pNum = 1;
        v.pDate = at(3, 2);
        v.csId = party;
        v.total = 4.0;
        await(db().posting().saveVoucher(v));
        // Inserted directly, since the transfer reader needs no more than a row whose RNo can be
        // overwritten.
        exec(
            QStringLiteral("INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2) VALUES (?, 1, ?, ?, ?)"),
            { newGuid(), at(3, 3), mainStore, mainStore }, { QStringLiteral("tblMatTransfer") });
        // Ties the invoices to the party, so that the statement asked for this party has an
        // invoice row whose PayID it must read.
        exec(QStringLiteral("UPDATE tblSaleInvoice SET CSid = ?, HowBill = 2"), { party },
            { QStringLiteral("tblSaleInvoice") });
    }

    qint64 mid = 0;
    qint64 party = 0;
    QString sale;
    QString purchase;
};

TEST_F(StoredRangeDb, OutOfRangeIntegersFailEveryReaderAsUnreadable)
{
    // Pairs a column to spoil with a call that has to read it. The calls capture the fixture by
    // reference and run inside the test body.
    struct Reader {
        const char* what;
        const char* table;
        const char* column;
        std::function<void()> read;
    };
    const Reader readers[] = {
        { "invoice number", "tblSaleInvoice", "INum",
            [&] { await(db().posting().nextInvoiceNumber(DocCode::Sale)); } },
        { "voucher number", "tblTakePayment", "Pnum",
            [&] { await(db().posting().nextVoucherNumber(DocCode::ReceiptVoucher)); } },
        { "transfer number", "tblMatTransfer", "RNo",
            [&] { await(db().run([](DbContext& c) { return stock::nextTransferNumber(c); })); } },
        { "item facts", "tblMats", "IsMat",
            [&] { save(head(DocCode::Sale, at(4, 1)), { line(mid, 1, 5) }); } },
        { "FIFO mode", "tblMatMoves", "Mode",
            [&] { await(db().posting().fifoRecost({ .mids = std::vector<qint64> { mid } })); } },
        { "FIFO date", "tblMatMoves", "Vdate",
            [&] { await(db().posting().fifoRecost({ .mids = std::vector<qint64> { mid } })); } },
        { "pay method of a statement row", "tblSaleInvoice", "PayID",
            [&] { await(db().ledger().statement(party, at(12, 31))); } },
    };
    for (const Reader& r : readers) {
        const QString table = QString::fromLatin1(r.table);
        const QString column = QString::fromLatin1(r.column);
        // Taken afresh for each reader, because the item facts reader saves one more sale when it
        // succeeds, and the snapshot for the move columns must include that line. The rowid is
        // kept so that each value returns to its own row.
        const SqlRows original = select(QStringLiteral("SELECT rowid, %1 FROM %2").arg(column, table));
        ASSERT_FALSE(original.empty()) << r.what;
        for (const double stored : kNoWholeNumber) {
            exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column), { stored }, { table });
            // Proves that SQLite kept the value as REAL. Had it been stored in another form, the
            // throw below would say nothing about the range check.
            ASSERT_EQ(scalar(QStringLiteral("SELECT typeof(%1) FROM %2").arg(column, table)).toText(),
                QStringLiteral("real"));
            EXPECT_THROW(r.read(), RowReadError) << r.what << " " << stored;
            // Restores the column before the next value, so a failure can come from one spoiled
            // column at a time.
            for (const SqlRow& row : original)
                exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column),
                    { row.at(1), row.at(0) }, { table });
        }
        // With the old values back the same call must succeed, which shows that the spoiled value
        // caused the throws above.
        EXPECT_NO_THROW(r.read()) << r.what;
    }
}

} // namespace
} // namespace tavlo::db::test
