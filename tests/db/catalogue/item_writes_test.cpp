/*
 * Tests how the catalogue saves items, reports what uses them and deletes them. The save tests go
 * through saveItem, then read back the prices, the opening cost in the meta table, the store
 * openings or the move costs to see which of them the save touched. The use and delete tests share
 * a fixture whose items are tied to documents, openings, count drafts and parked tickets; itemUses
 * must name those ties, and deleteItems must pass over the items that have one. The last test
 * traces the SQL of a large delete to see how it is split.
 */
#include "catalogue_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include <sqlite3.h>

namespace tavlo::db::test {
namespace {

class ItemWritesTest : public CatalogueTest {
protected:
    // The sale price lands in price4 and the cost in price1, while u2 lands in priceU1 and u3 in
    // priceU2, so the numbers in the names are one apart. The row is taken by value, so a test can
    // save the same companion twice.
    qint64 save(MatsCompanion row, double sale, double cost, double u2 = 0, double u3 = 0)
    {
        return await(db().catalogue().saveItem(std::move(row), sale, cost, u2, u3));
    }
    static MatsCompanion named(const QString& aNa)
    {
        MatsCompanion m;
        m.aNa = aNa;
        return m;
    }
    // Only the id is set, which makes the save an update; columns left unset must keep their
    // stored values.
    static MatsCompanion editing(qint64 mid)
    {
        MatsCompanion m;
        m.mid = mid;
        return m;
    }
    // Dereferences the result unchecked, so the id must exist.
    MatPrice priceOf(qint64 mid) { return await(db().catalogue().itemById(mid))->price; }
    // The cost is kept as text under a key made from the item id. No value means that none was
    // recorded, which differs from a recorded "0".
    std::optional<QString> openingCost(qint64 mid)
    {
        return await(db().metaGet(QStringLiteral("fifoOpen:%1").arg(mid)));
    }
    // Writes Price1 directly, so the basis can differ from the cost that was last saved.
    void setBasis(qint64 mid, double price1)
    {
        exec("UPDATE tblMatPrices SET Price1 = ? WHERE MID = ?", { price1, mid }, { "tblMatPrices" });
    }
    void clearOpeningCost(qint64 mid)
    {
        exec("DELETE FROM tblTavloMeta WHERE Key = ?", { QStringLiteral("fifoOpen:%1").arg(mid) },
            { "tblTavloMeta" });
    }
    double moveCost(qint64 vid)
    {
        return scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { vid }).toReal();
    }
};

TEST_F(ItemWritesTest, ANewItemGetsAGuidItsPricesAndAnOpeningCostEvenOfZero)
{
    const qint64 mid = save(named("صابون"), 5, 0, 50, 500);
    const ItemView v = *await(db().catalogue().itemById(mid));
    // A GUID has 36 characters when written with hyphens and without braces.
    EXPECT_EQ(v.mat.guid.size(), 36);
    EXPECT_EQ(v.mat.aNa, "صابون");
    EXPECT_EQ(v.price.price1, 0.0);
    EXPECT_EQ(v.price.price3, 0.0);
    EXPECT_EQ(v.price.price4, 5.0);
    EXPECT_EQ(v.price.priceU1, 50.0);
    EXPECT_EQ(v.price.priceU2, 500.0);
    EXPECT_EQ(openingCost(mid), "0");

    MatsCompanion given = named("ب");
    given.guid = QStringLiteral("g-1");
    EXPECT_EQ(await(db().catalogue().itemById(save(given, 0, 1)))->mat.guid, "g-1");
}

TEST_F(ItemWritesTest, TheCostBasisSurvivesASaveThatKeepsTheCost)
{
    const qint64 mid = save(named("أ"), 10, 4);
    // As a later purchase would leave it.
    setBasis(mid, 6);
    clearOpeningCost(mid);
    MatsCompanion edit = editing(mid);
    edit.eNa = QStringLiteral("A");
    // The cost is 4 as in the first save, while the basis is now 6. Were the cost compared with
    // the basis, this would pass for a change and 4 would overwrite the 6.
    EXPECT_EQ(save(edit, 11, 4), mid);
    EXPECT_EQ(priceOf(mid).price1, 6.0);
    EXPECT_EQ(priceOf(mid).price4, 11.0);
    EXPECT_FALSE(openingCost(mid)) << "an unchanged cost records nothing";
    EXPECT_EQ(await(db().catalogue().itemById(mid))->mat.aNa, "أ") << "only the given columns are written";

    // A changed cost replaces the basis and, for an item never bought, the opening cost.
    save(editing(mid), 11, 5);
    EXPECT_EQ(priceOf(mid).price1, 5.0);
    EXPECT_EQ(openingCost(mid), "5");
}

TEST_F(ItemWritesTest, AZeroBasisTakesTheCostEvenWhenTheCostIsUnchanged)
{
    const qint64 mid = save(named("أ"), 10, 4);
    setBasis(mid, 0);
    // The same save with a basis of 6 would leave it alone; a basis of 0 counts as not set, so the
    // cost of 4 fills it.
    save(editing(mid), 10, 4);
    EXPECT_EQ(priceOf(mid).price1, 4.0);
}

TEST_F(ItemWritesTest, ABoughtItemKeepsItsOpeningCost)
{
    const qint64 mid = save(named("أ"), 10, 4);
    // A move of type 20 makes the item a bought one. The new cost of 9 then replaces the basis,
    // but the opening cost stays at 4.
    move(mid, 20, 1, 1);
    save(editing(mid), 10, 9);
    EXPECT_EQ(priceOf(mid).price1, 9.0);
    EXPECT_EQ(openingCost(mid), "4");
}

TEST_F(ItemWritesTest, ACostChangeRecostsTheMovesOfAnItemNeverBought)
{
    MatsCompanion row = named("أ");
    row.fBalance = 10.0;
    const qint64 mid = save(row, 10, 4);
    // A move of type 22 is no purchase, so the item still counts as never bought and this line
    // must take the new cost of 7.
    const qint64 sale = move(mid, 22, 2, -1);
    save(editing(mid), 10, 7);
    EXPECT_DOUBLE_EQ(moveCost(sale), 7.0);
}

TEST_F(ItemWritesTest, TheOpeningQuantityGoesToTheMainStoreOnlyWhenGiven)
{
    MatsCompanion row = named("أ");
    row.fBalance = 10.0;
    const qint64 mid = save(row, 1, 1);
    EXPECT_EQ(await(db().stock().openingsOf(mid)), (StockDb::StockMap { { main, 10.0 } }));
    EXPECT_EQ(await(db().catalogue().itemById(mid))->stock, 10.0);

    // Without FBalance the store rows stay as they are.
    const qint64 branch = addStore("فرع");
    // Splits the opening of 10 over two stores, so a save that wrote it again to the main store
    // would show as 10 instead of 4.
    await(db().stock().saveOpenings(mid, { { main, 4.0 }, { branch, 6.0 } }));
    save(editing(mid), 2, 1);
    EXPECT_EQ(await(db().stock().openingsOf(mid)), (StockDb::StockMap { { main, 4.0 }, { branch, 6.0 } }));

    MatsCompanion more = editing(mid);
    // The given figure is the total over the stores: the branch keeps its 6 and the main store
    // takes the rest, 12 - 6 = 6.
    more.fBalance = 12.0;
    save(more, 2, 1);
    EXPECT_EQ(await(db().stock().openingsOf(mid)), (StockDb::StockMap { { main, 6.0 }, { branch, 6.0 } }));
}

TEST_F(ItemWritesTest, AFailedSaveWritesNothing)
{
    MatsCompanion bad = named("أ");
    bad.guid = QStringLiteral("same");
    save(bad, 1, 1);
    // The companion has no id, so this is a second insert with the same GUID and it must fail. The
    // counts below show that neither an item nor a price row is left behind.
    EXPECT_ANY_THROW(save(bad, 1, 1));
    EXPECT_EQ(count("tblMats"), 1);
    EXPECT_EQ(count("tblMatPrices"), 1);
}

// ---- Uses and deletes

class ItemUsesTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        moved = item("متحرك");
        move(moved, 22, 1, -1);
        deadMove = item("حركة محذوفة");
        // Its only move is flagged as deleted, so the item must count as unused.
        move(deadMove, 22, 1, -1, /*isDelete*/ 1);
        NewItem n;
        n.fBalance = 3;
        opened = item(n);
        inStore = item("في مستودع");
        // Gives the item a store row but no FBalance of its own; either one alone counts as an
        // opening.
        exec("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 2)", { inStore, main },
            { "tblMatBalance" });
        counted = item("معدود");
        // The count lines below refer to this draft as CDID 1, so it has to be the first one
        // inserted.
        exec("INSERT INTO tblTavloCount (Num) VALUES (1)", {}, { "tblTavloCount" });
        // Both quantities are zero: being on the draft is what counts, not the amount.
        exec("INSERT INTO tblTavloCountLine (CDID, MID, BookQty, CountQty) VALUES (1, ?, 0, 0)", { counted },
            { "tblTavloCountLine" });
        parked = item("معلق");
        loose = item("حر");
        everything = item("كل شيء");
        move(everything, 20, 1, 1);
        exec("INSERT INTO tblTavloCountLine (CDID, MID, BookQty, CountQty) VALUES (1, ?, 0, 0)",
            { everything }, { "tblTavloCountLine" });
        exec("UPDATE tblMats SET FBalance = 1 WHERE MID = ?", { everything }, { "tblMats" });
        // The "mid" as text or as a real number is not an item id.
        const QString ticket
            = QStringLiteral(R"({"lines":[{"mid":%1},{"mid":"%2"},{"mid":%2.0},5,{"mid":%3}]})")
                  .arg(parked)
                  .arg(loose)
                  .arg(everything);
        // The ticket also holds a bare 5 among its lines; the reader must step over it, because
        // the line for "everything" comes after it.
        exec("INSERT INTO tblTavloHeld (IType, Json) VALUES (22, ?)", { ticket }, { "tblTavloHeld" });
        // Text that is not JSON must be passed over without making the whole query fail.
        exec("INSERT INTO tblTavloHeld (IType, Json) VALUES (22, 'not json')", {}, { "tblTavloHeld" });
        // Here the lines are a bare array, not under "lines", so this ticket does not make "loose"
        // a used item.
        exec("INSERT INTO tblTavloHeld (IType, Json) VALUES (22, ?)",
            { QStringLiteral("[{\"mid\":%1}]").arg(loose) }, { "tblTavloHeld" });
    }
    qint64 moved = 0, deadMove = 0, opened = 0, inStore = 0, counted = 0, parked = 0, loose = 0,
           everything = 0;
};

TEST_F(ItemUsesTest, EachSourceGivesItsReasonInOrder)
{
    // The items "loose" and "deadMove" are absent, since an item without a use gets no entry at
    // all. The reasons of "everything" also fix the order within an entry.
    const ItemUses expected {
        { moved, { ItemUse::documents } },
        { opened, { ItemUse::opening } },
        { inStore, { ItemUse::opening } },
        { counted, { ItemUse::countDraft } },
        { parked, { ItemUse::parked } },
        { everything, { ItemUse::documents, ItemUse::opening, ItemUse::countDraft, ItemUse::parked } },
    };
    EXPECT_EQ(await(db().catalogue().itemUses()), expected);
    // A filter keeps only the asked ids.
    EXPECT_EQ(await(db().catalogue().itemUses(std::vector<qint64> { parked, loose, 999 })),
        (ItemUses { { parked, { ItemUse::parked } } }));
    // An empty filter asks for no ids and gives nothing, whereas leaving the filter out asks for
    // every item.
    EXPECT_TRUE(await(db().catalogue().itemUses(std::vector<qint64> {})).empty());
}

TEST_F(ItemUsesTest, OnlyUnusedItemsAreDeletedEachOnce)
{
    const std::vector<qint64> asked { moved, loose, deadMove, opened, loose, inStore, counted, parked,
        everything, 999 };
    // The answer keeps the order asked, lists the repeated "loose" once and includes 999, which
    // has no row but is not in use either.
    EXPECT_EQ(await(db().catalogue().deleteItems(asked)), (std::vector<qint64> { loose, deadMove, 999 }));
    const struct {
        qint64 mid;
        int isDelete;
    } expected[] = { { moved, 0 }, { loose, 1 }, { deadMove, 1 }, { opened, 0 }, { inStore, 0 },
        { counted, 0 }, { parked, 0 }, { everything, 0 } };
    for (const auto& k : expected)
        EXPECT_EQ(await(db().catalogue().itemById(k.mid))->mat.isDelete, k.isDelete) << k.mid;

    EXPECT_FALSE(await(db().catalogue().deleteItem(parked)));
    // A refused delete is no error, and an unknown id is "not in use".
    EXPECT_TRUE(await(db().catalogue().deleteItem(12345)));
}

TEST_F(CatalogueTest, DeletesRunInSlicesOfFiveHundred)
{
    std::vector<qint64> ids;
    // One transaction around all 1200 inserts avoids a commit for each row.
    await(db().run([&ids](DbContext& c) {
        c.transaction([&] {
            for (int i = 0; i < 1200; ++i) {
                ids.push_back(c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, 'x')"),
                    { newGuid() }, { QStringLiteral("tblMats") }));
            }
        });
    }));
    struct Trace {
        std::vector<int> sizes;
    };
    // SQLite gets only a raw pointer to this, so it must stay alive until the trace is switched
    // off below.
    auto trace = std::make_shared<Trace>();
    await(db().run([trace](DbContext& c) {
        // A trace belongs to one connection, so it is set through run, on the handle that the
        // catalogue's jobs use.
        sqlite3_trace_v2(
            c.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* p, void*) {
                auto* stmt = static_cast<sqlite3_stmt*>(p);
                const QString sql = QString::fromUtf8(sqlite3_sql(stmt));
                // The statement text still has its placeholders, so the bound parameters can be
                // counted. One of them is not an item id, hence the minus one: 501 parameters are
                // a slice of 500.
                if (sql.startsWith(QStringLiteral("UPDATE tblMats SET IsDelete")))
                    static_cast<Trace*>(ctx)->sizes.push_back(sqlite3_bind_parameter_count(stmt) - 1);
                return 0;
            },
            trace.get());
    }));
    std::vector<qint64> asked = ids;
    // Repeats one id. Since 500 + 500 + 200 = 1200, it must be dropped before slicing; otherwise
    // the last slice would be 201.
    asked.push_back(ids.front());
    const auto deleted = await(db().catalogue().deleteItems(asked));
    // Switched off before the count below, and before the trace object goes away.
    await(db().run([](DbContext& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
    EXPECT_EQ(deleted, ids);
    EXPECT_EQ(trace->sizes, (std::vector<int> { 500, 500, 200 }));
    EXPECT_EQ(count("tblMats", "IsDelete = 1"), 1200);
}

} // namespace
} // namespace tavlo::db::test
