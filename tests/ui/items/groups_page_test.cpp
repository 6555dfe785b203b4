/*
 * Checks the item groups page against a real catalogue, from the pure order helpers up to drags,
 * clicks and dialogs. The first tests need no window: they cover moving a group in a list,
 * comparing two orders and wording the delete question. The page tests store groups and items
 * first, start the page and then wait, because its list arrives from the database worker. After a
 * drag the page shows its own pending order until the database answers with the same one. Tests
 * therefore compare two things, what the page shows and what is stored.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/ltr_text.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/items/group_dialogs.h"
#include "tavlo/ui/items/groups_page.h"
#include "tavlo/ui/shell/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace tavlo::test {

namespace {

// Sets only the key and the Arabic name; the other fields keep their defaults, which is enough for
// helpers that work on order.
db::ItemGroup namedGroup(qint64 id, const char* aNa)
{
    db::ItemGroup g;
    g.catId = id;
    g.aNa = QString::fromUtf8(aNa);
    return g;
}

// Reduces a list to its keys in the same order, so that shown, stored and expected orders can be
// compared with one ==.
std::vector<qint64> groupIdsOf(const std::vector<db::ItemGroup>& groups)
{
    std::vector<qint64> out;
    for (const db::ItemGroup& g : groups)
        out.push_back(g.catId);
    return out;
}

TEST(GroupsOrder, AMoveTakesTheGroupOutAndPutsItInAtItsNewIndex)
{
    const std::vector<db::ItemGroup> abc { namedGroup(1, "A"), namedGroup(2, "B"), namedGroup(3, "C") };
    // The target index counts in the list after the group is taken out. For 0 -> 2, A leaves [B,
    // C] and goes in at index 2, giving [B, C, A]. An index outside 0 to 2 on either side returns
    // the list unchanged.
    const struct {
        int from;
        int to;
        std::vector<qint64> ids;
    } cases[] = {
        { 0, 2, { 2, 3, 1 } }, // the first to the end
        { 2, 0, { 3, 1, 2 } }, // the last to the top
        { 0, 1, { 2, 1, 3 } },
        { 1, 1, { 1, 2, 3 } }, // its old place
        { -1, 2, { 1, 2, 3 } }, // outside the list
        { 0, 3, { 1, 2, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupIdsOf(GroupsPage::reordered(abc, c.from, c.to)), c.ids) << c.from << " -> " << c.to;
}

TEST(GroupsOrder, TheSameOrderMeansTheSameKeysAtEveryPlace)
{
    const auto a = namedGroup(1, "A"), b = namedGroup(2, "B"), c = namedGroup(3, "C");
    db::ItemGroup renamed = b;
    renamed.aNa = QStringLiteral("other name");
    // The answer must have the same length and the same key at each place. One extra group at the
    // end already makes it differ, and this is what keeps a pending order waiting on the page.
    const struct {
        std::vector<db::ItemGroup> pending;
        std::vector<db::ItemGroup> answer;
        bool same;
    } cases[] = {
        { { b, c, a }, { b, c, a }, true },
        { { b, c, a }, { b, c, a, namedGroup(4, "D") }, false },
        { { b, c, a }, { a, b, c }, false },
        { { b, c, a }, { renamed, c, a }, true }, // names do not count
        { {}, {}, true },
    };
    for (const auto& t : cases)
        EXPECT_EQ(GroupsPage::_sameOrder(t.pending, t.answer), t.same);
}

TEST(GroupsQuestion, TheDeleteQuestionNamesTheGroupAndItsItems)
{
    // Both languages are loaded by hand, so the wording is checked without a page or the locale
    // setting.
    const auto en = LDelegate::load(QLocale(QStringLiteral("en")));
    const auto ar = LDelegate::load(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(deleteGroupQuestion(*en, QStringLiteral("مشروبات"), 3),
        QStringLiteral("Delete the group \"مشروبات\"? Its 3 items stay"));
    EXPECT_EQ(deleteGroupQuestion(*ar, QStringLiteral("مشروبات"), 3),
        QStringLiteral("حذف المجموعة «مشروبات»؟ تبقى موادها (3)"));
    // A name that looks like a placeholder stays as it is.
    EXPECT_EQ(deleteGroupQuestion(*en, QStringLiteral("{1}"), 0),
        QStringLiteral("Delete the group \"{1}\"? Its 0 items stay"));
}

class GroupsPageTest : public PageTest {
protected:
    // The page gets a size and is shown, so that its rows have real rectangles for the mouse
    // events to hit.
    GroupsPage* start()
    {
        auto* page = add<GroupsPage>();
        page->resize(600, 600);
        page->show();
        return page;
    }
    // Waits for the write and returns the new key. Groups made one after another are listed in
    // that order, which the tests use as their starting order.
    qint64 group(const QString& aNa, const QString& eNa = {})
    {
        db::MatCategoriesCompanion row;
        row.aNa = aNa;
        row.eNa = eNa;
        return await(database->catalogue().saveGroup(row));
    }
    qint64 item(const QString& aNa, std::optional<qint64> group)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        // Without a group the column is left unset in the row, so the item is stored with no
        // group.
        if (group)
            row.catId = *group;
        return await(database->catalogue().saveItem(std::move(row), 1, 1));
    }
    // Reads the database itself and not the page, so it shows whether a reorder was really
    // written.
    std::vector<qint64> storedOrder() { return groupIdsOf(await(database->catalogue().groupsList())); }
    std::vector<qint64> storedOrds()
    {
        std::vector<qint64> out;
        for (const db::ItemGroup& g : await(database->catalogue().groupsList()))
            out.push_back(g.ord);
        return out;
    }
    // Gives an empty text when no question is open, so a missing dialog fails the comparison
    // instead of crashing the test.
    QString confirmText()
    {
        QDialog* asked = dialog(QStringLiteral("confirmDialog"));
        return asked ? asked->findChild<ShortBody*>()->hint()->text() : QString();
    }
    // The page gets its list asynchronously, so this runs the event loop until the keys match. A
    // timeout fails the test but returns only from this helper.
    void waitIds(GroupsPage* page, const std::vector<qint64>& ids)
    {
        ASSERT_TRUE(spinUntil([&] { return groupIdsOf(page->shown()) == ids; }));
    }
};

TEST_F(GroupsPageTest, RowsShowTheArabicNameTheEnglishNameAndTheItemCount)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    const qint64 bread = group(QStringLiteral("خبز"));
    item(QStringLiteral("ماء"), drinks);
    item(QStringLiteral("عصير"), drinks);
    GroupsPage* page = start();
    waitIds(page, { drinks, bread });
    // waitIds compares keys only, so the subtitle is waited for separately. The English name is
    // wrapped in a direction isolate, which keeps it from mixing with the separator and the count
    // in right-to-left text.
    ASSERT_TRUE(spinUntil([&] {
        return page->model()->index(0, 0).data(GroupsPage::subtitleRole).toString()
            == firstStrongIsolate(QStringLiteral("Drinks")) + QStringLiteral("  ·  2 items");
    }));
    EXPECT_EQ(page->model()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("مشروبات"));
    // With no English name the separator goes too, and only the count is left.
    EXPECT_EQ(
        page->model()->index(1, 0).data(GroupsPage::subtitleRole).toString(), QStringLiteral("0 items"));
    EXPECT_FALSE(page->showsEmptyHint());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Item groups"));
}

TEST_F(GroupsPageTest, WithoutGroupsTheHintShows)
{
    GroupsPage* page = start();
    // An empty list may also mean that no answer has come yet, so the test waits for the first
    // answer before it judges the hint.
    ASSERT_TRUE(spinUntil([&] { return page->answered(); }));
    EXPECT_TRUE(page->showsEmptyHint());
    group(QStringLiteral("أ"));
    // Nothing asks the page to reload: it follows changes in the catalogue, and the hint goes with
    // the first group.
    ASSERT_TRUE(spinUntil([&] { return page->shown().size() == 1; }));
    EXPECT_FALSE(page->showsEmptyHint());
}

TEST_F(GroupsPageTest, ADragByTheHandleReordersAndWritesTheOrder)
{
    const qint64 a = group(QStringLiteral("أ")), b = group(QStringLiteral("ب")),
                 c = group(QStringLiteral("ت"));
    GroupsPage* page = start();
    waitIds(page, { a, b, c });
    GroupListView* list = page->list();

    // A press outside the handle starts no drag.
    const QPoint middle = list->visualRect(page->model()->index(0, 0)).center();
    // The same movement as the real drag below, but pressed at the row's centre, so only the
    // starting point can explain the different outcome.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(list->viewport(), list->visualRect(page->model()->index(2, 0)).center());
    QTest::mouseRelease(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(2, 0)).center());
    EXPECT_FALSE(page->pending());

    // The first row by its handle onto the last: [B, C, A] at once, then stored as Ord 1, 2, 3.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->handleRect(0).center());
    // The pointer ends on the centre of the third row, which makes this a move from index 0 to
    // index 2.
    QTest::mouseMove(list->viewport(), list->visualRect(page->model()->index(2, 0)).center());
    QTest::mouseRelease(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(2, 0)).center());
    // Checked without running the event loop: the page must show the new order at once and not
    // wait for the write.
    EXPECT_EQ(groupIdsOf(page->shown()), (std::vector<qint64> { b, c, a }));
    ASSERT_TRUE(spinUntil([&] { return storedOrder() == std::vector<qint64> { b, c, a }; }));
    // The write numbers the whole list from 1 in its new order, not just the row that moved.
    EXPECT_EQ(storedOrds(), (std::vector<qint64> { 1, 2, 3 }));
    ASSERT_TRUE(spinUntil([&] { return !page->pending(); })) << "the matching answer drops the pending order";

    // The last to the top.
    page->_reorder(page->shown(), 2, 0);
    EXPECT_EQ(groupIdsOf(page->shown()), (std::vector<qint64> { a, b, c }));
    // Waits until this write is stored, so the time stamp read next already includes it and any
    // later change must come from the next move.
    ASSERT_TRUE(spinUntil([&] { return storedOrder() == std::vector<qint64> { a, b, c }; }));

    // A drop at the old place writes nothing.
    const QDateTime before = await(database->catalogue().groupsList()).front().updatedAt;
    page->_reorder(page->shown(), 1, 1);
    EXPECT_FALSE(page->pending());
    // An unchanged time stamp proves that no write took place; the order alone could not tell,
    // since it would be the same either way.
    EXPECT_EQ(await(database->catalogue().groupsList()).front().updatedAt, before);
}

TEST_F(GroupsPageTest, ThePendingOrderStaysUntilAnAnswerMatchesIt)
{
    const qint64 a = group(QStringLiteral("أ")), b = group(QStringLiteral("ب")),
                 c = group(QStringLiteral("ت"));
    GroupsPage* page = start();
    waitIds(page, { a, b, c });
    // The reorder and a group added elsewhere meanwhile reach the worker together.
    holdWorker();
    // While the worker is held, the move only sets the page's pending order to [b, c, a]; its
    // write queues up ahead of the new group's.
    page->_reorder(page->shown(), 0, 2);
    db::MatCategoriesCompanion other;
    other.aNa = QStringLiteral("ث");
    QFuture<qint64> added = database->catalogue().saveGroup(other);
    releaseWorker();
    // The worker must be released before this wait, or the save could never finish.
    const qint64 d = await(added);
    ASSERT_TRUE(spinUntil([&] { return storedOrder() == std::vector<qint64> { b, c, a, d }; }));
    // That something does not happen cannot be waited for, so the loop runs for a fixed time to
    // let the answer [b, c, a, d] reach the page. It has one key more than the pending order, so
    // the page must keep its own.
    spinFor(100);
    EXPECT_EQ(groupIdsOf(page->shown()), (std::vector<qint64> { b, c, a }))
        << "an answer in another order waits";
    ASSERT_TRUE(page->pending());

    // Once the order the page holds comes back (here after the other group went), it shows.
    await(database->catalogue().deleteGroup(d));
    // With d gone the stored order is [b, c, a] again. This answer equals the pending order, which
    // can then be dropped without a visible jump.
    ASSERT_TRUE(spinUntil([&] { return !page->pending(); }));
    EXPECT_EQ(groupIdsOf(page->shown()), (std::vector<qint64> { b, c, a }));
}

TEST_F(GroupsPageTest, DeletingAGroupAsksWithItsItemCountAndReleasesTheItems)
{
    const qint64 drinks = group(QStringLiteral("مشروبات"));
    const qint64 kept = group(QStringLiteral("خبز"));
    std::vector<qint64> mids;
    for (const char* name : { "ماء", "عصير", "شاي" })
        mids.push_back(item(QString::fromUtf8(name), drinks));
    GroupsPage* page = start();
    waitIds(page, { drinks, kept });

    // Cancelled: nothing changes.
    QFuture<void> asked = deleteGroupAsk(ContextX::control(page), page->shown().front());
    // The future stays open until the question is answered, so the test waits for the dialog here
    // and not for the result.
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    EXPECT_EQ(confirmText(), QStringLiteral("Delete the group \"مشروبات\"? Its 3 items stay"));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("cancelButton"));
    ASSERT_TRUE(spinUntil([&] { return asked.isFinished(); }));
    EXPECT_EQ(storedOrder(), (std::vector<qint64> { drinks, kept }));

    // From the row's bin: OK deletes the group; its items stay without one.
    host.dialogs.clear();
    GroupListView* list = page->list();
    // The bin leads to the same question as the direct call above, this time for the row at index
    // 0, the group with three items.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->binRect(0).center());
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    waitIds(page, { kept });
    // Each item must still be found by its key, with the group column empty: deleting a group lets
    // its items go and does not delete them.
    for (const qint64 mid : mids)
        EXPECT_FALSE(await(database->catalogue().itemById(mid))->mat.catId.has_value());
    EXPECT_TRUE(host.snacks.isEmpty());
}

TEST_F(GroupsPageTest, TheDialogStaysOpenOnANameBeyondTheTextLimitAndKeepsALongOneWhole)
{
    GroupsPage* page = start();
    ASSERT_TRUE(spinUntil([&] { return page->answered(); }));
    // 10 << 20 is 10,485,760 characters, far over the limit of 4000. The 3,000 of the second name
    // are within it and must come through uncut.
    const QString hostile(10 << 20, QChar(0x0645));
    const QString longName(3'000, QChar(0x0645));
    for (const char* field : { "groupName", "groupNameEn" }) {
        SCOPED_TRACE(field);
        QFuture<std::optional<qint64>> result = editGroup(ContextX::control(page), std::nullopt);
        QDialog* d = dialog(QStringLiteral("groupDialog"));
        ASSERT_NE(d, nullptr);
        // A valid Arabic name goes in first, so in the second pass only the English field can hold
        // up the save. In the first pass the next fill overwrites it.
        fill(d, QStringLiteral("groupName"), QStringLiteral("أ"));
        fill(d, QString::fromLatin1(field), hostile);
        auto* message = d->findChild<QLabel*>(QString::fromLatin1(field) + QStringLiteral(".error"));
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->isHidden());
        EXPECT_EQ(message->text(), QStringLiteral("A name holds at most 4000 characters"));
        // Both ways of saving are tried, the button and Return in the field, and neither may close
        // the dialog or store a group.
        press(d, QStringLiteral("groupSave"));
        QTest::keyClick(d->findChild<QLineEdit*>(QString::fromLatin1(field)), Qt::Key_Return);
        EXPECT_FALSE(result.isFinished()) << "the dialog stays open";
        EXPECT_TRUE(await(database->catalogue().groupsList()).empty());
        // The message goes as soon as the text fits. The dialog is then cancelled, so the next
        // pass again starts from an empty list.
        fill(d, QString::fromLatin1(field), longName);
        EXPECT_TRUE(message->isHidden());
        press(d, QStringLiteral("groupCancel"));
        ASSERT_TRUE(spinUntil([&] { return result.isFinished(); }));
    }
    // The same long text is now saved in both fields at once and read back to prove that nothing
    // was cut.
    QFuture<std::optional<qint64>> result = editGroup(ContextX::control(page), std::nullopt);
    QDialog* d = dialog(QStringLiteral("groupDialog"));
    fill(d, QStringLiteral("groupName"), longName);
    fill(d, QStringLiteral("groupNameEn"), longName);
    press(d, QStringLiteral("groupSave"));
    ASSERT_TRUE(spinUntil([&] { return result.isFinished(); }));
    ASSERT_TRUE(result.result());
    const std::vector<db::ItemGroup> stored = await(database->catalogue().groupsList());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].aNa, longName);
    EXPECT_EQ(stored[0].eNa, longName);
}

TEST_F(GroupsPageTest, TheDialogSavesTrimmedNamesAndRefusesABlankOne)
{
    GroupsPage* page = start();
    ASSERT_TRUE(spinUntil([&] { return page->answered(); }));
    // Opens the dialog for a new group or the one given, checks how it starts, fills both names,
    // leaves by the named button and returns the saved key, or nothing.
    const auto run = [&](std::optional<db::ItemGroup> g, const QString& aNa, const QString& eNa,
                         const char* button) {
        const int before = host.dialogs.size();
        QFuture<std::optional<qint64>> result = editGroup(ContextX::control(page), g);
        // The dialog must be registered by the time editGroup returns, before the event loop runs,
        // because the next line already looks it up.
        EXPECT_EQ(host.dialogs.size(), before + 1);
        QDialog* d = dialog(QStringLiteral("groupDialog"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("groupName"))->text(), g ? g->aNa : QString());
        EXPECT_EQ(d->windowTitle(), g ? QStringLiteral("Edit") : QStringLiteral("New group"));
        EXPECT_EQ(d->findChild<QAbstractButton*>(QStringLiteral("groupDelete")) != nullptr, g.has_value());
        fill(d, QStringLiteral("groupName"), aNa);
        fill(d, QStringLiteral("groupNameEn"), eNa);
        // "enter" is no button name: it stands for Return in the English field, which must save
        // like the button does.
        if (QString::fromLatin1(button) == QLatin1String("enter"))
            QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("groupNameEn")), Qt::Key_Return);
        else
            press(d, QString::fromLatin1(button));
        EXPECT_TRUE(spinUntil([&] { return result.isFinished(); }));
        return result.result();
    };
    // Blank or cancelled: nothing saved, nothing said.
    EXPECT_FALSE(run(std::nullopt, QStringLiteral("   "), QStringLiteral("x"), "groupSave"));
    EXPECT_FALSE(run(std::nullopt, QStringLiteral("أ"), QString(), "groupCancel"));
    EXPECT_TRUE(await(database->catalogue().groupsList()).empty());

    const std::optional<qint64> first
        = run(std::nullopt, QStringLiteral("  مشروبات "), QStringLiteral(" Drinks "), "groupSave");
    ASSERT_TRUE(first);
    const std::optional<qint64> second = run(std::nullopt, QStringLiteral("خبز"), QString(), "enter");
    ASSERT_TRUE(second);
    std::vector<db::ItemGroup> stored = await(database->catalogue().groupsList());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].aNa, QStringLiteral("مشروبات"));
    EXPECT_EQ(stored[0].eNa, QStringLiteral("Drinks"));
    EXPECT_EQ(stored[1].catId, *second) << "a new group comes last";

    // An edit keeps the order; a blank English name is stored empty.
    const qint64 ord = stored[0].ord;
    // An edit returns the key of the group it changed, here the same as `first`, and not a new
    // one.
    EXPECT_EQ(run(stored[0], QStringLiteral("مشروبات باردة"), QStringLiteral("  "), "groupSave"), first);
    stored = await(database->catalogue().groupsList());
    EXPECT_EQ(stored[0].aNa, QStringLiteral("مشروبات باردة"));
    EXPECT_EQ(stored[0].eNa, QString());
    EXPECT_EQ(stored[0].ord, ord);
    // The page hears of the edit later than the database, so this waits. The check for an empty
    // list comes first because front() needs an element.
    ASSERT_TRUE(spinUntil([&] {
        return !page->shown().empty() && page->shown().front().eNa.isEmpty()
            && page->model()->index(0, 0).data(GroupsPage::subtitleRole).toString()
            == QStringLiteral("0 items");
    }));

    // Delete from the dialog asks the delete question; the dialog yields nothing.
    host.dialogs.clear();
    QFuture<std::optional<qint64>> result = editGroup(ContextX::control(page), stored[1]);
    press(dialog(QStringLiteral("groupDialog")), QStringLiteral("groupDelete"));
    // The edit ends without a key while the delete question is still unanswered, so a caller of
    // editGroup must not take its end as proof that the group is gone.
    ASSERT_TRUE(spinUntil([&] { return result.isFinished(); }));
    EXPECT_FALSE(result.result());
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    EXPECT_EQ(confirmText(), QStringLiteral("Delete the group \"خبز\"? Its 0 items stay"));
}

TEST_F(GroupsPageTest, ATapOnARowEditsItsGroup)
{
    const qint64 a = group(QStringLiteral("أ"));
    GroupsPage* page = start();
    waitIds(page, { a });
    GroupListView* list = page->list();
    // The centre of the row lies outside the handle and the bin, so the click counts as a tap and
    // opens the editor.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(0, 0)).center());
    QDialog* d = dialog(QStringLiteral("groupDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("groupName"))->text(), QStringLiteral("أ"));
    // The first dialog is closed before the add button opens the same kind of dialog again, this
    // time with no group and therefore another title.
    d->reject();
    press(page, QStringLiteral("groups.add"));
    d = dialog(QStringLiteral("groupDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New group"));
}

} // namespace

} // namespace tavlo::test
