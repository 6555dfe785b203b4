/*
 * Drives the page where items are chosen for deletion, on a real database and inside a Navigator.
 * Each test writes its rows first, opens the page with start(), which waits for the load, then
 * acts by clicks, keys or a direct call of _delete. A confirmed delete is followed through the
 * question dialog to the table, the snack text, the closedWith signal and the undo record in the
 * settings. Items are flagged with IsDelete, not removed, so the tests count flags.
 */
#include "bulk_delete_fixture.h"

#include "support/screen_input.h"
#include "tavlo/ui/bulk_delete/delete_item_rows.h"
#include "tavlo/ui/bulk_delete/delete_items_page.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/group_chip_label.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace tavlo::test {

namespace {

// Hosts the page on a Navigator because closing is part of the behaviour under test: a finished
// delete takes the page away, a failed one must leave it on top.
class DeleteItemsPageTest : public BulkDeleteTest {
protected:
    void SetUp() override
    {
        // The base comes first: it points DeleteUndo at the test's own folder before a page can
        // run a delete.
        BulkDeleteTest::SetUp();
        nav = new Navigator(new QWidget, root());
        // Clicks, visualRect and isVisible need a shown window with a real size.
        nav->resize(800, 600);
        nav->show();
    }
    // Checks the load with EXPECT, since a gtest ASSERT cannot be used in a function that returns
    // a value. A load that never ends marks the test failed, yet the page is still returned.
    DeleteItemsPage* start()
    {
        auto* page = new DeleteItemsPage(nav);
        nav->push(page);
        EXPECT_TRUE(spinUntil([&] { return !page->loading(); }));
        return page;
    }
    // The names of the rows of one kind, in list order.
    static QStringList rowsOf(DeleteItemsPage* page, DeleteItemRow::Kind kind, int role = Qt::DisplayRole)
    {
        QStringList out;
        for (const DeleteItemRow& row : page->rowsModel()->rows()) {
            if (row.kind == kind) {
                // The row number is the distance of the row's address from the start of the array:
                // the third row gives 2. This needs rows() to hand out the same contiguous storage
                // on each call, not a copy.
                const int at = int(&row - page->rowsModel()->rows().data());
                out << page->rowsModel()->index(at, 0).data(role).toString();
            }
        }
        return out;
    }
    // Compares the display text of all rows, headings and kept items included, and takes the first
    // match. Without a match the index is invalid and its visual rectangle empty, so a click on it
    // would miss.
    static QModelIndex rowNamed(DeleteItemsPage* page, const QString& name)
    {
        const int n = page->rowsModel()->rowCount();
        for (int i = 0; i < n; ++i) {
            const QModelIndex index = page->rowsModel()->index(i, 0);
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }

    Navigator* nav = nullptr;
};

TEST_F(DeleteItemsPageTest, FreeItemsStartTickedAndItemsInUseStayApartWithTheirReasons)
{
    const qint64 water = item(QStringLiteral("ماء"), QStringLiteral("1001"));
    const qint64 bread = item(QStringLiteral("خبز"));
    // Tea gets two reasons to stay, the opening quantity of 5 here and the parked line below, so
    // the joining of reasons is covered too.
    const qint64 tea = item(QStringLiteral("شاي"), QStringLiteral("1003"), std::nullopt, 5);
    parked(tea);
    DeleteItemsPage* page = start();
    EXPECT_TRUE(page->isTicked(water));
    EXPECT_TRUE(page->isTicked(bread));
    EXPECT_FALSE(page->isTicked(tea));
    // The rows are not in the order of insertion: bread was added after water and stands before
    // it.
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::free),
        (QStringList { QStringLiteral("خبز"), QStringLiteral("ماء") }));
    // A free row carries its code as second text, empty where it has none. A kept row carries its
    // reasons there instead, so the code 1003 of tea does not show.
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::free, DeleteItemRowsModel::secondRole),
        (QStringList { QString(), QStringLiteral("1001") }));
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::kept), QStringList { QStringLiteral("شاي") });
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::kept, DeleteItemRowsModel::secondRole),
        QStringList { QStringLiteral("it has an opening quantity, it is on a parked invoice") });
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::keptHeading),
        QStringList { QStringLiteral("Have movement, they stay: 1") });
    EXPECT_EQ(page->freeHeading()->text(), QStringLiteral("No movement: 2"));
    EXPECT_EQ(page->tickAllButton()->text(), QStringLiteral("Untick all"));
    EXPECT_EQ(page->deleteButton()->text(), QStringLiteral("Delete 2 items"));
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->chipIds().empty()) << "no groups, no chips";

    // A tap on a row unticks it; Space ticks it again.
    QListView* list = page->list();
    // One index serves both the tap and the key press, which relies on a tick leaving the rows of
    // the model in place.
    const QModelIndex waterRow = rowNamed(page, QStringLiteral("ماء"));
    ASSERT_TRUE(clickAt(list->viewport(), list->visualRect(waterRow).center()));
    EXPECT_FALSE(page->isTicked(water));
    EXPECT_EQ(page->deleteButton()->text(), QStringLiteral("Delete 1 item"));
    // One unticked row among those shown is enough to turn the button from unticking to ticking.
    EXPECT_EQ(page->tickAllButton()->text(), QStringLiteral("Tick all"));
    list->setFocus();
    // Space acts on the current row, so the row is made current before the key is sent.
    list->setCurrentIndex(waterRow);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(page->isTicked(water));
    // A kept row takes no tick.
    ASSERT_TRUE(clickAt(list->viewport(), list->visualRect(rowNamed(page, QStringLiteral("شاي"))).center()));
    EXPECT_FALSE(page->isTicked(tea));
}

TEST_F(DeleteItemsPageTest, ChipsCountAllLoadedItemsAndFilterWithTheSearch)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    const qint64 food = group(QStringLiteral("طعام"));
    item(QStringLiteral("ماء"), QStringLiteral("W1"), drinks);
    item(QStringLiteral("عصير"), QStringLiteral("J1"), drinks);
    item(QStringLiteral("خبز"), QStringLiteral("B1"), food);
    item(QStringLiteral("كيس"), QStringLiteral("X1"));
    DeleteItemsPage* page = start();
    // 0 is the chip of all items and -1 that of items without a group. The groups follow in an
    // order that is not that of their creation: food was added second and comes first.
    EXPECT_EQ(page->chipIds(), (std::vector<qint64> { 0, -1, food, drinks }));
    // The id must be one of chipIds(), as the chip and its label are used without a null check.
    const auto countOf = [&](qint64 id) {
        return static_cast<GroupChipLabel*>(page->chip(id)->findChild<GroupChipLabel*>())->countText();
    };
    EXPECT_EQ(countOf(0), QStringLiteral("(4)"));
    EXPECT_EQ(countOf(-1), QStringLiteral("(1)"));
    EXPECT_EQ(countOf(drinks), QStringLiteral("(2)"));
    EXPECT_TRUE(page->chip(0)->isChecked());

    ASSERT_TRUE(clickAt(page->chip(drinks)));
    EXPECT_EQ(page->groupFilter(), drinks);
    EXPECT_TRUE(page->chip(drinks)->isChecked());
    EXPECT_EQ(page->freeShown().size(), 2u);
    // The selected chip stays selected when tapped again.
    ASSERT_TRUE(clickAt(page->chip(drinks)));
    EXPECT_EQ(page->groupFilter(), drinks);
    ASSERT_TRUE(clickAt(page->chip(-1)));
    EXPECT_EQ(page->freeShown().size(), 1u);
    // Back to all items, otherwise the chip of ungrouped items would still narrow the list and the
    // last check could not reach 4.
    ASSERT_TRUE(clickAt(page->chip(0)));

    // The search matches the name, the English name or the code in any case; the counts stay.
    QTest::keyClicks(page->searchField(), QStringLiteral("w1"));
    // Only the code W1 matches the typed w1. The chip still says 4 because it counts loaded items,
    // not shown ones.
    EXPECT_EQ(page->freeShown().size(), 1u);
    EXPECT_EQ(countOf(0), QStringLiteral("(4)"));
    page->searchField()->clear();
    EXPECT_EQ(page->freeShown().size(), 4u);
}

// All five items start ticked, three of them sharing a word in their names. The search then
// separates what is ticked from what is ticked and shown, and only the latter may be deleted.
TEST_F(DeleteItemsPageTest, TickAllAndTheDeleteTouchOnlyTheItemsShown)
{
    std::vector<qint64> apples, others;
    for (const char* name : { "تفاح أحمر", "تفاح أخضر", "تفاح أصفر" })
        apples.push_back(item(QString::fromUtf8(name)));
    for (const char* name : { "موز", "كرز" })
        others.push_back(item(QString::fromUtf8(name)));
    DeleteItemsPage* page = start();
    // Typed as an input method would: the key table knows no Arabic letters.
    page->searchField()->insert(QStringLiteral("تفاح"));
    EXPECT_EQ(page->freeShown().size(), 3u);
    EXPECT_EQ(page->deleteButton()->text(), QStringLiteral("Delete 3 items"));
    // Untick all unticks the three found; the hidden two keep their ticks.
    ASSERT_TRUE(clickAt(page->tickAllButton()));
    for (qint64 mid : apples)
        EXPECT_FALSE(page->isTicked(mid));
    for (qint64 mid : others)
        EXPECT_TRUE(page->isTicked(mid));
    // Two items are still ticked, but the search hides them, so there is nothing the button could
    // delete.
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    ASSERT_TRUE(clickAt(page->tickAllButton()));
    EXPECT_EQ(page->tickAllButton()->text(), QStringLiteral("Untick all"));

    std::optional<int> closed;
    QObject::connect(page, &DeleteItemsPage::closedWith, [&](int n) { closed = n; });
    // The page is destroyed after a successful delete. The guarded pointer tells when, and from
    // then on `page` itself must not be used.
    QPointer<DeleteItemsPage> alive(page);
    ASSERT_TRUE(clickAt(page->deleteButton()));
    QDialog* question = waitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("wipeDialogTitle"))->text(),
        QStringLiteral("Delete 3 items?"));
    EXPECT_EQ(question->findChild<ShortBody*>()->hint()->text(),
        QStringLiteral("They vanish from lists and screens"));
    answer(question, true);
    // Waiting for the pointer to clear covers the delete and the closing in one step. The checks
    // after it read only the captured number, the snack, the settings and the database.
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(snack(), QStringLiteral("3 items deleted"));
    // Three of the five rows carry the flag, which shows that the hidden two were left alone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 1")), 3);
    EXPECT_EQ(settings->deleteUndoKind(), QStringLiteral("items"));
    EXPECT_EQ(await(DeleteUndo::pending(*settings)), db::WipeKind::items);
}

// The question is asked for ten items, and two of them gain a use before the answer. The delete
// has to test for uses again when it runs, so 10 - 2 = 8 go.
TEST_F(DeleteItemsPageTest, ItemsThatGainedAUseMeanwhileAreKeptAndSaidSo)
{
    std::vector<qint64> mids;
    for (int i = 0; i < 10; ++i)
        mids.push_back(item(QStringLiteral("مادة %1").arg(i), QStringLiteral("C%1").arg(i)));
    DeleteItemsPage* page = start();
    std::optional<int> closed;
    QObject::connect(page, &DeleteItemsPage::closedWith, [&](int n) { closed = n; });
    page->_delete(page->picked());
    QDialog* question = waitQuestion();
    // Two of them get an opening quantity and a parked line before the answer.
    await(database->run([id = mids[3]](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMats SET FBalance = 4 WHERE MID = ?"), { id },
            { QStringLiteral("tblMats") });
    }));
    parked(mids[7]);
    answer(question, true);
    ASSERT_TRUE(spinUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(*closed, 8);
    EXPECT_EQ(snack(), QStringLiteral("8 items deleted  ·  2 kept: they have movement now"));
    // The two kept rows are still unflagged, so the message and the table agree.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0")), 2);
}

// Tea has an opening quantity and is kept, while water is free and ticked but hidden by the
// search. The free part is therefore empty although a ticked item exists.
TEST_F(DeleteItemsPageTest, WithNoFreeItemShownNothingCanBeDeleted)
{
    const qint64 tea = item(QStringLiteral("شاي"), {}, std::nullopt, 2);
    item(QStringLiteral("ماء"));
    DeleteItemsPage* page = start();
    page->searchField()->insert(QStringLiteral("شاي"));
    EXPECT_EQ(page->freeHeading()->text(), QStringLiteral("No movement: 0"));
    EXPECT_FALSE(page->tickAllButton()->isVisible());
    EXPECT_EQ(rowsOf(page, DeleteItemRow::Kind::noFree),
        QStringList { QStringLiteral("No items without movement here.") });
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_EQ(page->deleteButton()->text(), QStringLiteral("Delete 0 items"));
    // The direct call goes past the disabled button with an empty pick, so _delete has to refuse
    // by itself.
    page->_delete(page->picked());
    EXPECT_EQ(dialog(QStringLiteral("wipeDialog")), nullptr);
    EXPECT_FALSE(page->isTicked(tea));
}

TEST_F(DeleteItemsPageTest, AFailedDeleteReachesTheErrorBarAndLeavesNoPoint)
{
    item(QStringLiteral("ماء"));
    await(database->run([](db::DbContext& c) {
        // The delete flags rows by an UPDATE, so a trigger before updates makes it fail. The item
        // is inserted earlier and its INSERT would not fire it. A TEMP trigger lives in the
        // connection, not in the database file.
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.tblMats BEGIN SELECT "
                                 "RAISE(ABORT, 'refused'); END"));
    }));
    DeleteItemsPage* page = start();
    page->_delete(page->picked());
    answer(waitQuestion(), true);
    // The page is also not busy before the delete begins, so the wait asks for a reported problem
    // as well.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !ErrorReport::problems().isEmpty(); }));
    // A failed delete leaves no undo path, gives no result and keeps the page open, so the user
    // can try again.
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(page->result().has_value());
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 1")), 0);
}

} // namespace
} // namespace tavlo::test
