/*
 * Checks the functions that write companions and read the rows back, on new files with the full
 * schema. The rule they share is that an absent member is not written: an insert leaves the column
 * to its default, and an update or a conflict keeps the stored value. Foreign keys are on, so a
 * price row needs its material stored first; in a new file the first material gets MID 1, and many
 * literals below rely on that.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

#include <map>

using namespace tavlo;
using namespace tavlo::db;

namespace {

// Whole seconds on purpose: dates are stored in seconds, so a value with milliseconds would not
// compare equal after it is read back.
const QDateTime kStatementsDay = QDateTime(QDate(2024, 7, 15), QTime(9, 30));

} // namespace

TEST(Statements, UpsertWritesOnlyTheGivenColumns)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" });
        // Both calls return 1, the MID, whether the row was inserted or met a conflict. The second
        // gives price4 alone, so 4.0 becomes 9.5, price1 and price3 stay at 2.0 and 3.0, and the
        // two unit prices hold their default 0.0.
        const qint64 first
            = upsertRow(c, MatPricesCompanion { .mid = 1, .price1 = 2.0, .price3 = 3.0, .price4 = 4.0 });
        const qint64 again = upsertRow(c, MatPricesCompanion { .mid = 1, .price4 = 9.5 });
        EXPECT_EQ(first, 1);
        EXPECT_EQ(again, 1);
        const auto rows = selectRows<MatPricesTable>(c, "SELECT * FROM tblMatPrices");
        // On failure ASSERT_EQ returns from the lambda alone, with no value, so a job that uses it
        // must return void.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (MatPrice { 1, 2.0, 3.0, 9.5, 0.0, 0.0 }));
    });
}

// A head saved again with its IID keeps the columns no partial row gives: CreatedAt and IsPost.
TEST(Statements, UpsertOfAStoredHeadKeepsCreatedAtAndIsPost)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        const SaleInvoicesCompanion head {
            .guid = "inv", .iType = 22, .iNum = 1, .iDate = kStatementsDay, .total = 10.0
        };
        const qint64 iid = upsertRow(c, head);
        // Sets values that neither head gives. Replacing the row, rather than updating it, would
        // put the current time and the default back in their place.
        c.execute("UPDATE tblSaleInvoice SET CreatedAt = 1000, IsPost = 1");
        // The whole head is given again because an upsert is checked as an insert, even when the
        // row exists.
        SaleInvoicesCompanion again = head;
        // With the IID present the second call conflicts with the stored row and updates it.
        again.iid = iid;
        again.total = 12.5;
        again.updatedAt = kStatementsDay;
        EXPECT_EQ(upsertRow(c, again), iid);
        const auto rows = selectRows<SaleInvoicesTable>(c, "SELECT * FROM tblSaleInvoice");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].createdAt, QDateTime::fromSecsSinceEpoch(1000));
        EXPECT_EQ(rows[0].isPost, 1);
        EXPECT_EQ(rows[0].total, 12.5);
        EXPECT_EQ(rows[0].updatedAt, kStatementsDay);
    });
}

TEST(Statements, UpsertOnAPairKey)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        // A conflict needs both parts of the key: (5, 2) comes twice and ends at 7.5, while (5, 3)
        // is a row of its own.
        upsertRow(c, MatBalancesCompanion { .mid = 5, .wid = 2, .fBalance = 3.0 });
        upsertRow(c, MatBalancesCompanion { .mid = 5, .wid = 2, .fBalance = 7.5 });
        upsertRow(c, MatBalancesCompanion { .mid = 5, .wid = 3, .fBalance = 1.0 });
        const auto rows = selectRows<MatBalancesTable>(c, "SELECT * FROM tblMatBalance ORDER BY WID");
        EXPECT_EQ(rows, (std::vector<MatBalance> { { 5, 2, 7.5 }, { 5, 3, 1.0 } }));
    });
}

// Many rows in few statements end as upsertRow one by one: repeats within a statement and across
// statements keep the last, and rows of other columns keep what they do not give.
TEST(Statements, UpsertRowsEndAsUpsertRowOneByOne)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        std::vector<MatBalancesCompanion> balances;
        std::map<std::pair<qint64, qint64>, double> expected;
        for (int i = 0; i < 250; ++i) {
            // Since 120 is even, a mid comes back with the same wid, so 250 rows make 120 pairs.
            // The pair (0, 1) comes from i = 0, 120 and 240 and must end at 240.0. Repeats lie 120
            // rows apart, and the map keeps the last value just as single upserts would.
            const qint64 mid = i % 120;
            const qint64 wid = 1 + i % 2;
            balances.push_back(MatBalancesCompanion { .mid = mid, .wid = wid, .fBalance = double(i) });
            expected[{ mid, wid }] = double(i);
        }
        // Stored before the batch and outside its mids 0 to 119, so the batch must leave it as it
        // is.
        upsertRow(c, MatBalancesCompanion { .mid = 500, .wid = 1, .fBalance = 4.0 });
        expected[{ 500, 1 }] = 4.0;
        upsertRows(c, balances);
        std::map<std::pair<qint64, qint64>, double> stored;
        for (const MatBalance& b : selectRows<MatBalancesTable>(c, "SELECT * FROM tblMatBalance"))
            stored[{ b.mid, b.wid }] = b.fBalance;
        EXPECT_EQ(stored, expected);

        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" });
        // Three rows for one key, each with other columns: price3 stays 3.0 from the first, price4
        // becomes 9.5 from the second, and price1 becomes 5.0 from the third. Filling absent
        // members with defaults to give the rows one shape would lose these values.
        upsertRows(c,
            std::vector<MatPricesCompanion> { { .mid = 1, .price1 = 2.0, .price3 = 3.0, .price4 = 4.0 },
                { .mid = 1, .price4 = 9.5 }, { .mid = 1, .price1 = 5.0 } });
        const auto prices = selectRows<MatPricesTable>(c, "SELECT * FROM tblMatPrices");
        ASSERT_EQ(prices.size(), 1u);
        EXPECT_EQ(prices[0], (MatPrice { 1, 5.0, 3.0, 9.5, 0.0, 0.0 }));
    });
}

TEST(Statements, UpsertNamesItsConflictTargetFromTheSchemaOnly)
{
    tavlo::test::SchemaDb db;
    EXPECT_THROW(db.run([](DbContext& c) {
        // The last argument names the conflict columns. Names go into the SQL text and cannot be
        // bound like values, so one that the schema does not know raises an error.
        return upsertRow(c, TavloMetaCompanion { .mKey = "k", .mValue = "v" }, { "Key) DO NOTHING; --" });
    }),
        AppError);
}

TEST(Statements, EmptyInsertTakesTheDefaultsAndEmptyUpdateWritesNothing)
{
    tavlo::test::SchemaDb db;
    QList<QSet<QString>> notices;
    // Connected before the first write, so the list holds the notices from the start.
    QObject::connect(&db.worker(), &DbWorker::tablesUpdated, [&](const QSet<QString>& t) { notices << t; });
    db.run([](DbContext& c) { insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" }); });
    // With no members given, the MID comes from the rowid, which starts at 1 in an empty table.
    // That matches the material just stored, so the foreign key holds.
    EXPECT_EQ(db.run([](DbContext& c) { return insertRow(c, MatPricesCompanion {}); }), 1);
    EXPECT_EQ(db.run([](DbContext& c) { return updateRows(c, MatsCompanion {}, "MID = ?", { 1 }); }), 0);
    // Leaves time for late notices, so that one wrongly sent for the empty update would show in
    // the list.
    tavlo::test::spinFor(50);
    EXPECT_EQ(notices, (QList<QSet<QString>> { { "tblMats" }, { "tblMatPrices" } }));
    EXPECT_EQ(
        db.run([](DbContext& c) { return selectRows<MatPricesTable>(c, "SELECT * FROM tblMatPrices"); }),
        (std::vector<MatPrice> { { 1, 0.0, 0.0, 0.0, 0.0, 0.0 } }));
}

TEST(Statements, UpdateChangesOnlyTheGivenColumnsOfTheSelectedRows)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        insertRow(c, HeldInvoicesCompanion { .iType = 22, .label = "أحمد", .json = "{\"a\":1}" });
        insertRow(c, HeldInvoicesCompanion { .iType = 20, .json = "{}" });
        // A fixed time far from now shows that the update below leaves CreatedAt alone.
        c.execute("UPDATE tblTavloHeld SET CreatedAt = 500");
        EXPECT_EQ(updateRows(c, HeldInvoicesCompanion { .json = "{\"a\":2}" }, "HID = ?", { 1 }), 1);
        const auto rows = selectRows<HeldInvoicesTable>(c, "SELECT * FROM tblTavloHeld ORDER BY HID");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (HeldInvoice { 1, 22, "أحمد", "{\"a\":2}", QDateTime::fromSecsSinceEpoch(500) }));
        EXPECT_EQ(rows[1].json, QStringLiteral("{}"));
        // A soft delete of a document's lines touches IsDelete alone.
        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" });
        // The two lines differ in GUID_Mat, so the condition on "d" below must mark the first and
        // leave the second.
        insertRow(c,
            MatMovesCompanion {
                .lnGuid = "l1", .guidMat = "d", .iType = 22, .mid = 1, .quant = 2, .mode = -1 });
        insertRow(c,
            MatMovesCompanion {
                .lnGuid = "l2", .guidMat = "e", .iType = 22, .mid = 1, .quant = 2, .mode = -1 });
        EXPECT_EQ(updateRows(c, MatMovesCompanion { .isDelete = 1 }, "GUID_Mat = ?", { "d" }), 1);
        const auto moves = selectRows<MatMovesTable>(c, "SELECT * FROM tblMatMoves ORDER BY VID");
        EXPECT_EQ(moves[0].isDelete, 1);
        EXPECT_EQ(moves[0].quant, 2.0);
        EXPECT_EQ(moves[1].isDelete, 0);
    });
}

TEST(Statements, AutoIncrementKeysAreNeverReused)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        insertRow(c, HeldInvoicesCompanion { .iType = 22, .json = "{}" });
        const qint64 second = insertRow(c, HeldInvoicesCompanion { .iType = 22, .json = "{}" });
        // Deletes the highest HID. A plain rowid key could hand that number out again, whereas
        // AUTOINCREMENT remembers the highest one ever used.
        c.execute("DELETE FROM tblTavloHeld WHERE HID = ?", { second });
        EXPECT_GT(insertRow(c, HeldInvoicesCompanion { .iType = 22, .json = "{}" }), second);
    });
}

TEST(Statements, SelectReadsJoinedRowsByPrefix)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" });
        insertRow(c, MatPricesCompanion { .mid = 1, .price4 = 5.0 });
        // Both tables have a MID, so each column is given a name with its table's prefix. The
        // empty braces are the bound values, and "p" makes the reader skip m.MID.
        const auto prices = selectRows<MatPricesTable>(c,
            "SELECT m.MID AS \"m.MID\", p.MID AS \"p.MID\", p.Price1 AS \"p.Price1\", p.Price3 AS "
            "\"p.Price3\", "
            "p.Price4 AS \"p.Price4\", p.PriceU1 AS \"p.PriceU1\", p.PriceU2 AS \"p.PriceU2\" "
            "FROM tblMats m JOIN tblMatPrices p ON p.MID = m.MID",
            {}, "p");
        EXPECT_EQ(prices, (std::vector<MatPrice> { { 1, 0.0, 0.0, 5.0, 0.0, 0.0 } }));
    });
}

// Rows of changing members, one KeyedUpdate for all of them: after each, its item reads as the item
// updateRows wrote, value and type alike.
TEST(Statements, KeyedUpdateWritesWhatUpdateRowsWrites)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        const qint64 plain = insertRow(c, MatsCompanion { .guid = "a", .aNa = "صنف" });
        const qint64 keyed = insertRow(c, MatsCompanion { .guid = "b", .aNa = "صنف" });
        // Lists the cells of one item as text, without MID and GUID, which differ between the two
        // items. Reals are marked, so 12 and 12.0 differ here whatever their texts look like. The
        // row is dereferenced unchecked, so the mid must exist.
        const auto stored = [&c](qint64 mid) {
            QStringList cells;
            const SqlRow row = *c.selectFirst("SELECT * FROM tblMats WHERE MID = ?", { mid });
            for (int i = 0; i < row.size(); ++i) {
                if (row.nameAt(i) != "MID" && row.nameAt(i) != "GUID")
                    cells << row.nameAt(i) + (row.at(i).isReal() ? "=real " : "=") + row.at(i).debugText();
            }
            return cells;
        };
        const MatsCompanion sugar { .updatedAt = kStatementsDay, .code = "100", .aNa = "سكر", .uid = 3 };
        MatsCompanion boxed = sugar;
        boxed.uid2 = nullptr;
        boxed.cu2 = 12.5;
        // The set of members changes from row to row, so a value bound for one row must not reach
        // the next: the last row gives taxRate alone and must leave the name and units as the
        // fourth row set them. NULL also appears as a given value, in uid2 and later in uid.
        const std::vector<MatsCompanion> rows {
            sugar,
            boxed,
            { .isDelete = 1, .eNa = "Sugar" },
            { .isDelete = 0, .code = "", .aNa = "أرز", .uid = nullptr, .uid2 = 4, .catId = 9 },
            { .taxRate = 5.0 },
        };
        // The key column is fixed here, and the key's value comes with each call.
        KeyedUpdate<MatsCompanion> update(c, "MID");
        for (const MatsCompanion& row : rows) {
            // Applies the same row to both items, one through each way of writing, and compares
            // the counts of changed rows before the contents.
            EXPECT_EQ(update(row, keyed), updateRows(c, row, "MID = ?", { plain }));
            EXPECT_EQ(stored(keyed), stored(plain)) << row.toString().toStdString();
        }
        EXPECT_EQ(update(MatsCompanion { .eNa = "x" }, 999), 0) << "no row of that key";
        EXPECT_EQ(update(MatsCompanion {}, keyed), 0) << "no members, nothing written";
        EXPECT_THROW(update(MatsCompanion { .aNa = nullptr }, keyed), InvalidDataError);
        // The plain item did not get the refused row, so equality shows that the keyed one is
        // unchanged too.
        EXPECT_EQ(stored(keyed), stored(plain)) << "a refused row writes nothing";
    });
}

// An upsert sets again only what its conflict target does not name; one that carries nothing else
// still finds and returns its row.
TEST(Statements, UpsertOfTheKeyAloneKeepsTheRowAndGivesItsId)
{
    tavlo::test::SchemaDb db;
    db.run([](DbContext& c) {
        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف" });
        upsertRow(c, MatPricesCompanion { .mid = 1, .price1 = 2.0 });
        // mid is the conflict column and the sole member, so nothing is left to set, yet the call
        // must still return 1 and keep price1 at 2.0.
        EXPECT_EQ(upsertRow(c, MatPricesCompanion { .mid = 1 }), 1);
        // A row with the key alone stands before one that also gives price3, so the batch must
        // handle both forms: price3 becomes 3.0 and price1 stays 2.0.
        upsertRows(c, std::vector<MatPricesCompanion> { { .mid = 1 }, { .mid = 1, .price3 = 3.0 } });
        EXPECT_EQ(selectRows<MatPricesTable>(c, "SELECT * FROM tblMatPrices"),
            (std::vector<MatPrice> { { 1, 2.0, 3.0, 0.0, 0.0, 0.0 } }));
    });
}
