/*
 * These tests drive the units and item groups of the catalogue through db().catalogue(), awaiting
 * each returned future before the next step. Results are checked through the same interface and
 * also with raw SQL, so that a wrong row can't hide behind a matching read. Raw updates through
 * exec set up states such as tied orders or odd numbers, and name the table they write. The stream
 * tests wait for an exact number of answers before they write again, which ties each later answer
 * to one write.
 */
#include "catalogue_fixture.h"
#include "tavlo/db/catalogue/catalogue_db.h"

namespace tavlo::db::test {
namespace {

using tavlo::test::spinUntil;

using UnitsTest = CatalogueTest;

TEST_F(UnitsTest, UnitsAreFoundByEitherNameOrMadeOnce)
{
    // The checks below are relative to this count, so they hold whatever units the file starts
    // with.
    const qint64 before = count("tblUnits");
    UnitsCompanion box;
    box.aNa = "علبة";
    box.eNa = "Box";
    const qint64 boxId = await(db().catalogue().saveUnit(box));

    // The padded name matches eNa after trimming and the Arabic one matches aNa. A blank name
    // gives 0 and must not make a unit, which the count below confirms: just the saved box was
    // added.
    EXPECT_EQ(await(db().catalogue().unitIdByName(" Box ")), boxId);
    EXPECT_EQ(await(db().catalogue().unitIdByName("علبة")), boxId);
    EXPECT_EQ(await(db().catalogue().unitIdByName("   ")), 0);
    EXPECT_EQ(count("tblUnits"), before + 1);

    // A name that nothing matches is trimmed and inserted, so this lookup writes. Asking again
    // without the spaces must return the same id, leaving the count at before + 2.
    const qint64 made = await(db().catalogue().unitIdByName(" كيس "));
    EXPECT_NE(made, boxId);
    EXPECT_EQ(await(db().catalogue().unitIdByName("كيس")), made);
    EXPECT_EQ(count("tblUnits"), before + 2);
    EXPECT_EQ(scalar("SELECT ANa FROM tblUnits WHERE UID = ?", { made }).toText(), "كيس");
    // A GUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(scalar("SELECT length(GUID) FROM tblUnits WHERE UID = ?", { made }).toInt(), 36);

    // A deleted unit is not found; the lower id wins among equals.
    exec("UPDATE tblUnits SET IsDelete = 1 WHERE UID = ?", { made }, { "tblUnits" });
    // The deleted row still holds this name, so the lookup has to make a new unit instead of
    // returning or reviving the old one.
    const qint64 again = await(db().catalogue().unitIdByName("كيس"));
    EXPECT_NE(again, made);
    // The first unit has "Box" as eNa and this one has it as aNa. Both match the lookup, and the
    // earlier, lower id must win whichever column matched.
    UnitsCompanion twin;
    twin.aNa = "Box";
    await(db().catalogue().saveUnit(twin));
    EXPECT_EQ(await(db().catalogue().unitIdByName("Box")), boxId);

    // Two rows now carry the bag's name, one deleted and one live. The count of 1 shows that the
    // list leaves out the deleted one.
    std::vector<QString> names;
    for (const Unit& u : await(db().catalogue().unitsList()))
        names.push_back(u.aNa);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("كيس")), 1);
}

TEST_F(UnitsTest, UnitOptionsOfferTheUnitsWithASize)
{
    // The companion is reused without an id, so each save makes a new unit. isDelete is set just
    // before the last save, so the first two units stay live.
    UnitsCompanion u;
    u.aNa = "قطعة";
    const qint64 piece = await(db().catalogue().saveUnit(u));
    u.aNa = "علبة";
    const qint64 box = await(db().catalogue().saveUnit(u));
    u.aNa = "محذوفة";
    u.isDelete = 1;
    const qint64 gone = await(db().catalogue().saveUnit(u));

    // price4 is the price of one base unit, from which the larger units are priced when they have
    // no price of their own.
    ItemView v;
    v.mat.uid = piece;
    v.price.price4 = 2;
    // An expected option holds the unit's position, its id, name, size and price. The second and
    // third units are offered when their size is not 0, each independently of the other. A price
    // of 0 means size times base price: 12 * 2 = 24, while a given 20 is used as it stands. A
    // deleted unit is still offered, but with an empty name, as in "third without second" with 6 *
    // 2 = 12.
    const struct {
        const char* what;
        std::optional<qint64> uid2;
        double cu2;
        double priceU1;
        std::optional<qint64> uid3;
        double cu3;
        double priceU2;
        std::vector<UnitOption> expected;
    } cases[] = {
        { "base only", std::nullopt, 12, 0, std::nullopt, 0, 0, { { 1, piece, "قطعة", 1, 2 } } },
        { "second without size", box, 0, 0, std::nullopt, 0, 0, { { 1, piece, "قطعة", 1, 2 } } },
        { "second priced by size", box, 12, 0, std::nullopt, 0, 0,
            { { 1, piece, "قطعة", 1, 2 }, { 2, box, "علبة", 12, 24 } } },
        { "second with its price", box, 12, 20, std::nullopt, 0, 0,
            { { 1, piece, "قطعة", 1, 2 }, { 2, box, "علبة", 12, 20 } } },
        { "third without second", std::nullopt, 0, 0, gone, 6, 0,
            { { 1, piece, "قطعة", 1, 2 }, { 3, gone, "", 6, 12 } } },
        { "third with its price", box, 12, 0, box, 24, 40,
            { { 1, piece, "قطعة", 1, 2 }, { 2, box, "علبة", 12, 24 }, { 3, box, "علبة", 24, 40 } } },
    };
    // Each round sets all six varying fields, so nothing carries over from the case before.
    for (const auto& k : cases) {
        v.mat.uid2 = k.uid2;
        v.mat.cu2 = k.cu2;
        v.price.priceU1 = k.priceU1;
        v.mat.uid3 = k.uid3;
        v.mat.cu3 = k.cu3;
        v.price.priceU2 = k.priceU2;
        EXPECT_EQ(await(db().catalogue().unitOptions(v)), k.expected) << k.what;
    }

    // An item without any unit still gets its base option, with no id, an empty name and size 1,
    // so a caller has something to sell by.
    ItemView bare;
    bare.price.price4 = 3;
    EXPECT_EQ(await(db().catalogue().unitOptions(bare)),
        (std::vector<UnitOption> { { 1, std::nullopt, "", 1, 3 } }));
}

// Adds a way to make a group from a name alone, leaving its number and order to saveGroup, and a
// way to read the stored row back.
class GroupsTest : public CatalogueTest {
protected:
    qint64 group(const QString& aNa)
    {
        MatCategoriesCompanion g;
        g.aNa = aNa;
        return await(db().catalogue().saveGroup(g));
    }
    // Reads the table directly, so deleted groups are found too, unlike in groupsList. The id must
    // exist, because the result is dereferenced at once.
    ItemGroup groupRow(qint64 id)
    {
        return *await(db().run([id](DbContext& c) {
            return selectFirstRow<MatCategoriesTable>(
                c, QStringLiteral("SELECT * FROM tblMatCategory WHERE CATID = ?"), { id });
        }));
    }
};

TEST_F(GroupsTest, NewGroupsTakeTheNextNumberAndOrder)
{
    // With no groups yet, both the number and the order start at 1.
    const qint64 first = group("أ");
    EXPECT_EQ(groupRow(first).catNum, "1");
    EXPECT_EQ(groupRow(first).ord, 1);
    EXPECT_EQ(groupRow(first).guid.size(), 36);

    // Numbers count by SQLite's cast of the text: "12A" is 12, "B7" is 0; deleted groups count.
    exec("UPDATE tblMatCategory SET CATNum = '12A', Ord = 4, IsDelete = 1 WHERE CATID = ?", { first },
        { "tblMatCategory" });
    // A given number is kept as it is, but the order is still assigned: the highest is the deleted
    // group's 4, so this one gets 5.
    MatCategoriesCompanion lettered;
    lettered.aNa = "ب";
    lettered.catNum = "B7";
    const qint64 b = await(db().catalogue().saveGroup(lettered));
    EXPECT_EQ(groupRow(b).catNum, "B7");
    EXPECT_EQ(groupRow(b).ord, 5);
    // The numbers now count as 12 and 0, so the next is 13, and the order follows 5 with 6.
    const qint64 c = group("ت");
    EXPECT_EQ(groupRow(c).catNum, "13");
    EXPECT_EQ(groupRow(c).ord, 6);
}

TEST_F(GroupsTest, SavingWithAnIdUpdatesTheGivenColumns)
{
    const qint64 id = group("أ");
    // Fields left unset in the companion must stay untouched in the row, so aNa keeps its value
    // when eNa alone is given.
    MatCategoriesCompanion change;
    change.catId = id;
    change.eNa = "A";
    EXPECT_EQ(await(db().catalogue().saveGroup(change)), id);
    EXPECT_EQ(groupRow(id).eNa, "A");
    EXPECT_EQ(groupRow(id).aNa, "أ");
    // No group has this id, yet it comes back as given. The returned id is therefore no proof that
    // a row was there to update.
    change.catId = 999;
    EXPECT_EQ(await(db().catalogue().saveGroup(change)), 999);
}

TEST_F(GroupsTest, ListsAreLiveGroupsByOrderThenName)
{
    const qint64 a = group("ج");
    const qint64 b = group("ب");
    const qint64 c = group("أ");
    const qint64 gone = group("د");
    await(db().catalogue().deleteGroup(gone));
    // The groups were made with orders 1 to 4. This ties c with a at 1, so the name has to decide:
    // c comes before a, and b follows with order 2.
    exec("UPDATE tblMatCategory SET Ord = 1 WHERE CATID = ?", { c }, { "tblMatCategory" });
    // A fixed old time on every row makes it visible if reordering touches UpdatedAt.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000);
    exec("UPDATE tblMatCategory SET UpdatedAt = ?", { stamp }, { "tblMatCategory" });

    auto ids = [this] {
        std::vector<qint64> out;
        for (const ItemGroup& g : await(db().catalogue().groupsList()))
            out.push_back(g.catId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<qint64> { c, a, b }));

    std::vector<std::vector<ItemGroup>> seen;
    auto stream
        = db().catalogue().watchGroups(nullptr, [&](const std::vector<ItemGroup>& g) { seen.push_back(g); });
    // The first answer must be in before the reorder; otherwise the two could merge and the second
    // would not come.
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    // The position in the list becomes the order, counted from 1: b gets 1, c gets 2 and a gets 3.
    await(db().catalogue().reorderGroups({ b, c, a }));
    EXPECT_EQ(ids(), (std::vector<qint64> { b, c, a }));
    EXPECT_EQ(groupRow(b).ord, 1);
    EXPECT_EQ(groupRow(a).ord, 3);
    EXPECT_EQ(groupRow(a).updatedAt, stamp);
    EXPECT_EQ(groupRow(gone).ord, 4) << "groups not listed keep their order";
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].front().catId, b);
}

TEST_F(GroupsTest, KeptGroupsAnswerAtOnceUntilAGroupIsWritten)
{
    const qint64 a = group("أ");
    EXPECT_EQ(db().catalogue().groupsKept(), nullptr) << "nothing is kept before the first read";

    std::vector<std::shared_ptr<const std::vector<ItemGroup>>> seen;
    auto first = db().catalogue().watchGroupsKept(
        nullptr, [&](std::shared_ptr<const std::vector<ItemGroup>> g) { seen.push_back(std::move(g)); });
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    ASSERT_NE(db().catalogue().groupsKept(), nullptr);
    // Comparing pointers, not contents, shows that the stream hands out the kept list itself.
    EXPECT_EQ(db().catalogue().groupsKept().get(), seen[0].get());

    // A second stream starts with the kept list before any read, and leaves out the equal live one.
    std::vector<std::shared_ptr<const std::vector<ItemGroup>>> again;
    auto second = db().catalogue().watchGroupsKept(
        nullptr, [&](std::shared_ptr<const std::vector<ItemGroup>> g) { again.push_back(std::move(g)); });
    // Nothing spins the event loop between the call and this check, so the first answer has to be
    // delivered inside watchGroupsKept.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].get(), seen[0].get());
    // This leaves time for the live read to finish, so that a repeated equal answer would show up.
    tavlo::test::spinFor(50);
    EXPECT_EQ(again.size(), 1u);

    const qint64 b = group("ب");
    // The streams read again at once after the write, so the stale list may already have been
    // replaced by the new one: it is enough that the old list is no longer what is kept.
    const auto* stale = seen[0].get();
    EXPECT_TRUE(spinUntil([&] { return db().catalogue().groupsKept().get() != stale; }))
        << "a write makes the kept list stale";
    ASSERT_TRUE(spinUntil([&] { return again.size() == 2; }));
    ASSERT_EQ(again[1]->size(), 2u);
    EXPECT_EQ((*again[1])[0].catId, a);
    EXPECT_EQ((*again[1])[1].catId, b);
}

TEST_F(GroupsTest, DeletingAGroupReleasesItsItems)
{
    const qint64 g = group("أ");
    const qint64 other = group("ب");
    // The same NewItem is changed between saves to give three items: a live and a deleted one in
    // g, and a live one in the other group.
    NewItem n;
    n.catId = g;
    const qint64 inside = item(n);
    n.isDelete = 1;
    const qint64 deadInside = item(n);
    n.catId = other;
    n.isDelete = 0;
    const qint64 elsewhere = item(n);
    MatCategoriesCompanion child;
    child.aNa = "فرعية";
    child.catPid = g;
    const qint64 sub = await(db().catalogue().saveGroup(child));

    // Deleting a group clears the group of its items, deleted ones included, but keeps the items
    // themselves. The group's row stays and is flagged, and a subgroup stays live and still points
    // at it.
    await(db().catalogue().deleteGroup(g));
    EXPECT_FALSE(await(db().catalogue().itemById(inside))->mat.catId);
    EXPECT_FALSE(await(db().catalogue().itemById(deadInside))->mat.catId);
    EXPECT_EQ(await(db().catalogue().itemById(elsewhere))->mat.catId, other);
    EXPECT_EQ(await(db().catalogue().itemById(inside))->mat.isDelete, 0);
    EXPECT_EQ(groupRow(g).isDelete, 1);
    EXPECT_EQ(groupRow(sub).isDelete, 0);
    EXPECT_EQ(groupRow(sub).catPid, g);
}

TEST_F(GroupsTest, ItemCountsPerGroupFollowTheItems)
{
    const qint64 g = group("أ");
    NewItem n;
    n.catId = g;
    item(n);
    n.isMat = 11;
    item(n);
    n.catId = std::nullopt;
    n.isMat = 1;
    item(n);
    n.isDelete = 1;
    item(n);

    // Items without a group are counted under -1, and deleted items are not counted. The trailing
    // true narrows the second stream: g drops from 2 to 1, while the ungrouped item with isMat 1
    // still counts.
    std::vector<CatalogueDb::GroupCounts> all, goods;
    auto allStream = db().catalogue().watchGroupItemCounts(nullptr, [&](const auto& m) { all.push_back(m); });
    auto goodsStream = db().catalogue().watchGroupItemCounts(
        nullptr, [&](const auto& m) { goods.push_back(m); }, true);
    ASSERT_TRUE(spinUntil([&] { return all.size() == 1 && goods.size() == 1; }));
    EXPECT_EQ(all[0], (CatalogueDb::GroupCounts { { -1, 1 }, { g, 2 } }));
    EXPECT_EQ(goods[0], (CatalogueDb::GroupCounts { { -1, 1 }, { g, 1 } }));

    await(db().catalogue().deleteGroup(g));
    // Both streams run again; each is left only once its answer is in.
    ASSERT_TRUE(spinUntil([&] { return all.size() == 2 && goods.size() == 2; }));
    // The released items move under -1: 1 + 2 = 3 for all items and 1 + 1 = 2 for the narrowed
    // count. The key g disappears instead of staying with 0.
    EXPECT_EQ(all[1], (CatalogueDb::GroupCounts { { -1, 3 } }));
    EXPECT_EQ(goods[1], (CatalogueDb::GroupCounts { { -1, 2 } }));
}

TEST_F(GroupsTest, GroupsAreFoundByEitherNameOrMade)
{
    MatCategoriesCompanion drinks;
    drinks.aNa = "مشروبات";
    drinks.eNa = "Drinks";
    const qint64 id = await(db().catalogue().saveGroup(drinks));
    EXPECT_EQ(await(db().catalogue().groupIdByName(" Drinks")), id);
    EXPECT_EQ(await(db().catalogue().groupIdByName("مشروبات")), id);
    // A blank name gives no value here, where the unit lookup gives 0.
    EXPECT_EQ(await(db().catalogue().groupIdByName("  ")), std::nullopt);
    const auto made = await(db().catalogue().groupIdByName(" حلويات "));
    ASSERT_TRUE(made);
    EXPECT_EQ(groupRow(*made).aNa, "حلويات");
    // A group made by lookup is numbered like a saved one, so it follows the first group's 1.
    EXPECT_EQ(groupRow(*made).catNum, "2");
    EXPECT_EQ(await(db().catalogue().groupIdByName("حلويات")), made);
    EXPECT_EQ(count("tblMatCategory"), 2);
}

} // namespace
} // namespace tavlo::db::test
