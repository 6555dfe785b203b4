/*
 * Tries small writes against a seeded database and checks which SQLite constraint refuses each of
 * them, or that it is accepted. Every case gets a database of its own: seed fills it, the rows are
 * counted, the write runs in a transaction, and the error code is compared with the expected one.
 * After a refusal the count must be what it was before. The cases rely on the keys and GUIDs that
 * seed writes, so a change there has to be carried into the cases.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace tavlo;
using namespace tavlo::db;

namespace {

// An item, a party and a count draft with one line, all with key 1.
void seed(DbContext& c)
{
    // Rows that others refer to go in first: the item before its price row and its move, the draft
    // before its count line. Being the first rows of their tables, they get key 1, which the later
    // rows and the cases use.
    insertRow(c, MatsCompanion { .guid = "m1", .aNa = "صنف" });
    insertRow(c, MatPricesCompanion { .mid = 1 });
    insertRow(c, CustSuppCompanion { .guid = "p1", .mType = 1, .aNa = "زبون" });
    insertRow(c, CountDraftsCompanion { .num = 1 });
    insertRow(c, CountDraftLinesCompanion { .cdid = 1, .mid = 1, .bookQty = 0, .countQty = 1 });
    insertRow(c, TavloMetaCompanion { .mKey = "k", .mValue = "v" });
    insertRow(c, MatBalancesCompanion { .mid = 1, .wid = 1, .fBalance = 2.0 });
    insertRow(c,
        SaleInvoicesCompanion {
            .guid = "inv", .iType = 22, .iNum = 1, .iDate = QDateTime::currentDateTime() });
    insertRow(c,
        MatMovesCompanion {
            .lnGuid = "ln", .guidMat = "inv", .iType = 22, .mid = 1, .quant = 1, .mode = -1 });
}

// Rows over all tables: a refused write leaves it as it was.
qint64 totalRows(DbContext& c)
{
    // The names come from the schema's own table list, so a table added there is counted without a
    // change here.
    qint64 n = 0;
    for (const TableDescription* t : AppDatabaseSchema::tables())
        n += c.scalar("SELECT COUNT(*) FROM " + t->actualName()).toInt();
    return n;
}

} // namespace

TEST(Constraints, TheFileRefusesWhatBreaksItsKeys)
{
    // The text in what is printed when a case fails. The write is a std::function so that a case
    // can capture the shared date.
    struct Case {
        const char* what;
        std::function<void(DbContext&)> write;
        int code; // 0: accepted
    };
    const QDateTime now = QDateTime::currentDateTime();
    const Case cases[] = {
        { "second currency with the same GUID",
            [](DbContext& c) {
                // The first insert succeeds and the second fails, so the unchanged count shows
                // that the first was rolled back too.
                insertRow(c, CListCompanion { .guid = "g", .aNa = "a" });
                insertRow(c, CListCompanion { .guid = "g", .aNa = "b" });
            },
            SQLITE_CONSTRAINT_UNIQUE },
        { "second item with the same GUID",
            [](DbContext& c) { insertRow(c, MatsCompanion { .guid = "m1", .aNa = "x" }); },
            SQLITE_CONSTRAINT_UNIQUE },
        { "second invoice with the same Guid",
            [&](DbContext& c) {
                // The number differs from the seeded invoice, which leaves the Guid as the only
                // thing repeated.
                insertRow(c, SaleInvoicesCompanion { .guid = "inv", .iType = 22, .iNum = 2, .iDate = now });
            },
            SQLITE_CONSTRAINT_UNIQUE },
        { "the same Guid in the other invoice table",
            [&](DbContext& c) {
                // Guids are unique within one table, not across the two invoice tables.
                insertRow(c, BayInvoicesCompanion { .guid = "inv", .iType = 20, .iNum = 1, .iDate = now });
            },
            0 },
        { "second move with the same line GUID",
            [](DbContext& c) {
                // The refusal is about the line GUID alone; that no head is called x does not
                // matter to the table.
                insertRow(c,
                    MatMovesCompanion {
                        .lnGuid = "ln", .guidMat = "x", .iType = 22, .mid = 1, .quant = 1, .mode = -1 });
            },
            SQLITE_CONSTRAINT_UNIQUE },
        { "move of a missing item",
            [](DbContext& c) {
                // The line GUID is new here, so the missing item 7 is what gets the move refused.
                insertRow(c,
                    MatMovesCompanion {
                        .lnGuid = "l2", .guidMat = "x", .iType = 22, .mid = 7, .quant = 1, .mode = -1 });
            },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "price row of a missing item", [](DbContext& c) { insertRow(c, MatPricesCompanion { .mid = 7 }); },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "price row moved to a missing item",
            [](DbContext& c) { updateRows(c, MatPricesCompanion { .mid = 7 }, "MID = ?", { 1 }); },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "second price row of an item", [](DbContext& c) { insertRow(c, MatPricesCompanion { .mid = 1 }); },
            SQLITE_CONSTRAINT_PRIMARYKEY },
        { "picture of a missing item",
            [](DbContext& c) { insertRow(c, MatImagesCompanion { .mid = 7, .image = "x" }); },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "item removed while its rows name it",
            [](DbContext& c) { c.execute("DELETE FROM tblMats WHERE MID = 1"); },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "voucher of a missing party",
            [&](DbContext& c) {
                // The seed makes only party 1, so 9 names nobody.
                insertRow(c,
                    TakePaymentsCompanion {
                        .guid = "v", .pType = 7, .pNum = 1, .pDate = now, .csId = 9, .total = 1 });
            },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "voucher without a party",
            [&](DbContext& c) {
                // SQLite does not check a foreign key whose column is NULL, so a voucher may do
                // without a party.
                insertRow(c,
                    TakePaymentsCompanion {
                        .guid = "v", .pType = 8, .pNum = 1, .pDate = now, .csId = nullptr, .total = 1 });
            },
            0 },
        { "party removed while a voucher names it",
            [&](DbContext& c) {
                // No seeded row names the party, so the case first adds a voucher that does. When
                // the delete is refused, the voucher is rolled back with it.
                insertRow(c,
                    TakePaymentsCompanion {
                        .guid = "v", .pType = 7, .pNum = 1, .pDate = now, .csId = 1, .total = 1 });
                c.execute("DELETE FROM tblCustSupp WHERE MID = 1");
            },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "count line of a missing draft",
            [](DbContext& c) {
                insertRow(c, CountDraftLinesCompanion { .cdid = 5, .mid = 2, .bookQty = 0, .countQty = 1 });
            },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "draft removed before its lines",
            [](DbContext& c) { c.execute("DELETE FROM tblTavloCount WHERE CDID = 1"); },
            SQLITE_CONSTRAINT_FOREIGNKEY },
        { "draft removed after its lines",
            [](DbContext& c) {
                // The lines have to go first: deleting the draft does not take them along, as the
                // case before shows.
                c.execute("DELETE FROM tblTavloCountLine WHERE CDID = 1");
                c.execute("DELETE FROM tblTavloCount WHERE CDID = 1");
            },
            0 },
        { "the same item twice in one draft",
            [](DbContext& c) {
                // The key is the pair of draft and item; a different counted quantity does not
                // make it a new line.
                insertRow(c, CountDraftLinesCompanion { .cdid = 1, .mid = 1, .bookQty = 0, .countQty = 2 });
            },
            SQLITE_CONSTRAINT_UNIQUE },
        { "the same item in another draft",
            [](DbContext& c) {
                // The seeded draft has key 1, so this one gets 2, which the line below counts on.
                insertRow(c, CountDraftsCompanion { .num = 2 });
                insertRow(c, CountDraftLinesCompanion { .cdid = 2, .mid = 1, .bookQty = 0, .countQty = 2 });
            },
            0 },
        { "a meta key twice",
            [](DbContext& c) { insertRow(c, TavloMetaCompanion { .mKey = "k", .mValue = "w" }); },
            SQLITE_CONSTRAINT_PRIMARYKEY },
        { "a sample GUID twice",
            [](DbContext& c) {
                // The GUID is this table's primary key, and SQLite has a code of its own for that.
                // Items have a numeric key beside their GUID, so a repeated GUID gives the UNIQUE
                // code there.
                insertRow(c, TavloSamplesCompanion { .guid = "s" });
                insertRow(c, TavloSamplesCompanion { .guid = "s" });
            },
            SQLITE_CONSTRAINT_PRIMARYKEY },
        { "a plain insert of a stored opening pair",
            [](DbContext& c) { insertRow(c, MatBalancesCompanion { .mid = 1, .wid = 1, .fBalance = 5.0 }); },
            SQLITE_CONSTRAINT_PRIMARYKEY },
        { "NULL through plain SQL", [](DbContext& c) { c.execute("UPDATE tblMats SET ANa = NULL"); },
            SQLITE_CONSTRAINT_NOTNULL },
        { "numbers are not unique",
            [&](DbContext& c) {
                // Each pair shares its number and differs in its GUID, for transfers as well as
                // for settlements.
                insertRow(
                    c, MatTransfersCompanion { .guid = "t1", .rNo = 1, .rDate = now, .wid = 1, .wid2 = 2 });
                insertRow(
                    c, MatTransfersCompanion { .guid = "t2", .rNo = 1, .rDate = now, .wid = 1, .wid2 = 2 });
                insertRow(c, SettlementsCompanion { .guid = "s1", .sNum = 1, .sDate = now });
                insertRow(c, SettlementsCompanion { .guid = "s2", .sNum = 1, .sDate = now });
            },
            0 },
    };
    // A new database for every case keeps the rows of an accepted write out of the cases that
    // follow.
    for (const Case& k : cases) {
        tavlo::test::SchemaDb db;
        db.run(seed);
        const qint64 before = db.run(totalRows);
        try {
            // The transaction makes a case with several steps count as a whole; without it the
            // steps before the refused one would stay in the file.
            db.run([&](DbContext& c) { c.transaction([&] { k.write(c); }); });
            // Reached only if nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_EQ(k.code, 0) << k.what << ": accepted";
        } catch (const SqliteError& e) {
            // The extended code tells a unique key from a foreign key, where the basic code is the
            // same for both. An accepted case that throws fails here, as its expected code is 0.
            EXPECT_EQ(e.extendedCode(), k.code) << k.what << ": " << e.message().toStdString();
        }
        // Accepted writes may change the number of rows, so the count is compared for refusals
        // alone.
        if (k.code != 0) {
            EXPECT_EQ(db.run(totalRows), before) << k.what;
        }
    }
}
