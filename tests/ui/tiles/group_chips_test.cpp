/*
 * Checks the strip of group chips against a real catalogue: which chips it shows, their order and
 * counts, and how a selection is made or lost. The strip reports each pick through a callback, and
 * the fixture plays the owner by recording the pick and handing it back with setSelected. Groups
 * and items are read asynchronously, so the tests wait for the expected ids before they look at a
 * chip. Id 0 stands for all items and -1 for the items without a group.
 */
#include "tiles_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/ui/tiles/group_chip_label.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

namespace tavlo::test {
namespace {

class GroupChipsTest : public TilesTest {
protected:
    GroupChips* strip(qint64 selected, bool goodsOnly = false)
    {
        // An owner that keeps the selection: the strip shows each pick.
        auto* chips = add<GroupChips>(
            selected,
            [this](qint64 id) {
                picks.push_back(id);
                // Still null while the first strip is being constructed, so a pick reported that
                // early would be recorded but not handed back.
                if (owned)
                    owned->setSelected(id);
            },
            QMargins(8, 0, 8, 0), goodsOnly);
        owned = chips;
        chips->show();
        return chips;
    }
    // Waits for the ids and the counts together, because a count text read before the counts have
    // arrived would not be the final one.
    static bool showsChips(GroupChips* chips, std::vector<qint64> ids)
    {
        return spinUntil([&] { return chips->chipIds() == ids && chips->hasCounts(); });
    }
    std::vector<qint64> picks;
    // Becomes null by itself when the strip is deleted. A test may also clear it to play an owner
    // that refuses a pick.
    QPointer<GroupChips> owned;
};

TEST_F(GroupChipsTest, AllTheGroupsInOrderAndNoGroupWithTheirCounts)
{
    const qint64 drinks = addGroup(QStringLiteral("مشروبات"));
    const qint64 sweets = addGroup(QStringLiteral("حلويات"));
    addItem(QStringLiteral("a"), drinks);
    addItem(QStringLiteral("b"), drinks);
    addItem(QStringLiteral("c"));
    GroupChips* chips = strip(0);
    // Groups in their order: a new group goes last.
    ASSERT_TRUE(showsChips(chips, { 0, drinks, sweets, -1 })) << ::testing::PrintToString(chips->chipIds());
    EXPECT_NE(chips->findChild<QScrollArea*>(QStringLiteral("groupChips")), nullptr);
    // Chips are named "groupChip" followed by the id, so the minus sign of -1 becomes part of the
    // name.
    EXPECT_NE(chips->findChild<QAbstractButton*>(QStringLiteral("groupChip-1")), nullptr);
    EXPECT_NE(chips->findChild<QAbstractButton*>(QStringLiteral("groupChip%1").arg(drinks)), nullptr);

    struct Expect {
        qint64 id;
        QString name, count;
    };
    // Three items were added, two in drinks and one loose, so the counts are 3 = 2 + 0 + 1. An
    // empty group keeps its chip and shows "(0)".
    const Expect expected[] = {
        { 0, QStringLiteral("All"), QStringLiteral("(3)") },
        { drinks, QStringLiteral("مشروبات"), QStringLiteral("(2)") },
        { sweets, QStringLiteral("حلويات"), QStringLiteral("(0)") },
        { -1, QStringLiteral("No group"), QStringLiteral("(1)") },
    };
    for (const Expect& e : expected) {
        GroupChipLabel* label = chips->chipLabel(e.id);
        ASSERT_NE(label, nullptr) << e.id;
        EXPECT_EQ(label->name(), e.name);
        EXPECT_EQ(label->countText(), e.count);
        EXPECT_EQ(chips->chip(e.id)->isChecked(), e.id == 0);
    }
}

TEST_F(GroupChipsTest, ATapAsksTheOwnerWhoSetsTheSelection)
{
    const qint64 drinks = addGroup(QStringLiteral("drinks"));
    addItem(QStringLiteral("a"), drinks);
    GroupChips* chips = strip(0);
    // There is no -1 chip here, since the only item is in a group.
    ASSERT_TRUE(showsChips(chips, { 0, drinks }));
    owned = nullptr; // an owner that keeps "All"
    chips->chip(drinks)->click();
    chips->chip(0)->click(); // also when already selected
    // The callback only recorded these two clicks. The checks that follow prove that a click does
    // not move the selection by itself; setSelected does.
    EXPECT_EQ(picks, std::vector<qint64>({ drinks, 0 }));
    EXPECT_TRUE(chips->chip(0)->isChecked());
    EXPECT_FALSE(chips->chip(drinks)->isChecked());
    chips->setSelected(drinks);
    EXPECT_TRUE(chips->chip(drinks)->isChecked());
    EXPECT_FALSE(chips->chip(0)->isChecked());
}

TEST_F(GroupChipsTest, ADeletedGroupFallsBackToAll)
{
    const qint64 drinks = addGroup(QStringLiteral("drinks"));
    const qint64 sweets = addGroup(QStringLiteral("sweets"));
    addItem(QStringLiteral("a"), sweets);
    GroupChips* chips = strip(sweets);
    ASSERT_TRUE(showsChips(chips, { 0, drinks, sweets }));
    // Time for a wrong fallback to show itself: a selection that exists must not be reported as a
    // pick.
    spinFor(20);
    EXPECT_TRUE(picks.empty());

    // The selected group disappears, so the strip itself asks the owner for 0, once, through the
    // same callback as a tap.
    await(database->catalogue().deleteGroup(sweets));
    ASSERT_TRUE(spinUntil([&] { return !picks.empty(); }));
    EXPECT_EQ(picks, std::vector<qint64>({ 0 }));
    // Its item is released: it has no group now.
    EXPECT_TRUE(spinUntil([&] { return chips->chipIds() == std::vector<qint64>({ 0, drinks, -1 }); }));
}

TEST_F(GroupChipsTest, TheNoGroupChipGoesWithTheLastItemWithoutGroup)
{
    const qint64 drinks = addGroup(QStringLiteral("drinks"));
    const qint64 loose = addItem(QStringLiteral("a"));
    GroupChips* chips = strip(-1);
    ASSERT_TRUE(showsChips(chips, { 0, drinks, -1 }));
    spinFor(20);
    EXPECT_TRUE(picks.empty());

    // The last loose item moves into drinks. That removes the -1 chip, which was the selected one,
    // so the selection falls back to 0.
    setGroup(loose, drinks);
    ASSERT_TRUE(spinUntil([&] { return chips->chipIds() == std::vector<qint64>({ 0, drinks }); }));
    ASSERT_TRUE(spinUntil([&] { return !picks.empty(); }));
    EXPECT_EQ(picks, std::vector<qint64>({ 0 }));
}

TEST_F(GroupChipsTest, WithoutGroupsNoStripAndASelectionFallsBack)
{
    addItem(QStringLiteral("a"));
    // No group was added, so 7 cannot be found and has to fall back to 0.
    GroupChips* chips = strip(7);
    // Turns true although there are no groups, so it tells that the group list has arrived, not
    // that it holds anything.
    ASSERT_TRUE(spinUntil([&] { return chips->hasGroups(); }));
    ASSERT_TRUE(spinUntil([&] { return !picks.empty(); }));
    EXPECT_EQ(picks, std::vector<qint64>({ 0 }));
    EXPECT_EQ(chips->selected(), 0);
    EXPECT_TRUE(chips->chipIds().empty());
    EXPECT_TRUE(chips->findChild<QScrollArea*>(QStringLiteral("groupChips"))->isHidden());
    EXPECT_FALSE(chips->hasCounts()); // counts are asked only once groups exist
}

TEST_F(GroupChipsTest, GoodsOnlyCountsLeaveServicesOut)
{
    const qint64 drinks = addGroup(QStringLiteral("drinks"));
    addItem(QStringLiteral("tea"), drinks);
    db::MatsCompanion service;
    service.aNa = QStringLiteral("delivery");
    service.catId = drinks;
    service.isMat = 11;
    await(database->catalogue().saveItem(std::move(service), 1.0, 0.0));
    GroupChips* chips = strip(0, true);
    ASSERT_TRUE(showsChips(chips, { 0, drinks }));
    // Two items are in drinks, but only the tea is counted; the one saved with isMat 11 is left
    // out.
    EXPECT_EQ(chips->chipLabel(drinks)->countText(), QStringLiteral("(1)"));
}

TEST(GroupChipLabelText, CountInBracketsOnlyWhenGiven)
{
    GroupChipLabel withCount(QStringLiteral("مشروبات"), 12);
    EXPECT_EQ(withCount.name(), QStringLiteral("مشروبات"));
    EXPECT_EQ(withCount.countText(), QStringLiteral("(12)"));
    EXPECT_EQ(withCount.nameLabel()->font().pixelSize(), 15);
    EXPECT_EQ(withCount.countLabel()->font().pixelSize(), 13);
    // The tolerance leaves room for rounding of the stored alpha: 178/255 is about 0.698 and
    // 179/255 about 0.702.
    EXPECT_NEAR(withCount.countLabel()->palette().color(QPalette::WindowText).alphaF(), 0.7, 0.01);
    // No count gives an empty text, unlike a count of zero, which shows as "(0)".
    GroupChipLabel without(QStringLiteral("x"), std::nullopt);
    EXPECT_EQ(without.countText(), QString());
}

} // namespace
} // namespace tavlo::test
