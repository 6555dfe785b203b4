/*
 * Checks which members of a partial row are refused, and with what message: first raw cells for
 * each table of the schema, then typed companions, then the error that checkIntegrity throws. The
 * last argument of a check picks the rules for an insert (true) or an update (false). Failures
 * come back as a list in column order, so the tests compare whole lists. The final test goes
 * through insertRow, updateRows and upsertRow to show that the check comes before the statement.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

using namespace tavlo;
using namespace tavlo::db;

namespace {

// Compared character for character with the validator's message, and repeated inside the long text
// that the error test expects, so a change of wording has to be made in both places.
const QString kRequired = QStringLiteral("This value was required, but isn't present");
const QString kNotNull = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

// Drops the messages but keeps order and repeats, so comparing the result with a list also checks
// the column order.
QStringList membersOf(const IntegrityFailures& failures)
{
    QStringList out;
    for (const auto& f : failures)
        out << f.member;
    return out;
}

} // namespace

// What an insert that gives nothing lacks, table by table, in column order.
TEST(IntegrityCheck, EmptyInsertNamesEveryRequiredMemberInColumnOrder)
{
    // The lists hold member names, not column names. A member belongs here when its column is NOT
    // NULL and nothing can fill it: tblTavloCountLine lacks its ID (auto-increment) and CountedAt
    // (default), which leaves four. tblMatPrices lacks nothing, because its prices default to 0.0
    // and SQLite fills a single INTEGER primary key by itself.
    const std::pair<const char*, QStringList> cases[] = {
        { "tblCList", { "guid", "aNa" } },
        { "tblUnits", { "guid", "aNa" } },
        { "tblEmpProf", { "guid", "aNa", "tp" } },
        { "tblExpenses", { "guid", "aNa" } },
        { "tblXCenter", { "guid", "aNa" } },
        { "tblXCenterDetails", { "guid", "xId", "aNa" } },
        { "tblMats", { "guid", "aNa" } },
        { "tblMatImage", { "mid", "image" } },
        { "tblMatCategory", { "guid", "aNa" } },
        { "tblMatPrices", {} },
        { "tblCustSupp", { "guid", "mType", "aNa" } },
        { "tblSaleInvoice", { "guid", "iType", "iNum", "iDate" } },
        { "tblBayInvoice", { "guid", "iType", "iNum", "iDate" } },
        { "tblMatMoves", { "lnGuid", "guidMat", "iType", "mid", "quant", "mode" } },
        { "tblTakePayment", { "guid", "pType", "pNum", "pDate", "total" } },
        { "tblMatSettlement", { "guid", "sNum", "sDate" } },
        { "tblTavloHeld", { "iType", "json" } },
        { "tblTavloMeta", { "mKey", "mValue" } },
        { "tblTavloSample", { "guid" } },
        { "tblTavloCount", { "num" } },
        { "tblTavloCountLine", { "cdid", "mid", "bookQty", "countQty" } },
        { "tblStocks", { "guid", "aNa" } },
        { "tblMatBalance", { "mid", "wid" } },
        { "tblMatTransfer", { "guid", "rNo", "rDate", "wid", "wid2" } },
    };
    // Forces a new table to get an entry above; the loop alone would pass over a table that no
    // case names.
    ASSERT_EQ(std::size(cases), AppDatabaseSchema::tables().size());
    for (const auto& [name, required] : cases) {
        const TableDescription* table = AppDatabaseSchema::table(QString::fromLatin1(name));
        // An unknown name gives a null pointer, so the test has to stop here before the table is
        // used.
        ASSERT_TRUE(table) << name;
        // One untouched cell per column stands for a member that was not given, which differs from
        // one given as NULL.
        const Cells none(table->columns().size());
        const IntegrityFailures failures = table->validateCells(none, true);
        EXPECT_EQ(membersOf(failures), required) << name;
        // Checks the kind of failure too: the NOT NULL message here would mean that an absent cell
        // was taken for NULL.
        for (const auto& f : failures)
            EXPECT_EQ(f.message, kRequired);
        EXPECT_TRUE(table->validateCells(none, false).empty()) << name << ": an update requires nothing";
    }
}

// A field is absent, NULL or a value. Absent fails on an insert when nothing can fill the column,
// but on an update it means that the column is left alone. NULL in a NOT NULL column fails in both
// modes.
TEST(IntegrityCheck, AbsentNullAndValueOnInsertAndUpdate)
{
    struct Case {
        const char* what;
        CListCompanion row;
        bool insert;
        IntegrityFailures expected;
    };
    const QString g = QStringLiteral("g-1");
    const QString n = QStringLiteral("دولار");
    // A default does not excuse an explicit NULL, as the price case shows, because SQLite uses the
    // default only for a column that is left out. One list can mix both messages: a NULL guid and
    // an absent aNa give kNotNull, then kRequired, in column order. cid may be left out of an
    // insert, yet may not be set to NULL.
    const Case cases[] = {
        { "insert with both required", { .guid = g, .aNa = n }, true, {} },
        { "insert without both", { .code = "$" }, true, { { "guid", kRequired }, { "aNa", kRequired } } },
        { "insert with NULL guid", { .guid = nullptr, .aNa = n }, true, { { "guid", kNotNull } } },
        { "insert with NULL in a defaulted column", { .guid = g, .aNa = n, .price = nullptr }, true,
            { { "price", kNotNull } } },
        { "insert NULL before a missing one", { .guid = nullptr }, true,
            { { "guid", kNotNull }, { "aNa", kRequired } } },
        { "update leaving required ones absent", { .price = 2.5 }, false, {} },
        { "update with NULL name", { .aNa = nullptr }, false, { { "aNa", kNotNull } } },
        { "update with NULL key and flag", { .isDelete = nullptr, .cid = nullptr }, false,
            { { "isDelete", kNotNull }, { "cid", kNotNull } } },
        { "empty update", {}, false, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CListTable::instance().validateIntegrity(c.row, c.insert), c.expected) << c.what;
}

TEST(IntegrityCheck, NullIsAllowedWhereTheColumnIs)
{
    EXPECT_TRUE(MatsTable::instance()
                    .validateIntegrity({ .guid = "g", .aNa = "a", .uid = nullptr, .catId = nullptr }, true)
                    .empty());
    // Checked as an update so that the members an insert of a move requires, such as lnGuid and
    // quant, can stay out of the row.
    EXPECT_TRUE(
        MatMovesTable::instance().validateIntegrity({ .vDate = nullptr, .wid = nullptr }, false).empty());
    EXPECT_EQ(MatMovesTable::instance().validateIntegrity({ .mode = nullptr }, false),
        (IntegrityFailures { { "mode", kNotNull } }));
}

TEST(IntegrityCheck, ErrorTextShowsThePartialRowAndEachFailure)
{
    try {
        checkIntegrity(CListCompanion { .code = "$" }, true);
        // Without this line the test would pass when nothing is thrown, since the expectations
        // stand in the handler.
        FAIL() << "no error";
    } catch (const InvalidDataError& e) {
        // The row is printed with its absent members too, in column order, and each failure gets a
        // line of its own that ends in a line break, the last one included.
        EXPECT_EQ(e.message(),
            QStringLiteral(
                "Sorry, CListCompanion(createdAt: Value.absent(), updatedAt: Value.absent(), "
                "isDelete: Value.absent(), cid: Value.absent(), guid: Value.absent(), "
                "aNa: Value.absent(), eNa: Value.absent(), code: Value($), price: Value.absent(), "
                "isMain: Value.absent(), subCnt: Value.absent()) cannot be used for that because: \n"
                "• guid: This value was required, but isn't present\n"
                "• aNa: This value was required, but isn't present\n"));
        EXPECT_EQ(e.failures().size(), 2u);
    }
}

// The check runs before any SQL: a file without tables still gives the check's error, and a
// refused statement writes nothing.
TEST(IntegrityCheck, FailureStopsBeforeAnySql)
{
    // Without tables, a statement that got as far as SQLite would meet a missing table instead of
    // giving InvalidDataError.
    tavlo::test::SchemaDb bare(false);
    EXPECT_THROW(bare.run([](DbContext& c) { return insertRow(c, UnitsCompanion { .aNa = "قطعة" }); }),
        InvalidDataError);
    EXPECT_THROW(bare.run([](DbContext& c) {
        return updateRows(c, UnitsCompanion { .aNa = nullptr }, "UID = ?", { 1 });
    }),
        InvalidDataError);

    tavlo::test::SchemaDb db;
    // The absent aNa is refused, which shows that an upsert is checked by the insert rules, even
    // though it may end as an update.
    EXPECT_THROW(
        db.run([](DbContext& c) { return upsertRow(c, StocksCompanion { .guid = "g" }); }), InvalidDataError);
    EXPECT_EQ(db.run([](DbContext& c) { return c.scalar("SELECT COUNT(*) FROM tblStocks").toInt(); }), 0);
}
