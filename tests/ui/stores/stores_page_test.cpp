/*
 * Checks the page that lists the stores: the rows, hints and subtitles it shows, and the saves and
 * deletes it carries out. Most tests hand it a finished dialog answer through apply, or start a
 * delete through remove, which also answers the question if one comes; both wait for the page's
 * counter of ended actions. The rows arrive separately, through the live list, so the end of an
 * action does not mean that stores() is up to date. Tests call waitRows, or wait for the changed
 * value, before they read the rows.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/l10n/app_localizations_en.h"

#include "tavlo/db/schema/guid.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stores/store_edit_dialog.h"
#include "tavlo/ui/stores/stores_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace tavlo::test {

namespace {

// Builds the answer of a dialog closed with Save. The flag saved has to be true, or the page takes
// the answer for a cancel; eNa and wNo left out stand for empty fields.
StoreEdit savedWith(const QString& aNa, const QString& eNa = {}, const QString& wNo = {})
{
    StoreEdit edit;
    edit.saved = true;
    edit.aNa = aNa;
    edit.eNa = eNa;
    edit.wNo = wNo;
    return edit;
}

class StoresPageTest : public PageTest {
protected:
    // Returns before the rows have arrived. A test goes on with waitRows(page, 1), since the main
    // store is there without being added.
    StoresPage* start()
    {
        auto* page = add<StoresPage>();
        page->resize(700, 600);
        page->show();
        return page;
    }
    void waitRows(StoresPage* page, size_t n)
    {
        // Waits for an exact number of rows. After an edit the number stays the same and this
        // would pass at once with the old row, so such a test has to wait for the new value
        // itself.
        ASSERT_TRUE(spinUntil([&] { return page->stores().size() == n; })) << page->stores().size();
    }
    // Carries out one dialog answer and waits until the page is done with it.
    void apply(StoresPage* page, const std::optional<db::Store>& store, const StoreEdit& edit)
    {
        // Taken before _apply, because an answer that is refused or cancelled may end the action
        // at once.
        const int before = page->actionsDone();
        page->_apply(store, edit);
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Starts the delete of `store`; answers its question with `key` when one comes.
    void remove(StoresPage* page, const db::Store& store, const QString& key = QStringLiteral("okButton"))
    {
        const int before = page->actionsDone();
        const int dialogs = host.dialogs.size();
        page->_delete(store);
        // A refused delete ends without a question, an allowed one opens a dialog first, so either
        // event ends this wait.
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before || host.dialogs.size() > dialogs; }));
        // An open question keeps the action unfinished until it is answered, hence the second wait
        // for the same counter.
        if (host.dialogs.size() > dialogs) {
            press(dialog(QStringLiteral("confirmDialog")), key);
            ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
        }
    }
    const db::Store& named(StoresPage* page, const QString& aNa)
    {
        // The function returns a reference, so a name that is not found needs an object that
        // outlives the call. The failure is recorded without stopping the test, which goes on with
        // this empty store.
        static const db::Store none;
        for (const db::Store& s : page->stores()) {
            if (s.aNa == aNa)
                return s;
        }
        ADD_FAILURE() << aNa.toStdString();
        return none;
    }
    // A bare item with a GUID and a name, enough for openings and movements to point at.
    qint64 addItem()
    {
        return await(database->run([](db::DbContext& c) {
            return c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, ?)"),
                { db::newGuid(), QStringLiteral("صنف") }, { QStringLiteral("tblMats") });
        }));
    }
    // Writes the movement directly, with no document behind it. What counts for the delete check
    // is that a row carries the store's id in WID.
    void addMove(qint64 mid, qint64 wid)
    {
        await(database->run([=](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID) "
                               "VALUES (?, 'doc', 20, ?, 5, 1, ?)"),
                { db::newGuid(), mid, wid }, { QStringLiteral("tblMatMoves") });
        }));
    }
};

// The order of the words given has no effect: the text lists movements, opening stock, count draft
// and transfer in that order. An unknown word such as odd is dropped, and when nothing is left the
// text is empty. The Arabic text joins its parts with the Arabic comma.
TEST(StoreUsesText, ListsTheKnownUsesInTheirFixedOrder)
{
    LEn en;
    LAr ar;
    const struct {
        const L* l;
        QStringList words;
        QString expected;
    } cases[] = {
        { &en, { "opening", "moves" }, "it has movements, it has opening stock" },
        { &en, { "pending", "odd", "drafts", "moves", "opening" },
            "it has movements, it has opening stock, it has an open count draft, it has a transfer on the "
            "way" },
        { &en, { "pending" }, "it has a transfer on the way" },
        { &en, { "odd" }, "" },
        { &en, {}, "" },
        { &ar, { "drafts", "moves" }, QStringLiteral("فيه حركات، فيه جرد احتياطي مفتوح") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(storeUsesText(*c.l, c.words), c.expected) << c.words.join(',').toStdString();
}

TEST_F(StoresPageTest, TheMainStoreAloneIsMarkedMainAndCannotBeDeleted)
{
    StoresPage* page = start();
    waitRows(page, 1);
    const db::Store& main = page->stores().front();
    EXPECT_EQ(main.isMain, 1);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Store list"));
    EXPECT_EQ(page->hintText()->text(), QStringLiteral("One store: add a second to get transfers"));
    EXPECT_TRUE(StoresPage::rowSubtitle(LEn(), main).contains(QStringLiteral("Main")));
    // An empty rectangle means that the row has no delete button, as is the case for the main
    // store; the branch added below gets one.
    EXPECT_TRUE(page->deleteRect(0).isEmpty());

    // A second store arrives through the live list, with its own hint and a delete button.
    apply(page, std::nullopt,
        savedWith(QStringLiteral("فرع"), QStringLiteral(" Branch "), QStringLiteral(" B-7 ")));
    waitRows(page, 2);
    EXPECT_EQ(page->hintText()->text(), QStringLiteral("Each document picks its store"));
    const db::Store& branch = page->stores()[1];
    // English name and number were given with spaces around them and are stored trimmed: " B-7 "
    // becomes B-7.
    EXPECT_EQ(branch.eNa, QStringLiteral("Branch"));
    EXPECT_EQ(branch.wNo, QStringLiteral("B-7"));
    EXPECT_EQ(StoresPage::rowSubtitle(LEn(), branch), QStringLiteral("Number: B-7  ·  Branch"));
    EXPECT_FALSE(page->deleteRect(1).isEmpty());
}

// The parts stand in a fixed order: number, main mark, English name. A missing part takes its
// separator with it, so a store with just an English name shows Hall and nothing else, and one
// with no parts shows an empty text.
TEST_F(StoresPageTest, SubtitlesShowOnlyTheirPresentParts)
{
    LAr ar;
    const auto store = [](const char* wNo, int isMain, const char* eNa) {
        db::Store s;
        s.wNo = QString::fromUtf8(wNo);
        s.isMain = isMain;
        s.eNa = QString::fromUtf8(eNa);
        return s;
    };
    EXPECT_EQ(
        StoresPage::rowSubtitle(ar, store("1", 1, "Main")), QStringLiteral("الرقم: 1  ·  رئيسي  ·  Main"));
    EXPECT_EQ(StoresPage::rowSubtitle(ar, store("", 0, "Hall")), QStringLiteral("Hall"));
    EXPECT_EQ(StoresPage::rowSubtitle(ar, store("", 0, "")), QString());
}

TEST_F(StoresPageTest, NewStoresAreNumberedOnDeletedOnesTooAndAClearedNumberIsKept)
{
    StoresPage* page = start();
    waitRows(page, 1);
    apply(page, std::nullopt, savedWith(QStringLiteral("ثاني")));
    apply(page, std::nullopt, savedWith(QStringLiteral("ثالث")));
    waitRows(page, 3);
    // Neither store was given a number, so they get the next ones after the main store, in the
    // order they were saved: 2 and 3.
    EXPECT_EQ(named(page, QStringLiteral("ثاني")).wNo, QStringLiteral("2"));
    EXPECT_EQ(named(page, QStringLiteral("ثالث")).wNo, QStringLiteral("3"));

    // The deleted store keeps its number 3, so the next new store gets 4. Counting just the
    // visible stores would give out 3 a second time.
    remove(page, named(page, QStringLiteral("ثالث")));
    waitRows(page, 2);
    EXPECT_TRUE(snack().isEmpty());
    apply(page, std::nullopt, savedWith(QStringLiteral("رابع")));
    waitRows(page, 3);
    EXPECT_EQ(named(page, QStringLiteral("رابع")).wNo, QStringLiteral("4"));

    // Editing with the number cleared keeps the stored number and takes the new names.
    const db::Store second = named(page, QStringLiteral("ثاني"));
    apply(page, second, savedWith(QStringLiteral("  الصالة "), QString(), QStringLiteral("   ")));
    // The list has three rows before and after the edit, so the wait is for the new name and not
    // for a count.
    ASSERT_TRUE(spinUntil([&] { return page->stores()[1].aNa == QStringLiteral("الصالة"); }));
    EXPECT_EQ(page->stores()[1].wid, second.wid);
    // The number field held just spaces, which counts as cleared: the stored 2 stays, while the
    // name is taken over and trimmed.
    EXPECT_EQ(page->stores()[1].wNo, QStringLiteral("2"));
}

TEST_F(StoresPageTest, AnEmptyNameOrACancelWritesNothing)
{
    StoresPage* page = start();
    waitRows(page, 1);
    // A name of spaces counts as empty, and the English name does not stand in for it.
    apply(page, std::nullopt, savedWith(QStringLiteral("   "), QStringLiteral("Only English")));
    EXPECT_EQ(snack(), QStringLiteral("Required"));
    StoreEdit cancelled = savedWith(QStringLiteral("ملغى"));
    // The name is valid, so the flag alone has to stop this write.
    cancelled.saved = false;
    apply(page, std::nullopt, cancelled);
    // The empty job and the short wait give a write that was started by mistake time to reach the
    // database before the stores are counted.
    await(database->run([](db::DbContext&) {}));
    spinFor(50);
    EXPECT_EQ(await(database->stock().stores()).size(), 1u);

    // Through the dialog: Cancel yields nothing, Save yields its fields.
    page->_edit(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("storeDialog")) != nullptr; }));
    auto* d = qobject_cast<StoreEditDialog*>(dialog(QStringLiteral("storeDialog")));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add a store"));
    fill(d, QStringLiteral("store.aNa"), QStringLiteral("مخزن"));
    fill(d, QStringLiteral("store.wNo"), QStringLiteral("9"));
    // The action begun by _edit ends with the dialog's answer, so the counter is read after the
    // fields are filled and before Save is pressed.
    const int before = page->actionsDone();
    press(d, QStringLiteral("store.save"));
    ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    waitRows(page, 2);
    // A number typed in the dialog is used as it is; the automatic one would have been 2.
    EXPECT_EQ(page->stores()[1].wNo, QStringLiteral("9"));
}

TEST_F(StoresPageTest, AStoreInUseIsRefusedWithItsUsesInOrder)
{
    StoresPage* page = start();
    waitRows(page, 1);
    const qint64 main = page->stores().front().wid;
    apply(page, std::nullopt, savedWith(QStringLiteral("حركة")));
    apply(page, std::nullopt, savedWith(QStringLiteral("جرد")));
    apply(page, std::nullopt, savedWith(QStringLiteral("طريق")));
    waitRows(page, 4);
    // Copies, since the rows are used for the inserts and again for the deletes further down.
    const db::Store moved = named(page, QStringLiteral("حركة"));
    const db::Store counted = named(page, QStringLiteral("جرد"));
    const db::Store onTheWay = named(page, QStringLiteral("طريق"));
    const qint64 item = addItem();
    // Gives the first store two uses, an opening and a movement, so that its refusal has to name
    // both; the other two stores get one use each.
    await(database->stock().saveOpenings(item, { { moved.wid, 3.0 } }));
    addMove(item, moved.wid);
    await(database->run([wid = counted.wid](db::DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO tblTavloCount (Num, Wid) VALUES (1, ?)"), { wid });
    }));
    // The store under test is the second one of the transfer, in Wid2, with the main store in Wid.
    // A transfer that is still pending is enough to block the delete.
    await(database->run([main, wid = onTheWay.wid](db::DbContext& c) {
        c.execute(
            QStringLiteral("INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2, TwoStage, IsPending) "
                           "VALUES ('t', 1, 0, ?, ?, 1, 1)"),
            { main, wid });
    }));

    const struct {
        db::Store store;
        QString expected;
    } cases[] = {
        { moved, "Cannot delete the store: it has movements, it has opening stock" },
        { counted, "Cannot delete the store: it has an open count draft" },
        { onTheWay, "Cannot delete the store: it has a transfer on the way" },
    };
    for (const auto& c : cases) {
        // Names the store of the current case in failures reported from inside remove, which knows
        // nothing of the loop.
        SCOPED_TRACE(c.store.aNa.toStdString());
        const int dialogs = host.dialogs.size();
        remove(page, c.store);
        EXPECT_EQ(snack(), c.expected);
        // Refused before any question.
        EXPECT_EQ(host.dialogs.size(), dialogs);
    }
    EXPECT_EQ(await(database->stock().stores()).size(), 4u);
}

TEST_F(StoresPageTest, TheQuestionNamesTheStoreAndOnlyOkDeletes)
{
    StoresPage* page = start();
    waitRows(page, 1);
    apply(page, std::nullopt, savedWith(QStringLiteral("فرع")));
    waitRows(page, 2);
    const db::Store branch = page->stores()[1];
    remove(page, branch, QStringLiteral("cancelButton"));
    // remove also passes when no question comes, so this shows that the cancelled delete really
    // asked.
    auto* question = dialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(await(database->stock().stores()).size(), 2u);

    // The question names the store.
    const int dialogs = host.dialogs.size();
    // Calls _delete directly and not through remove, because the text of the question has to be
    // read before it is answered.
    page->_delete(branch);
    ASSERT_TRUE(spinUntil([&] { return host.dialogs.size() > dialogs; }));
    bool asked = false;
    for (QLabel* label : host.last()->findChildren<QLabel*>())
        asked = asked || label->text() == QStringLiteral("Delete the store فرع?");
    EXPECT_TRUE(asked);
    const int before = page->actionsDone();
    press(host.last(), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    waitRows(page, 1);
    // A delete marks the row and does not remove it: the page no longer lists the store, but
    // storeById still finds it, with isDelete set.
    EXPECT_EQ(await(database->stock().storeById(branch.wid))->isDelete, 1);
}

TEST_F(StoresPageTest, ATapOnTheDeleteButtonAsksOnlyTheQuestionAndATapOnTheCardOpensItsDialog)
{
    StoresPage* page = start();
    waitRows(page, 1);
    apply(page, std::nullopt, savedWith(QStringLiteral("فرع")));
    waitRows(page, 2);
    auto* list = page->findChild<QListView*>(QStringLiteral("stores.list"));
    ASSERT_NE(list, nullptr);
    // Gives the list time to lay out the new row, as the clicks below are aimed at rectangles
    // taken from it.
    spinFor(50);

    const int before = host.dialogs.size();
    // The click goes to the viewport, the widget that shows the rows and receives their mouse
    // events, and not to the list around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, page->deleteRect(1).center());
    ASSERT_TRUE(spinUntil([&] { return host.dialogs.size() > before; }));
    // Runs on after the first dialog, so that a store dialog opened by the same click would also
    // be among those collected below.
    spinFor(50);
    QStringList shown;
    for (int i = before; i < host.dialogs.size(); ++i)
        shown << host.dialogs[i]->objectName();
    EXPECT_EQ(shown, QStringList { QStringLiteral("confirmDialog") });
    press(host.last(), QStringLiteral("cancelButton"));

    const int next = host.dialogs.size();
    // Aims 8 pixels inside the row's top left corner: on the card, but away from its delete
    // button.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(1, 0)).topLeft() + QPoint(8, 8));
    ASSERT_TRUE(spinUntil([&] { return host.dialogs.size() > next; }));
    EXPECT_EQ(host.last()->objectName(), QStringLiteral("storeDialog"));
}

TEST_F(StoresPageTest, AFailingSaveGoesToTheErrorBar)
{
    StoresPage* page = start();
    waitRows(page, 1);
    // The trigger refuses inserts, and a new store needs one, so the answer passes the page's own
    // check of the name and fails in the database.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("CREATE TRIGGER stores_refuse BEFORE INSERT ON tblStocks "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // Calls _apply without the helper and waits for the reported problem itself, as that is the
    // outcome under test.
    page->_apply(std::nullopt, savedWith(QStringLiteral("فرع")));
    ASSERT_TRUE(spinUntil([] { return !ErrorReport::problems().isEmpty(); }));
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(StoresPageTest, TheSettingsPageOpensTheMasterDataLists)
{
    const struct {
        const char* key;
        const char* page;
    } cases[] = {
        { "settings.stores", "storesPage" },
        { "settings.payMethods", "payMethodsPage" },
        { "settings.expenses", "expensesPage" },
    };
    auto* settingsPage = new SettingsPage(LockLevel::admin, root());
    auto* nav = new Navigator(settingsPage, root());
    nav->show();
    for (const auto& c : cases) {
        press(settingsPage, QString::fromLatin1(c.key));
        ASSERT_TRUE(spinUntil([&] { return nav->top()->objectName() == QLatin1String(c.page); })) << c.key;
        // The settings page has to be on top again before the next of its entries is pressed, so
        // each round closes the page it opened and waits for that.
        nav->pop();
        ASSERT_TRUE(spinUntil([&] { return nav->top() == settingsPage; }));
    }
    delete nav;
}

} // namespace

} // namespace tavlo::test
