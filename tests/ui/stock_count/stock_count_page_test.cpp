/*
 * Drives the stock count page against a database, from typed quantities through saved drafts to
 * posted settlements. The path is mostly the same: enterText() fills the page's state,
 * _saveDraft() writes it as a draft or _post() turns its differences into a settlement, and the
 * test then reads both the page and the tables. Saving, switching and posting finish later, so
 * settle() or spinUntil() has to come before their results are read. Tests that open several pages
 * delete each one before the next start(), while the database and its items carry over.
 */
#include "stock_count_fixture.h"

#include "quv_ui/src/fx.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/ui/stock_count/count_rows_model.h"
#include "tavlo/ui/stock_count/count_sheets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

class StockCountPageTest : public StockCountTest {
protected:
    // The highest SNum is the settlement posted last. That matters because item() leaves a
    // settlement of its own behind when it gives an item stock.
    QString lastSettlementGuid()
    {
        return await(database->run([](db::DbContext& c) {
            return c.scalar(QStringLiteral("SELECT Guid FROM tblMatSettlement ORDER BY SNum DESC LIMIT 1"))
                .toText();
        }));
    }
    // Reads the text through the flat model, so the item has to be among the flat rows; the caller
    // sets a search first for that reason. An item without a row gives an empty string, which
    // fails the comparison instead of reading a bad index.
    QString bookLine(qint64 mid)
    {
        CountRowsModel* model = page->flatModel();
        const int row = model->rowOf(mid);
        return row < 0 ? QString() : model->index(row).data(CountRowsModel::bookRole).toString();
    }
};

TEST_F(StockCountPageTest, PostsAgainstTheBookStockWhenCounted)
{
    const qint64 x = item(QStringLiteral("صابون"), QStringLiteral("100"), 10);
    start();
    page->setSearch(QStringLiteral("صابون")); // one flat list
    // The entry keeps the book quantity of this moment, 10, together with the 8 counted. The rest
    // of the test depends on that pair staying as it is while the stock moves.
    page->enterText(x, QStringLiteral("8"));
    ASSERT_NE(page->state().entry(x), nullptr);
    EXPECT_EQ(page->state().entry(x)->book, 10.0);
    EXPECT_EQ(bookLine(x), QStringLiteral("Book: 10"));
    page->_saveDraft();
    settle();
    // The id is copied out because the page is deleted before the draft is opened again.
    const qint64 draft = *page->openDraftId();
    EXPECT_TRUE(snackShows(QStringLiteral("Draft #1 saved")));
    delete page;

    // A sale of one meanwhile: the book is 9 now.
    await(database->stock().saveDamaged(QDateTime::currentDateTime(), QString(), { { x, 1.0 } }, mainStore));
    start();
    page->setSearch(QStringLiteral("صابون"));
    page->_switchTo(draft);
    settle();
    EXPECT_EQ(page->title(), QStringLiteral("Stock Count · Draft #1"));
    // Both figures appear once they differ: the 10 held in the draft and the 9 the store has now.
    EXPECT_EQ(bookLine(x), QStringLiteral("Book when counted: 10 · now: 9"));
    EXPECT_TRUE(page->flatModel()->index(0).data(CountRowsModel::bookMovedRole).toBool());
    // The difference is 8 - 10 = -2, taken from the book when counted. Against the present book it
    // would be 8 - 9 = -1, and the item written off meanwhile would be lost from the reckoning.
    EXPECT_EQ(page->flatModel()->index(0).data(CountRowsModel::diffRole).toString(), QStringLiteral("-2"));

    // The number of dialogs is taken before the action, so that answer() can tell the dialog it
    // opens from earlier ones.
    const qsizetype before = host.dialogs.size();
    page->_post();
    EXPECT_EQ(answer(before, true), QStringLiteral("Post count: 1"));
    ASSERT_TRUE(spinUntil([&] { return page->closed(); }));
    EXPECT_TRUE(snackShows(QStringLiteral("Saved")));
    const auto lines = await(database->stock().settlementLines(lastSettlementGuid()));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first.iType, 122);
    // The difference of -2 is stored as the positive quantity 2, with the book and the counted
    // quantity kept beside it.
    EXPECT_DOUBLE_EQ(lines[0].first.quant, 2.0);
    EXPECT_DOUBLE_EQ(*lines[0].first.bookQty, 10.0);
    EXPECT_DOUBLE_EQ(*lines[0].first.countQty, 8.0);
    // Posting applies the difference and does not set the stock to the counted 8: 10 - 1 written
    // off - 2 missing = 7.
    EXPECT_DOUBLE_EQ(stockOf(x, mainStore), 7.0);
    // Posting a draft also removes it, so it cannot be posted a second time.
    EXPECT_EQ(draftRows(), 0);
}

TEST_F(StockCountPageTest, EntriesFollowTheFieldsAndOnlyDifferencesArePosted)
{
    const qint64 a = item(QStringLiteral("أ"), QStringLiteral("1"), 5);
    const qint64 b = item(QStringLiteral("ب"), QStringLiteral("2"), 3);
    const qint64 c = item(QStringLiteral("ج"), QStringLiteral("3"), 1);
    start();
    // An equal quantity is still an entry, since the item was counted; it only drops out of
    // _diffs().
    page->enterText(a, QStringLiteral("5")); // no difference
    page->enterText(b, QStringLiteral("4"));
    page->enterText(c, QStringLiteral("7"));
    page->enterText(c, QString()); // cleared: no entry
    // Unreadable text takes away the entry of 4 made before it, so an old number never stays
    // behind a field that shows something else.
    page->enterText(b, QStringLiteral("1,5")); // unreadable: no entry
    // An Arabic-Indic four followed by a Latin point and digit reads as 4.5, so the two kinds of
    // digits may be mixed in one number.
    page->enterText(b, QStringLiteral("\u0664.5"));
    EXPECT_EQ(page->state().entryOrder(), (std::vector<qint64> { a, b }));
    // Item a gives 5 - 5 = 0 and is left out, c has no entry, and b remains with 4.5 counted
    // against a book of 3.
    const db::CountEntries diffs = page->_diffs();
    ASSERT_EQ(diffs.size(), 1U);
    EXPECT_EQ(diffs[0].first, b);
    EXPECT_EQ(diffs[0].second.book, 3.0);
    EXPECT_EQ(diffs[0].second.counted, 4.5);
    EXPECT_TRUE(page->changed());
}

TEST_F(StockCountPageTest, PostingWithoutDifferences)
{
    // An empty snack does not mean silence: it marks the case where posting asks to delete the
    // open draft instead of showing a message.
    struct Case {
        const char* what;
        QString typed; // empty: nothing entered
        bool saveFirst;
        QString snack;
    };
    const std::vector<Case> cases = {
        { "nothing entered", QString(), false, QStringLiteral("No quantities entered yet") },
        { "only equal quantities", QStringLiteral("5"), false, QStringLiteral("No differences to save") },
        { "an open draft", QStringLiteral("5"), true, QString() },
    };
    const qint64 x = item(QStringLiteral("س"), QStringLiteral("9"), 5);
    // Each case opens its own page and deletes it at the end, on one shared database. The draft
    // saved by the last case is deleted through the dialog, so no drafts are left over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (!c.typed.isEmpty())
            page->enterText(x, c.typed);
        if (c.saveFirst) {
            page->_saveDraft();
            settle();
            EXPECT_EQ(draftRows(), 1);
        }
        const qsizetype before = host.dialogs.size();
        page->_post();
        // A stored draft without differences has nothing to post but still takes up a place among
        // the drafts, so the page offers to delete it and closes. Without a draft it stays open.
        if (c.snack.isEmpty()) {
            EXPECT_EQ(answer(before, true), QStringLiteral("No differences to post. Delete this draft?"));
            ASSERT_TRUE(spinUntil([&] { return page->closed(); }));
            EXPECT_EQ(draftRows(), 0);
        } else {
            EXPECT_TRUE(snackShows(c.snack));
            EXPECT_FALSE(page->closed());
        }
        EXPECT_EQ(await(database->run([](db::DbContext& ctx) {
            return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMatSettlement")).toInt();
        })),
            1); // only the count that gave the item its stock
        delete page;
    }
}

TEST_F(StockCountPageTest, PostingNamesTheOtherDraftsOfTheStoreThatHoldTheItems)
{
    // The second store is there to show that the warning looks only at drafts of the store being
    // counted.
    db::StocksCompanion branchRow;
    branchRow.aNa = QStringLiteral("فرع");
    const qint64 branch = await(database->stock().saveStore(branchRow));
    const qint64 x = item(QStringLiteral("ص"), QStringLiteral("7"), 4);
    const qint64 y = item(QStringLiteral("ض"), QStringLiteral("8"), 4);
    const QDateTime at = QDateTime::currentDateTime();
    // Draft 1 (this one) and draft 2 hold x in the main store; draft 3 holds x in the branch;
    // draft 4 holds only y.
    const qint64 mine = await(
        database->stock().saveCountDraft(std::nullopt, { { x, { 4, 2, at } } }, QString(), mainStore));
    await(database->stock().saveCountDraft(std::nullopt, { { x, { 4, 3, at } } }, QString(), mainStore));
    await(database->stock().saveCountDraft(std::nullopt, { { x, { 4, 1, at } } }, QString(), branch));
    await(database->stock().saveCountDraft(std::nullopt, { { y, { 4, 1, at } } }, QString(), mainStore));
    start();
    page->_switchTo(mine);
    settle();
    qsizetype before = host.dialogs.size();
    page->_post();
    // Only draft 2 is named: draft 3 holds x in another store and draft 4 does not hold x. Each
    // draft carries its own difference from the same book of 4, here -2 and in draft 2 -1, so
    // posting both would take off 3.
    EXPECT_EQ(answer(before, false),
        QStringLiteral("Post count: 1\n\nAlso in Draft #2: posting both doubles the difference"));
    // Declining leaves everything as it was: the page is open and all four drafts are still
    // stored.
    EXPECT_FALSE(page->closed());
    EXPECT_EQ(draftRows(), 4);

    // The first value of each pair is the number shown, so { 2, 1 } and { 5, 3 } give 2 and 5. The
    // Arabic text joins them with the Arabic comma.
    const LAr ar;
    EXPECT_EQ(StockCountPage::draftList(ar, { { 2, 1 }, { 5, 3 } }),
        QStringLiteral("احتياطي رقم 2، احتياطي رقم 5"));
}

TEST_F(StockCountPageTest, DraftNumbersComeBackOnceTheirDraftIsGone)
{
    const qint64 x = item(QStringLiteral("ع"), QStringLiteral("5"), 1);
    start();
    page->enterText(x, QStringLiteral("2"));
    page->_saveDraft();
    settle();
    EXPECT_EQ(page->openDraftNum(), 1);
    // No draft id means a new, empty count. Draft 1 stays stored, which is why the next save gets
    // number 2.
    page->_switchTo(std::nullopt);
    settle();
    EXPECT_EQ(page->title(), QStringLiteral("Stock Count"));
    EXPECT_TRUE(page->state().entryOrder().empty());
    page->enterText(x, QStringLiteral("3"));
    page->_saveDraft();
    settle();
    EXPECT_EQ(page->openDraftNum(), 2);

    // Delete draft 2, the open one, from the sheet: the screen becomes a new count.
    // Under the program's style sheet, as the running program shows it.
    page->setStyleSheet(quv::tavloTheme().styleSheet);
    page->_draftsSheet();
    CountDraftsSheet* sheet = page->openDraftsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // The drafts are read after the sheet has opened, so their arrival has to be awaited before
    // the layout is measured.
    ASSERT_TRUE(spinUntil([&] { return sheet->drafts().size() == 2; }));
    // The sheet shows its three entries whole, without scrolling, though they came after it showed.
    auto* area = sheet->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The lower bound of 120 keeps the check from passing too early: a list that is still empty
    // fits its viewport as well. Only with the entries in place does fitting without a scroll bar
    // say anything.
    EXPECT_TRUE(spinUntil([&] {
        return area->widget()->sizeHint().height() > 120
            && area->viewport()->height() >= area->widget()->sizeHint().height()
            && !area->verticalScrollBar()->isVisible();
    })) << area->viewport()->height()
        << " of " << area->widget()->sizeHint().height();
    // The list starts with the newest draft, so front() is the open draft 2, the one deleted
    // below.
    EXPECT_EQ(CountDraftsSheet::entryTitle(*scope->texts(), sheet->drafts().front().draft),
        QStringLiteral("Draft #2"));
    const qsizetype before = host.dialogs.size();
    page->_deleteDraft(sheet, sheet->drafts().front());
    EXPECT_EQ(answer(before, true), QStringLiteral("Delete this record?"));
    // Two things follow the deletion, each in its own time: the page lets go of the draft it had
    // open, and the sheet reads its list again. Both are awaited before the state is checked.
    ASSERT_TRUE(spinUntil([&] { return !page->openDraftId().has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return sheet->drafts().size() == 1; }));
    EXPECT_TRUE(page->state().entryOrder().empty());

    page->enterText(x, QStringLiteral("4"));
    page->_saveDraft();
    settle();
    // With only draft 1 left, the next save takes number 2 again. Settlement numbers differ in
    // this: a deleted one is not given out again.
    EXPECT_EQ(page->openDraftNum(), 2);
    EXPECT_EQ(page->title(), QStringLiteral("Stock Count · Draft #2"));
}

TEST_F(StockCountPageTest, TwoQuickSavesMakeOneDraft)
{
    const qint64 x = item(QStringLiteral("غ"), QStringLiteral("6"), 1);
    start();
    page->enterText(x, QStringLiteral("2"));
    holdWorker(); // both saves are asked for before the first reaches the database
    page->_saveDraft();
    // The quantity changes between the two requests, so the stored line tells which state was
    // written last.
    page->enterText(x, QStringLiteral("3"));
    page->_saveDraft();
    // The shortcut asks for a third save, through the keyboard this time, while the others are
    // still held up.
    QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
    releaseWorker();
    settle();
    // None of the later saves could know the draft's id when they were asked for. Had each of them
    // inserted a draft, there would be three rows here.
    EXPECT_EQ(draftRows(), 1);
    const auto lines = await(database->stock().countDraftLinesOf(*page->openDraftId()));
    ASSERT_EQ(lines.size(), 1U);
    // The later quantity, 3, replaces the 2 of the first request, and with it stored the page no
    // longer counts as changed.
    EXPECT_EQ(lines[0].countQty, 3.0);
    EXPECT_FALSE(page->changed());
}

TEST_F(StockCountPageTest, ARefusedSaveEndsAndTheSaveAskedBehindItStillRuns)
{
    const qint64 x = item(QStringLiteral("ش"), QStringLiteral("7"), 1);
    start();
    page->enterText(x, QStringLiteral("2"));
    await(database->run([](db::DbContext& c) {
        // RAISE(ABORT) makes each insert into tblTavloCount fail, so creating a draft is refused
        // for as long as the trigger exists.
        c.execute(QStringLiteral("CREATE TRIGGER refuseCounts BEFORE INSERT ON tblTavloCount BEGIN SELECT "
                                 "RAISE(ABORT, 'refused'); END"));
    }));
    // The first save reaches the database before the trigger goes; the second is asked for while
    // the first runs, so it waits for the first to end.
    holdWorker();
    bool firstFailed = false;
    // An optional tells "not called yet" from "called with false", which a plain bool could not do
    // in the wait below.
    std::optional<bool> secondWritten;
    page->_saveDraft(true, false, {}, [&] { firstFailed = true; });
    // Asked for after the first save and before the second, so the first still meets the trigger
    // and the second does not. Moving this line above the first save would let that save succeed.
    QFuture<void> dropped
        = database->run([](db::DbContext& c) { c.execute(QStringLiteral("DROP TRIGGER refuseCounts")); });
    page->_saveDraft(true, false, [&](bool written) { secondWritten = written; }, {});
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return secondWritten.has_value(); }));
    await(dropped);
    // The failure of the first save reaches its own callback and does not block the queue: the
    // save behind it still runs and reports that it has written.
    EXPECT_TRUE(firstFailed);
    EXPECT_TRUE(*secondWritten);
    settle();
    // The refused insert leaves no row, so the single draft comes from the second save.
    EXPECT_EQ(draftRows(), 1);
    EXPECT_FALSE(page->changed());
}

TEST_F(StockCountPageTest, LeavingSavesQuietly)
{
    const qint64 x = item(QStringLiteral("ف"), QStringLiteral("4"), 1);
    start();
    // The page is read straight after the call without waiting, so closing without changes must
    // not depend on the database.
    page->_leavePage(); // nothing changed: closes at once
    EXPECT_TRUE(page->closed());
    EXPECT_EQ(draftRows(), 0);
    delete page;

    start();
    page->enterText(x, QStringLiteral("2"));
    page->_saveDraft(true, false);
    settle();
    page->noteField()->setText(QStringLiteral("  رف ٣  "));
    // QLineEdit emits textEdited only for changes made by the user, not for setText(), so the
    // signal is sent by hand.
    emit page->noteField()->textEdited(page->noteField()->text());
    EXPECT_TRUE(page->changed());
    page->_leavePage();
    ASSERT_TRUE(spinUntil([&] { return page->closed(); }));
    // The page has closed but its object still exists, so the id of the draft can still be read
    // from it.
    const auto draft = await(database->stock().countDraftById(*page->openDraftId()));
    ASSERT_TRUE(draft.has_value());
    // The note is stored without its outer spaces, while the space inside it stays.
    EXPECT_EQ(draft->note, QStringLiteral("رف ٣"));
    // Leaving updates the draft that was saved earlier and does not add a second one.
    EXPECT_EQ(draftRows(), 1);
}

TEST_F(StockCountPageTest, SwitchingTheStoreSavesTheOldCountFirst)
{
    db::StocksCompanion branchRow;
    branchRow.aNa = QStringLiteral("فرع");
    const qint64 branch = await(database->stock().saveStore(branchRow));
    const qint64 x = item(QStringLiteral("ق"), QStringLiteral("3"), 6);
    // The item has 6 in the main store and 2 in the branch, so the stock shown tells which store
    // the page has read.
    addStock(x, 2, branch);
    start();
    ASSERT_NE(page->storeField(), nullptr);
    page->_switchStore(mainStore); // the store shown: nothing
    // Read directly after the call, before any work could finish, so it shows that no save was
    // started.
    EXPECT_FALSE(page->busy());
    page->enterText(x, QStringLiteral("5"));
    page->_switchStore(branch);
    settle();
    EXPECT_TRUE(snackShows(QStringLiteral("Draft #1 saved")));
    EXPECT_EQ(page->store(), branch);
    // The quantities belong to the old store and stay in its draft; the new store begins with an
    // empty count.
    EXPECT_FALSE(page->openDraftId().has_value());
    EXPECT_TRUE(page->state().entryOrder().empty());
    EXPECT_EQ(page->state().item(x)->stock, 2.0);
    // The page has already let go of the draft, so its id comes from the table. The single row
    // needs no ordering.
    const auto [draft, draftStore] = await(database->run([](db::DbContext& c) {
        const auto row = c.selectFirst(QStringLiteral("SELECT CDID, Wid FROM tblTavloCount"));
        return std::pair<qint64, qint64>(row->at(0).toInt(), row->at(1).toInt());
    }));
    // The draft must carry the store it was counted in, although the page moves to the branch in
    // the same step.
    EXPECT_EQ(draftStore, mainStore);

    // Showing the draft of the other store brings its store and its book stock back.
    page->_switchTo(draft);
    settle();
    EXPECT_EQ(page->store(), mainStore);
    EXPECT_EQ(page->state().entry(x)->counted, 5.0);
    EXPECT_EQ(page->state().fieldText(x), QStringLiteral("5"));
}

TEST_F(StockCountPageTest, RowsAreGroupedUntilASearchOrAGroupIsChosen)
{
    db::MatCategoriesCompanion groupRow;
    groupRow.aNa = QStringLiteral("منظفات");
    const qint64 group = await(database->catalogue().saveGroup(groupRow));
    const qint64 a = item(QStringLiteral("صابون"), QStringLiteral("11"), 1);
    const qint64 b = item(QStringLiteral("شامبو"), QStringLiteral("12"), 1);
    item(QStringLiteral("خبز"), QStringLiteral("13"), 1);
    // Puts two of the three items into the group and leaves the third without one, which gives
    // both kinds of section.
    await(database->run([group, a, b](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMats SET CATID = ? WHERE MID IN (?, ?)"), { group, a, b },
            { QStringLiteral("tblMats") });
    }));
    db::MatsCompanion service;
    service.aNa = QStringLiteral("توصيل");
    service.isMat = 11;
    service.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
    await(database->catalogue().saveItem(std::move(service), 1.0, 0.0, 0.0));
    start();
    EXPECT_EQ(page->state().items().size(), 3U); // the service is not listed
    // One section for the group and one for the items without a group; the section keys below are
    // "grp" with the group's id, and "grpNone".
    ASSERT_TRUE(spinUntil([&] { return page->sections().size() == 2; }));
    FoldSection* first = page->sections()[0];
    EXPECT_EQ(first->sectionKey(), QStringLiteral("grp%1").arg(group));
    EXPECT_EQ(first->count(), 2);
    page->enterText(a, QStringLiteral("3"));
    EXPECT_EQ(page->sections()[1]->sectionKey(), QStringLiteral("grpNone"));

    // A search replaces the sections with the flat list even when nothing matches, so both are
    // empty here.
    page->setSearch(QStringLiteral("shamp")); // matches nothing by name
    EXPECT_TRUE(page->sections().empty());
    EXPECT_EQ(page->flatModel()->rowCount(), 0);
    // The names hold no digit, but the codes 11, 12 and 13 all contain a 1.
    page->setSearch(QStringLiteral("1"));
    EXPECT_EQ(page->flatModel()->rowCount(), 3); // by code
    page->setSearch(QString());
    // -1 chooses the items without a group, of which there is one.
    page->setGroup(-1);
    EXPECT_EQ(page->flatModel()->mids().size(), 1U);
    page->setGroup(group);
    // The rows are ordered by name, which puts b before a. By code, 11 and 12, or by order of
    // creation it would be the other way round.
    EXPECT_EQ(page->flatModel()->mids(), (std::vector<qint64> { b, a }));
}

TEST_F(StockCountPageTest, TypingIntoARowEntersItsQuantity)
{
    const qint64 x = item(QStringLiteral("ك"), QStringLiteral("21"), 2);
    start();
    page->setSearch(QStringLiteral("ك"));
    QListView* view = page->flatView();
    // Making a row current opens its input field, but not at once, so the wait below searches for
    // the field anew on each pass.
    view->setCurrentIndex(page->flatModel()->index(0));
    auto* input = view->findChild<QLineEdit*>();
    ASSERT_TRUE(spinUntil([&] { return (input = view->findChild<QLineEdit*>()) != nullptr; }));
    QTest::keyClicks(input, QStringLiteral("7"));
    ASSERT_NE(page->state().entry(x), nullptr);
    EXPECT_EQ(page->state().entry(x)->counted, 7.0);
    // 7 typed against a book of 2 gives +5; the sign is a role of its own, so it need not be read
    // from the text.
    EXPECT_EQ(page->flatModel()->index(0).data(CountRowsModel::diffRole).toString(), QStringLiteral("+5"));
    EXPECT_EQ(page->flatModel()->index(0).data(CountRowsModel::diffSignRole).toInt(), 1);
}

TEST_F(StockCountPageTest, PostedCountsCanBeDeletedAndTheBookFollows)
{
    // The 4 in stock come from a posted count made by item(). It is the one listed and deleted
    // below, which is why the stock ends at 0.
    const qint64 x = item(QStringLiteral("ل"), QStringLiteral("31"), 4);
    await(database->stock().saveCountDraft(
        std::nullopt, { { x, { 4, 1, QDateTime::currentDateTime() } } }, QStringLiteral("رف"), mainStore));
    start();
    ASSERT_TRUE(spinUntil([&] { return page->draftCount() == 1; }));
    EXPECT_TRUE(page->draftsCard()->isVisible());
    EXPECT_EQ(page->draftsCard()->findChild<QLabel*>(QStringLiteral("count.draftsCardText"))->text(),
        QStringLiteral("Open count drafts: 1"));
    // The card with the open drafts gives way as soon as something is entered. The entry is
    // cleared again afterwards, so the rest of the test starts without one.
    page->enterText(x, QStringLiteral("6"));
    EXPECT_FALSE(page->draftsCard()->isVisible());
    page->enterText(x, QString());

    const qsizetype before = host.dialogs.size();
    page->_history();
    auto* sheet = qobject_cast<PostedCountsSheet*>(nextDialog(before, QStringLiteral("postedCountsSheet")));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(spinUntil([&] { return sheet->counts().size() == 1; }));
    // Under the program's style sheet an entry holds its badge and both of its lines whole.
    sheet->setStyleSheet(quv::tavloTheme().styleSheet);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    auto* entry = sheet->findChild<QWidget*>(QStringLiteral("countSheet.posted"));
    ASSERT_NE(entry, nullptr);
    // A label lower than its size hint would cut its text, and one reaching past the entry would
    // be clipped. mapTo() brings each label's position into the entry's coordinates so that the
    // rectangles can be compared.
    for (const QLabel* label : entry->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->sizeHint().height());
        EXPECT_TRUE(entry->rect().contains(QRect(label->mapTo(entry, QPoint(0, 0)), label->size())));
    }
    const qsizetype asked = host.dialogs.size();
    // Sends the signal directly, in place of a click on the entry.
    emit sheet->deleteAsked(sheet->counts().front());
    EXPECT_EQ(answer(asked, true), QStringLiteral("Delete this record?"));
    ASSERT_TRUE(spinUntil([&] { return sheet->counts().empty(); }));
    EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("countSheet.nothing")), nullptr);
    EXPECT_EQ(page->state().item(x)->stock, 4.0); // read when the sheet closes
    // Closing the sheet makes the page read its stock again: 4 - 4 = 0, since the deleted count
    // had brought in the 4.
    sheet->reject();
    ASSERT_TRUE(spinUntil([&] { return page->state().item(x)->stock == 0.0; }));
}

} // namespace
} // namespace tavlo::test
