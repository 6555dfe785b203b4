/*
 * Checks how the item list is divided into group sections, how a row's texts are made, and how the
 * items page behaves when driven like a user would. The first two tests call the grouping and the
 * row model directly on hand-made values. The rest write groups and items to the fixture's
 * database, push a page on a navigator, and wait until the page's view or sections show what was
 * written. Since the data arrives through the event loop, a test has to wait for the expected view
 * before it reads sections or names. Searches and chip choices are read back at once, without
 * waiting.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"

#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/items/groups_page.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/items/item_rows_model.h"
#include "tavlo/ui/items/item_sections.h"
#include "tavlo/ui/items/items_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace tavlo::test {

namespace {

// Sets just the name and the group id. The grouping tests need no more, and a nullopt group stands
// for an item that has none.
db::ItemView itemIn(const char* aNa, std::optional<qint64> group)
{
    db::ItemView v;
    v.mat.aNa = QString::fromUtf8(aNa);
    v.mat.catId = group;
    return v;
}

db::ItemGroup liveGroup(qint64 id, const char* aNa)
{
    db::ItemGroup g;
    g.catId = id;
    g.aNa = QString::fromUtf8(aNa);
    return g;
}

// The defaulted equality lets a test compare whole section lists in one EXPECT_EQ. The rows are
// positions in the item list given to the grouping, not item ids.
struct SectionShape {
    QString key;
    QString name;
    std::vector<int> rows;
    bool operator==(const SectionShape&) const = default;
};

// Copies only the key, name and rows, so the comparison is not touched by whatever else a section
// holds.
std::vector<SectionShape> shapeOf(const std::vector<ItemSection>& sections)
{
    std::vector<SectionShape> out;
    for (const ItemSection& s : sections)
        out.push_back({ s.key, s.name, s.rows });
    return out;
}

// Sections follow the order of the groups passed in, here 7, 3, 9, and not the order of ids or
// items. Group 9 has no items in these cases and so never gets a section. Items without a live
// group land under the key "grpnull", which comes last and has an empty name at this level.
TEST(ItemSections, EveryItemGoesToItsLiveGroupAndTheRestToTheLastSection)
{
    const std::vector<db::ItemGroup> groups { liveGroup(7, "مشروبات"), liveGroup(3, "خبز"),
        liveGroup(9, "فارغة") };
    const struct {
        const char* what;
        db::ItemViews items;
        std::vector<SectionShape> sections;
    } cases[] = {
        { "all in one group", { itemIn("أ", 3), itemIn("ب", 3) }, { { "grp3", "خبز", { 0, 1 } } } },
        { "none in any group", { itemIn("أ", std::nullopt), itemIn("ب", std::nullopt) },
            { { "grpnull", "", { 0, 1 } } } },
        { "two groups and some without: the groups' order, no group last",
            { itemIn("أ", std::nullopt), itemIn("ب", 3), itemIn("ت", 7), itemIn("ث", 3) },
            { { "grp7", "مشروبات", { 2 } }, { "grp3", "خبز", { 1, 3 } }, { "grpnull", "", { 0 } } } },
        { "a group that is not live counts as none", { itemIn("أ", 42), itemIn("ب", 7) },
            { { "grp7", "مشروبات", { 1 } }, { "grpnull", "", { 0 } } } },
        { "no items", {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shapeOf(ItemGrouping::build(c.items, groups)), c.sections) << c.what;
}

// The subtitle joins code, sale price (price4) and purchase price (price3) with a dot between
// them. Only the labels change with the language: the digits and separators are the same in
// English and Arabic.
TEST(ItemRows, TilesShowCodePricesAndStockOrService)
{
    std::shared_ptr<const L> en = LDelegate::load(QLocale(QStringLiteral("en")));
    std::shared_ptr<const L> ar = LDelegate::load(QLocale(QStringLiteral("ar")));
    db::ItemView plain;
    plain.mat.code = QStringLiteral("6281");
    plain.price.price4 = 1250;
    plain.price.price3 = 1000.5;
    plain.stock = -2;
    EXPECT_EQ(ItemRowsModel::subtitle(*en, plain),
        QStringLiteral("6281  ·  Sale price: 1,250.00  ·  Purchase price: 1,000.50"));
    EXPECT_EQ(ItemRowsModel::subtitle(*ar, plain),
        QStringLiteral("6281  ·  سعر البيع: 1,250.00  ·  سعر الشراء: 1,000.50"));
    // An empty code must take its separator with it, so the line starts directly with the sale
    // price.
    db::ItemView noCode = plain;
    noCode.mat.code.clear();
    EXPECT_EQ(ItemRowsModel::subtitle(*en, noCode),
        QStringLiteral("Sale price: 1,250.00  ·  Purchase price: 1,000.50"));

    // Copied from the plain item, so it still carries a stock of -2. The trailing text must be the
    // service word all the same, and the negative flag checked below must stay off.
    db::ItemView service = plain;
    service.mat.isMat = 11;
    db::ItemView weighed = plain;
    weighed.mat.scaleItem = 1;
    weighed.mat.scaleDigits = 9; // clamped to 4
    weighed.stock = 1.23456;
    const struct {
        const db::ItemView* item;
        const L* l;
        QString trailing;
    } cases[] = {
        { &service, en.get(), QStringLiteral("Service") },
        { &service, ar.get(), QStringLiteral("خدمة") },
        { &plain, en.get(), Fmt::qtyOf(-2, false, 0) },
        { &weighed, en.get(), Fmt::qtyOf(1.23456, true, 4) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemRowsModel::trailing(*c.l, *c.item), c.trailing);

    // The model shows the shared list through row numbers: { 2, 0, 1 } puts the weighed item in
    // row 0, the plain one in row 1 and the service in row 2. The checks below use these shown
    // positions, not the positions in the list.
    auto shared = std::make_shared<db::ItemViews>(db::ItemViews { plain, service, weighed });
    ItemRowsModel model(en);
    model.setRows(shared, std::vector<int> { 2, 0, 1 });
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.index(0, 0).data(ItemRowsModel::weighedRole).toBool());
    EXPECT_TRUE(model.index(1, 0).data(ItemRowsModel::negativeRole).toBool()) << "negative stock";
    EXPECT_FALSE(model.index(2, 0).data(ItemRowsModel::negativeRole).toBool()) << "a service has no stock";
    // With three rows, 3 is the first index past the end, and it must give null rather than read
    // outside the rows.
    EXPECT_EQ(model.itemAt(3), nullptr);
}

// Gives each test a navigator to push pages on, and short helpers that fill the catalogue and read
// the page's state back.
class ItemsPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // With no animation time, a toggled section does not need a wait for its fold to play out.
        FoldSection::setAnimationMs(0);
        home = new QWidget;
        nav = new Navigator(home, root());
        // A real size and a shown window are needed for the list to lay out its rows, because the
        // tap test clicks at the centre of a row's rectangle.
        nav->resize(900, 700);
        nav->show();
    }
    // Returns as soon as the page is pushed. The catalogue may not have arrived yet, so callers
    // follow it with waitView() or another wait.
    ItemsPage* start()
    {
        auto* page = new ItemsPage(nav);
        nav->push(page);
        return page;
    }
    // Waits for the write to finish and returns the new group's id, which tests use both as catId
    // and to build section keys.
    qint64 group(const QString& aNa)
    {
        db::MatCategoriesCompanion row;
        row.aNa = aNa;
        return await(database->catalogue().saveGroup(row));
    }
    // The category is left unset in the row when no group is given, instead of being written as
    // some number. The item is stored by the time this returns.
    qint64 item(
        const QString& aNa, std::optional<qint64> group, const QString& code = {}, const QString& eNa = {})
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.eNa = eNa;
        row.code = code;
        if (group)
            row.catId = *group;
        return await(database->catalogue().saveItem(std::move(row), 1, 1));
    }
    // Many items in one transaction.
    void items(int n, std::optional<qint64> group, const QString& prefix)
    {
        // One statement per item with names prefix0, prefix1 and so on. A missing group is bound
        // as a default SqlValue. The GUID is 16 random bytes as lower-case hex, which keeps the
        // rows distinct without going through saveItem().
        await(database->transaction([n, group, prefix](db::DbContext& c) {
            for (int i = 0; i < n; ++i) {
                c.execute(
                    QStringLiteral(
                        "INSERT INTO tblMats (GUID, ANa, CATID) VALUES (lower(hex(randomblob(16))), ?, ?)"),
                    { prefix + QString::number(i), group ? db::SqlValue(*group) : db::SqlValue() },
                    { QStringLiteral("tblMats") });
            }
        }));
    }
    // Reads the flat list's model in its shown order, so it says something about the page only
    // while the flat view is up.
    std::vector<QString> names(ItemsPage* page)
    {
        std::vector<QString> out;
        for (int i = 0; i < page->flatModel()->rowCount(); ++i)
            out.push_back(page->flatModel()->itemAt(i)->mat.aNa);
        return out;
    }
    // Gives null while no section has the key, so code that polls for a section must test the
    // pointer before using it.
    FoldSection* section(ItemsPage* page, const QString& key)
    {
        for (FoldSection* s : page->foldSections()) {
            if (s->sectionKey() == key)
                return s;
        }
        return nullptr;
    }
    // On failure the current view is printed as a number, which tells where the page got stuck.
    // ASSERT_TRUE requires the helper to return void.
    void waitView(ItemsPage* page, ItemsPage::View view)
    {
        ASSERT_TRUE(spinUntil([&] { return page->view() == view; })) << int(page->view());
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

// Both items share one group, which would make a single section, so the page shows the plain list
// instead. The names come back sorted: the second item saved is listed first.
TEST_F(ItemsPageTest, FewerThanTwoSectionsGiveThePlainList)
{
    const qint64 g = group(QStringLiteral("مشروبات"));
    item(QStringLiteral("ماء"), g);
    item(QStringLiteral("عصير"), g);
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::flat);
    EXPECT_EQ(names(page), (std::vector<QString> { QStringLiteral("عصير"), QStringLiteral("ماء") }));
    EXPECT_TRUE(page->foldSections().isEmpty());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Items"));
}

// Two groups in use plus one item without a group make three sections. Keys are built from the ids
// the database gave, so the test does not depend on fixed numbers.
TEST_F(ItemsPageTest, TwoGroupsAndItemsWithoutOneGiveThreeSectionsNoGroupLast)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    const qint64 bread = group(QStringLiteral("خبز"));
    item(QStringLiteral("ماء"), drinks);
    item(QStringLiteral("كعك"), bread);
    item(QStringLiteral("صمون"), bread);
    item(QStringLiteral("ملح"), std::nullopt);
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::grouped);
    const QList<FoldSection*> sections = page->foldSections();
    ASSERT_EQ(sections.size(), 3);
    const struct {
        QString key;
        QString title;
        // The grouping itself leaves this section's name empty; the visible title "No group" is
        // filled in by the page.
        int count;
    } expected[] = {
        { QStringLiteral("grp") + QString::number(drinks), QStringLiteral("مشروبات"), 1 },
        { QStringLiteral("grp") + QString::number(bread), QStringLiteral("خبز"), 2 },
        { QStringLiteral("grpnull"), QStringLiteral("No group"), 1 },
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sections[i]->sectionKey(), expected[i].key);
        EXPECT_EQ(sections[i]->count(), expected[i].count);
        EXPECT_TRUE(sections[i]->findChild<QWidget*>() != nullptr);
    }
    EXPECT_EQ(page->sections()[2].groupId, std::nullopt);

    // An open section's body is one list over its rows, in catalogue order.
    FoldSection* breadSection = sections[1];
    // open() is an optional: it has no value until the section's state is decided. Comparing with
    // true therefore fails for an undecided section as well as for a closed one.
    ASSERT_EQ(breadSection->open(), true);
    const QList<QWidget*> body = breadSection->bodyWidgets();
    ASSERT_EQ(body.size(), 1);
    auto* list = qobject_cast<ItemSectionList*>(body.front());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowsModel()->rowCount(), 2);
    // Saved after the other bread item but listed first, so the body follows the catalogue's order
    // and not the order of saving.
    EXPECT_EQ(list->rowsModel()->itemAt(0)->mat.aNa, QStringLiteral("صمون"));
    EXPECT_EQ(list->rowsModel()->itemAt(1)->mat.aNa, QStringLiteral("كعك"));
}

// The limit is tested from both sides: 41 items start closed and 40 start open.
TEST_F(ItemsPageTest, ASectionOfMoreThanFortyStartsClosedAndTheUsersChoiceWinsNextTime)
{
    const qint64 big = group(QStringLiteral("كبيرة"));
    const qint64 fit = group(QStringLiteral("أربعون"));
    items(41, big, QStringLiteral("ك"));
    items(40, fit, QStringLiteral("أ"));
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::grouped);
    const QString bigKey = QStringLiteral("grp") + QString::number(big);
    const QString fitKey = QStringLiteral("grp") + QString::number(fit);
    // The sections may appear before their open state is known, so the wait asks for both the
    // section and a decided state.
    ASSERT_TRUE(
        spinUntil([&] { return section(page, bigKey) && section(page, bigKey)->open().has_value(); }));
    EXPECT_EQ(section(page, bigKey)->open(), false);
    EXPECT_TRUE(section(page, bigKey)->bodyWidgets().isEmpty()) << "a closed body is not built";
    EXPECT_EQ(section(page, fitKey)->open(), true);

    // Each toggle flips the starting state: the big section becomes open and the other closed. The
    // second page is a new object, so it can only know this from a choice kept outside the first
    // page.
    section(page, bigKey)->toggle();
    section(page, fitKey)->toggle();
    nav->pop();
    ItemsPage* again = start();
    waitView(again, ItemsPage::View::grouped);
    ASSERT_TRUE(
        spinUntil([&] { return section(again, bigKey) && section(again, bigKey)->open().has_value(); }));
    EXPECT_EQ(section(again, bigKey)->open(), true);
    EXPECT_EQ(section(again, fitKey)->open(), false);
}

// While there is search text the chosen group is set aside but remembered: the chips show 0, and
// the choice returns when the text is emptied.
TEST_F(ItemsPageTest, ASearchRunsOverAllGroupsAndClearingItBringsTheChipBack)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    const qint64 bread = group(QStringLiteral("خبز"));
    item(QStringLiteral("ماء"), drinks, QStringLiteral("6281000123"), QStringLiteral("Water"));
    item(QStringLiteral("عصير"), drinks, QStringLiteral("777"), QStringLiteral("Juice"));
    item(QStringLiteral("كعك"), bread, QStringLiteral("5123"), QStringLiteral("Cake"));
    item(QStringLiteral("ملح"), std::nullopt, QStringLiteral("999"));
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::grouped);

    // In the group column 0 means all groups and -1 means items without a group; other values are
    // real ids. The names are compared only for the flat view, so the other rows leave them empty.
    const struct {
        qint64 group;
        QString search;
        ItemsPage::View view;
        std::vector<QString> names;
    } cases[] = {
        { bread, {}, ItemsPage::View::flat, { QStringLiteral("كعك") } },
        { -1, {}, ItemsPage::View::flat, { QStringLiteral("ملح") } },
        // A search looks in every group: the code as a substring, Latin letters in any case.
        { bread, QStringLiteral("123"), ItemsPage::View::flat,
            { QStringLiteral("كعك"), QStringLiteral("ماء") } },
        { bread, QStringLiteral(" wATer "), ItemsPage::View::flat, { QStringLiteral("ماء") } },
        { drinks, QStringLiteral("عصي"), ItemsPage::View::flat, { QStringLiteral("عصير") } },
        { 0, QStringLiteral("nothing like it"), ItemsPage::View::nothingFound, {} },
        { 0, QStringLiteral("   "), ItemsPage::View::grouped, {} },
    };
    // The cases share one page, so each starts with the previous search text still in the field.
    // Text of blanks only counts as no search, which is why the last case gets its sections back.
    for (const auto& c : cases) {
        page->_pickGroup(c.group);
        page->searchField()->setText(c.search);
        EXPECT_EQ(page->view(), c.view) << c.search.toStdString();
        EXPECT_EQ(page->shownGroup(), c.search.trimmed().isEmpty() ? c.group : 0);
        EXPECT_EQ(page->chips()->selected(), page->shownGroup());
        if (c.view == ItemsPage::View::flat) {
            EXPECT_EQ(names(page), c.names) << c.search.toStdString();
        }
    }
    // Read after the last case has returned to the sections, so this checks the label's text and
    // not that it is on screen.
    EXPECT_TRUE(page->emptyLabel()->text() == QStringLiteral("Nothing found"));

    // Clearing the search shows the chosen group again.
    page->_pickGroup(drinks);
    // This code belongs to an item in the bread group, outside the chosen drinks group, so the
    // search has to leave the chosen group to find it.
    page->searchField()->setText(QStringLiteral("5123"));
    EXPECT_EQ(page->chips()->selected(), 0);
    page->searchField()->clear();
    EXPECT_EQ(page->chips()->selected(), drinks);
    EXPECT_EQ(names(page), (std::vector<QString> { QStringLiteral("عصير"), QStringLiteral("ماء") }));
}

TEST_F(ItemsPageTest, TheGroupingIsMadeAgainOnlyForNewListsAndOpensFromWhatIsKept)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    item(QStringLiteral("ماء"), drinks);
    item(QStringLiteral("ملح"), std::nullopt);
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::grouped);
    // Lets answers still on their way arrive before the counters are read; a late one would
    // otherwise look like work caused by the search.
    spinFor(100);
    const int groupings = page->groupings();
    const int builds = page->groupedBuilds();
    page->searchField()->setText(QStringLiteral("ماء"));
    page->searchField()->clear();
    EXPECT_EQ(page->groupings(), groupings);
    EXPECT_EQ(page->groupedBuilds(), builds);

    // A write gives a new list: the sections follow.
    item(QStringLiteral("شاي"), drinks);
    // Waiting for the count of 2 in the first section shows that the new item arrived. One write
    // must then have cost exactly one more grouping.
    ASSERT_TRUE(
        spinUntil([&] { return page->foldSections().size() == 2 && page->foldSections()[0]->count() == 2; }));
    EXPECT_EQ(page->groupings(), groupings + 1);

    // A page opened again shows the kept catalogue and groups before any answer arrives.
    nav->pop();
    spinFor(50);
    auto* reopened = new ItemsPage(nav);
    nav->push(reopened);
    // No event loop runs between the push and this check, so the page must have set its view while
    // it was being made or pushed.
    EXPECT_EQ(reopened->view(), ItemsPage::View::grouped) << "at once, without waiting for the worker";
    EXPECT_EQ(reopened->foldSections().size(), 2);
}

// The choices -1 and 0 are not groups, so the new item's card must open with no group preselected.
TEST_F(ItemsPageTest, TheAddButtonTakesTheSelectedGroupOnlyWhenItIsAGroup)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    item(QStringLiteral("ماء"), drinks);
    item(QStringLiteral("ملح"), std::nullopt);
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::grouped);
    const struct {
        qint64 selected;
        QVariant group;
    } cases[] = { { -1, QVariant() }, { drinks, QVariant(drinks) }, { 0, QVariant() } };
    for (const auto& c : cases) {
        page->_pickGroup(c.selected);
        press(page, QStringLiteral("items.add"));
        auto* card = qobject_cast<ItemEditPage*>(nav->top());
        ASSERT_NE(card, nullptr);
        // The card's group box is filled after the card opens, so its current entry means nothing
        // until there is more than the first one.
        ASSERT_TRUE(spinUntil([&] { return card->_group->count() > 1; }));
        // An invalid QVariant converts to 0, so "no group" is compared as 0 on both sides.
        EXPECT_EQ(card->_group->currentData().toLongLong(), c.group.toLongLong()) << c.selected;
        nav->pop();
        spinFor(20);
    }
}

TEST_F(ItemsPageTest, ATapOpensTheItemCard)
{
    item(QStringLiteral("ماء"), std::nullopt);
    ItemsPage* page = start();
    waitView(page, ItemsPage::View::flat);
    QListView* list = page->flatList();
    // The click goes to the viewport because that is the widget that receives an item view's mouse
    // events, and visualRect() is given in its coordinates.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(page->flatModel()->index(0, 0)).center());
    auto* card = qobject_cast<ItemEditPage*>(nav->top());
    ASSERT_NE(card, nullptr);
    // The card is on top at once, but its name field is filled later, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return card->_aNa->text() == QStringLiteral("ماء"); }));
}

TEST_F(ItemsPageTest, TheGroupsButtonAsksTheLockFirst)
{
    ItemsPage* page = start();
    EXPECT_EQ(page->groupsButton()->toolTip(), QStringLiteral("Item groups"));
    // No password: the groups page opens at once.
    page->groupsButton()->click();
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<GroupsPage*>(nav->top()) != nullptr; }));
    nav->pop();
    spinFor(20);

    // A password asked and not given: nothing opens.
    settings->setPassword(QStringLiteral("1234"));
    page->groupsButton()->click();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("lockPasswordDialog")) != nullptr; }));
    dialog(QStringLiteral("lockPasswordDialog"))->reject();
    // Leaves time for a wrongly opened page to appear; checking right after the refusal could miss
    // it.
    spinFor(50);
    EXPECT_EQ(nav->top(), page);
    // The one opening counted is the first click's; the refused attempt must not add to it.
    EXPECT_EQ(page->groupsOpened(), 1);
}

TEST_F(ItemsPageTest, AScannedCodeBecomesTheSearchAndACancelledOneLeavesIt)
{
    ItemsPage* page = start();
    page->searchField()->setText(QStringLiteral("abc"));
    page->_scan();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("scanDialog")) != nullptr; }));
    QDialog* code = dialog(QStringLiteral("scanDialog"));
    auto* field = code->findChild<QLineEdit*>(QStringLiteral("scanField"));
    FakeUiHost::type(field, QStringLiteral("6201"));
    // Escape leaves the dialog with a code already typed, so the test shows that typed text alone
    // does not reach the search.
    QTest::keyClick(code, Qt::Key_Escape);
    spinFor(20);
    EXPECT_EQ(page->searchText(), QStringLiteral("abc"));

    // Forgets the first scan's dialog, so the wait below can only be met by the second one.
    host.dialogs.clear();
    page->_scan();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("scanDialog")) != nullptr; }));
    code = dialog(QStringLiteral("scanDialog"));
    field = code->findChild<QLineEdit*>(QStringLiteral("scanField"));
    // The blanks around the code are there to be dropped: the search must end up as "6201".
    FakeUiHost::type(field, QStringLiteral(" 6201 "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return page->searchText() == QStringLiteral("6201"); }))
        << page->searchText().toStdString();
    EXPECT_TRUE(host.snacks.isEmpty());
}

} // namespace

} // namespace tavlo::test
