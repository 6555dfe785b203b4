/*
 * Follows the writing-off of damaged goods through its three pages: entry, list and view. The
 * pages run on a Navigator over a database, and the results are checked both on the page and in
 * the settlements, their lines and the stock. Actions finish later, so a test waits for the page's
 * actionsDone() to rise when the page stays, or for a QPointer to turn null when the action closes
 * it. Reading earlier would see the state before the action.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/mat_moves_table.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/damaged_entry_page.h"
#include "tavlo/ui/stock_docs/damaged_list_page.h"
#include "tavlo/ui/stock_docs/damaged_view_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace tavlo::test {

namespace {

class DamagedPagesTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(700, 800);
        nav->show();
    }
    // Takes things down in the reverse order of SetUp(): the navigator goes first, before PageTest
    // clears what it had set up.
    void TearDown() override
    {
        delete nav;
        PageTest::TearDown();
    }

    // Inserts the row directly and returns an entry with just the id, code, name and isMat filled
    // in. The stock is not set here, so a page has to read it. An isMat of 11 makes the item a
    // service.
    ItemEntry addItem(const QString& code, const QString& aNa, int isMat = 1)
    {
        const qint64 mid = await(database->run([=](db::DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, IsMat) VALUES (?, ?, ?, ?)"),
                { db::newGuid(), code, aNa, isMat }, { QStringLiteral("tblMats") });
        }));
        ItemEntry e;
        e.mid = mid;
        e.code = code;
        e.aNa = aNa;
        e.isMat = isMat;
        return e;
    }
    qint64 addStore(const QString& name)
    {
        db::StocksCompanion row;
        row.aNa = name;
        return await(database->stock().saveStore(row));
    }
    qint64 mainStore() { return await(database->stock().mainStoreId()); }

    // Returns only once the page has loaded, since its store comes from the database. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    DamagedEntryPage* startEntry()
    {
        auto* page = new DamagedEntryPage(nav);
        nav->push(page);
        EXPECT_TRUE(spinUntil([&] { return page->loaded(); }));
        return page;
    }
    // Takes the counter before running fn, so an action that finishes inside fn is noticed too.
    // The page must survive the action, because the wait keeps reading from it; for actions that
    // close the page the tests use a QPointer. A failed ASSERT here ends this helper, not the test
    // that called it.
    template <typename P, typename F> void acted(P* page, F fn)
    {
        const int before = page->actionsDone();
        fn();
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Keeps the order of the lines on the page, which the tests compare as well as the items.
    std::vector<qint64> lineItems(DamagedEntryPage* page)
    {
        std::vector<qint64> out;
        for (const auto& line : page->lines())
            out.push_back(line.item.mid);
        return out;
    }
    // Waits for the dialog first, because the question may appear some time after the action that
    // asks it.
    void answerConfirm(bool ok)
    {
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        press(dialog(QStringLiteral("confirmDialog")),
            ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
    }
    // Deleted settlements are included, as the query does not filter on IsDelete. Sorting by SNum
    // puts the highest number last, and fields outside the six selected columns keep their
    // defaults.
    std::vector<db::Settlement> settlements(int kind)
    {
        return await(database->run([kind](db::DbContext& c) {
            std::vector<db::Settlement> out;
            for (const auto& row : c.select(
                     QStringLiteral("SELECT SNum, SetKind, IsDelete, SDoc, Wid, Guid FROM tblMatSettlement "
                                    "WHERE SetKind = ? ORDER BY SNum"),
                     { kind })) {
                db::Settlement s;
                s.sNum = row.at(0).toInt();
                s.setKind = row.at(1).toInt();
                s.isDelete = row.at(2).toInt();
                s.sDoc = row.at(3).toText();
                s.wid = row.at(4).toInt();
                s.guid = row.at(5).toText();
                out.push_back(s);
            }
            return out;
        }));
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

TEST_F(DamagedPagesTest, EachItemGetsOneLineAndServicesOrUnknownCodesAddNone)
{
    const ItemEntry soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const ItemEntry rice = addItem(QStringLiteral("200"), QStringLiteral("أرز"));
    const ItemEntry repair = addItem(QStringLiteral("300"), QStringLiteral("تصليح"), 11);
    DamagedEntryPage* page = startEntry();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Add - Damaged goods"));

    acted(page, [&] { page->_add(soap); });
    // A quantity other than the starting 1 makes it visible if adding the item again raised or
    // reset it.
    page->fieldOf(soap.mid)->setText(QStringLiteral("4"));
    // The cases run one after another on the same page, so the expected lines of each build on
    // those before it.
    const struct {
        const char* how;
        std::function<void()> add;
        std::vector<qint64> lines;
        const char* snack;
    } cases[] = {
        { "the same item again", [&] { page->_add(soap); }, { soap.mid }, "" },
        { "a service", [&] { page->_add(repair); }, { soap.mid }, "" },
        { "a new item", [&] { page->_add(rice); }, { soap.mid, rice.mid }, "" },
    };
    for (const auto& c : cases) {
        // Hides the previous message, so that snack() cannot return one left over from an earlier
        // step.
        snackBar->hide();
        acted(page, c.add);
        EXPECT_EQ(lineItems(page), c.lines) << c.how;
        EXPECT_EQ(snack(), QString::fromUtf8(c.snack)) << c.how;
    }
    EXPECT_EQ(page->fieldOf(soap.mid)->text(), QStringLiteral("4")) << "adding again does not raise it";
    // A new line starts with a quantity of 1.
    EXPECT_EQ(page->fieldOf(rice.mid)->text(), QStringLiteral("1"));

    // Without a code the scan ends silently, and an unknown code gives a message. The code " 100 "
    // gives none although it adds nothing, which shows that it was matched without its spaces to
    // the item already listed.
    const struct {
        std::optional<QString> code;
        std::vector<qint64> lines;
        const char* snack;
    } scans[] = {
        { std::nullopt, { soap.mid, rice.mid }, "" },
        { QStringLiteral("999"), { soap.mid, rice.mid }, "No item with this barcode" },
        { QStringLiteral("300"), { soap.mid, rice.mid }, "" }, // the service
        { QStringLiteral(" 100 "), { soap.mid, rice.mid }, "" },
    };
    for (const auto& s : scans) {
        snackBar->hide();
        // Replaces the scanner with an answer that is ready at once; the lambda holds its own copy
        // of the code.
        page->scanCode = [code = s.code](const ControlContext&) { return QtFuture::makeReadyFuture(code); };
        acted(page, [&] { page->_scan(); });
        EXPECT_EQ(lineItems(page), s.lines) << s.code.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(snack(), QString::fromUtf8(s.snack))
            << s.code.value_or(QStringLiteral("none")).toStdString();
    }
    // This item is created after the page has opened and is still found, so the scan does not
    // depend on a list read at the start.
    const ItemEntry salt = addItem(QStringLiteral("400"), QStringLiteral("ملح"));
    page->scanCode = [](const ControlContext&) {
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("400")));
    };
    acted(page, [&] { page->_scan(); });
    EXPECT_EQ(lineItems(page), (std::vector<qint64> { soap.mid, rice.mid, salt.mid }));

    // Removing a line takes effect at once, so there is no action to wait for.
    page->_remove(rice.mid);
    EXPECT_EQ(lineItems(page), (std::vector<qint64> { soap.mid, salt.mid }));
}

TEST_F(DamagedPagesTest, SavePostsOneMoveForEachPositiveLineInOrderAndCloses)
{
    const ItemEntry a = addItem(QStringLiteral("1"), QStringLiteral("أ"));
    const ItemEntry b = addItem(QStringLiteral("2"), QStringLiteral("ب"));
    const ItemEntry c = addItem(QStringLiteral("3"), QStringLiteral("ج"));
    const ItemEntry d = addItem(QStringLiteral("4"), QStringLiteral("د"));

    // Nothing above 0: nothing is written and the screen stays.
    DamagedEntryPage* page = startEntry();
    for (const ItemEntry& item : { a, b, c })
        acted(page, [&] { page->_add(item); });
    // Three ways of having no positive quantity: zero, an empty field, and text that does not read
    // as a number.
    page->fieldOf(a.mid)->setText(QStringLiteral("0"));
    page->fieldOf(b.mid)->setText(QString());
    page->fieldOf(c.mid)->setText(QStringLiteral("1,5"));
    // A refused save also counts as a finished action, otherwise this wait would run out.
    acted(page, [&] { page->_save(); });
    EXPECT_EQ(snack(), QStringLiteral("Add at least one line"));
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(nav->top(), page);
    EXPECT_TRUE(settlements(1).empty());

    // 0, 2 and 1.5: two moves, Ord 0 and 1; a quantity above the stock is fine.
    page->fieldOf(b.mid)->setText(QStringLiteral("2"));
    page->fieldOf(c.mid)->setText(QStringLiteral("1.5"));
    acted(page, [&] { page->_add(d); });
    // Another line to be skipped, this one after the valid lines, while a with its 0 stands before
    // them.
    page->fieldOf(d.mid)->setText(QStringLiteral("abc"));
    page->noteField()->setText(QStringLiteral("  broken in transport "));
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 30));
    page->setDate(when);
    // A successful save destroys the page, so its counter cannot be polled. QPointer becomes null
    // when the object is gone, which is also the sign that the save has ended.
    QPointer<DamagedEntryPage> alive(page);
    page->_save();
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("Saved"));
    const auto heads = settlements(1);
    ASSERT_EQ(heads.size(), 1u);
    // The note is stored without the spaces around it.
    EXPECT_EQ(heads[0].sDoc, QStringLiteral("broken in transport"));
    EXPECT_EQ(heads[0].wid, std::optional<qint64>(mainStore()));
    const auto lines = await(database->stock().settlementLines(heads[0].guid));
    ASSERT_EQ(lines.size(), 2u);
    // Ord counts only the lines that are posted: b is second on the page but gets 0, and c gets 1,
    // with no gaps for the skipped lines.
    const struct {
        qint64 mid;
        qint64 ord;
        double quant;
    } expected[] = { { b.mid, 0, 2.0 }, { c.mid, 1, 1.5 } };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].first.mid, expected[i].mid) << i;
        EXPECT_EQ(lines[i].first.ord, expected[i].ord) << i;
        EXPECT_EQ(lines[i].first.quant, expected[i].quant) << i;
        EXPECT_EQ(lines[i].first.iType, 122) << i;
        // The quantity is stored as a positive number, so the direction out of the store has to
        // come from the mode, -1.
        EXPECT_EQ(lines[i].first.mode, -1) << i;
        EXPECT_EQ(lines[i].first.vDate, when) << i;
    }
    // The item never had stock, so writing off 2 gives 0 - 2 = -2.
    EXPECT_EQ(await(database->stock().stockOfIn(b.mid, mainStore())), -2.0) << "a store may go below zero";
}

TEST_F(DamagedPagesTest, AFailedPostingLeavesTheScreenOpenWithItsLinesAndNothingWritten)
{
    const ItemEntry soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    DamagedEntryPage* page = startEntry();
    acted(page, [&] { page->_add(soap); });
    // The trigger refuses the moves but not the head, so the empty result at the end shows that
    // both are written together or not at all. A TEMP trigger exists only on the connection that
    // made it, so the save has to use the same one.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuseMoves BEFORE INSERT ON tblMatMoves "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    acted(page, [&] { page->_save(); });
    EXPECT_FALSE(page->busy());
    // The button has to come back after a failure; together with the kept lines this lets the user
    // try again without typing anything anew.
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(lineItems(page), (std::vector<qint64> { soap.mid }));
    EXPECT_TRUE(settlements(1).empty()) << "the transaction leaves no head behind";
}

TEST_F(DamagedPagesTest, TheStoreComesFromTheSettingAndItsStockIsShownOnEveryLine)
{
    const ItemEntry soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 wid = mainStore();

    // One store: no field, the main store.
    DamagedEntryPage* single = startEntry();
    // isHidden() tells whether the field itself was hidden, whatever the state of the widgets
    // around it.
    EXPECT_TRUE(single->storeField()->isHidden());
    EXPECT_EQ(single->store(), wid);
    nav->pop();

    const qint64 second = addStore(QStringLiteral("الفرع"));
    // The two stores get different stock, 5 and 2, so the text on a line shows which store it was
    // read from.
    await(database->stock().setOpenings(wid, { { soap.mid, 5 } }));
    await(database->stock().setOpenings(second, { { soap.mid, 2 } }));
    // Without a chosen store (0), or with an id that no store has (9999), the page falls back to
    // the main store.
    const struct {
        qint64 stockStore;
        qint64 expected;
    } cases[] = { { 0, wid }, { second, second }, { 9999, wid } };
    for (const auto& c : cases) {
        // Has to be set before the page opens, since the page takes its store while loading.
        settings->setStockStore(c.stockStore);
        DamagedEntryPage* page = startEntry();
        EXPECT_FALSE(page->storeField()->isHidden());
        EXPECT_EQ(page->store(), c.expected) << c.stockStore;
        nav->pop();
    }

    settings->setStockStore(0);
    DamagedEntryPage* page = startEntry();
    ItemEntry carried = soap;
    carried.stock = 42; // as the picker delivered it, before the refresh
    // acted() would wait too long here: the carried stock of 42 has to be seen between the call
    // and the end of the refresh, so the counter is handled by hand.
    const int before = page->actionsDone();
    page->_add(carried);
    EXPECT_EQ(page->subtitleOf(soap.mid), stockText(&scope->l(), 42, false, 0));
    ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    // The refresh replaces the carried 42 with the 5 the database holds for the main store.
    EXPECT_EQ(page->subtitleOf(soap.mid), stockText(&scope->l(), 5, false, 0));
    // Changing the store reads the stock of the lines again, which gives the 2 of the second
    // store.
    acted(page, [&] { page->_setStore(second); });
    EXPECT_EQ(page->subtitleOf(soap.mid), stockText(&scope->l(), 2, false, 0));
    QPointer<DamagedEntryPage> alive(page);
    page->fieldOf(soap.mid)->setText(QStringLiteral("3"));
    page->_save();
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    // The write-off goes to the store chosen on the page: 2 - 3 = -1 there, while the main store
    // keeps its 5.
    EXPECT_EQ(await(database->stock().stockOfIn(soap.mid, second)), -1.0);
    EXPECT_EQ(await(database->stock().stockOfIn(soap.mid, wid)), 5.0);
}

TEST_F(DamagedPagesTest, TheListFollowsSavesAndDeletesAndNumbersFollowTheCountsSequence)
{
    const ItemEntry soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 wid = mainStore();
    await(database->stock().setOpenings(wid, { { soap.mid, 10 } }));
    auto* list = new DamagedListPage(nav);
    nav->push(list);
    // An empty list alone could mean that the answer has not come yet; answered() tells the two
    // apart.
    ASSERT_TRUE(spinUntil([&] { return list->answered(); }));
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Damaged Goods"));
    EXPECT_TRUE(list->rows().empty());
    EXPECT_FALSE(list->emptyLabel()->isHidden());
    EXPECT_EQ(list->emptyLabel()->text(), QStringLiteral("Nothing found"));

    // A stock count takes number 1, so the first write-off is number 2.
    db::CountEntries count;
    // 9 counted against a book of 10 takes 1 off the stock, a part of the sums further down.
    count.push_back({ soap.mid, db::CountQty { 10, 9 } });
    await(database->stock().saveStockCount(QDateTime(QDate(2026, 1, 1), QTime(9, 0)), QString(), count, wid));
    const QDateTime first(QDate(2026, 2, 1), QTime(8, 5));
    const QDateTime second(QDate(2026, 2, 3), QTime(17, 45));
    // Both write-offs are saved past the page, directly in the database, so the rows can only
    // appear if the list follows changes by itself.
    await(database->stock().saveDamaged(first, QStringLiteral("spoiled"), { { soap.mid, 2 } }, wid));
    await(database->stock().saveDamaged(second, QString(), { { soap.mid, 1.25 } }, wid));
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 2; }));
    EXPECT_TRUE(list->emptyLabel()->isHidden());
    const struct {
        qint64 number;
        const char* date;
        // The latest write-off stands first: number 3 above number 2.
        const char* note;
    } rows[] = { { 3, "2026-02-03 17:45", "" }, { 2, "2026-02-01 08:05", "spoiled" } };
    for (size_t i = 0; i < 2; ++i) {
        const QModelIndex index = list->list()->model()->index(int(i), 0);
        EXPECT_EQ(index.data(DamagedListPage::numberRole).toString(), QString::number(rows[i].number)) << i;
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8(rows[i].date)) << i;
        EXPECT_EQ(index.data(DamagedListPage::noteRole).toString(), QString::fromUtf8(rows[i].note)) << i;
    }

    // The older one, viewed: its date, note and line; deleting asks first.
    list->_openRow(1);
    auto* view = qobject_cast<DamagedViewPage*>(nav->top());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return view->linesLoaded(); }));
    EXPECT_EQ(view->appBar()->title(), QStringLiteral("Damaged goods  #2"));
    EXPECT_EQ(view->dateLabel()->text(), QStringLiteral("Date: 2026-02-01 08:05"));
    ASSERT_NE(view->noteLabel(), nullptr);
    EXPECT_EQ(view->noteLabel()->text(), QStringLiteral("Note: spoiled"));
    EXPECT_EQ(view->shownLines(), (QStringList { QStringLiteral("صابون: 2") }));
    // What is left after the count and both write-offs: 10 - 1 - 2 - 1.25 = 5.75.
    EXPECT_EQ(await(database->stock().stockOfIn(soap.mid, wid)), 10.0 - 1 - 2 - 1.25);

    // Cancelling ends the action without closing the page, so the counter can be awaited here; the
    // confirmed deletion below has to use a QPointer instead.
    acted(view, [&] {
        view->_deleteIt();
        answerConfirm(false);
    });
    EXPECT_EQ(nav->top(), view);
    QPointer<DamagedViewPage> alive(view);
    view->_deleteIt();
    answerConfirm(true);
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(nav->top(), list);
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->rows()[0].sNum, 3);
    // Deleting gives the 2 back: 5.75 + 2 = 7.75.
    EXPECT_EQ(await(database->stock().stockOfIn(soap.mid, wid)), 10.0 - 1 - 1.25) << "the quantity is back";

    // A deleted number is not given again; a view without a note shows none.
    await(database->stock().saveDamaged(second, QString(), { { soap.mid, 1 } }, wid));
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 2; }));
    const auto heads = settlements(1);
    // Three heads against two rows in the list: the deleted number 2 keeps its record and is only
    // left out of the list.
    ASSERT_EQ(heads.size(), 3u);
    // The new write-off gets 4 and not the freed 2, so a number stands for one settlement only.
    EXPECT_EQ(heads.back().sNum, 4);
    // Both remaining write-offs have the same date and no note, so the check below holds whichever
    // of them is on top.
    list->_openRow(0);
    auto* plain = qobject_cast<DamagedViewPage*>(nav->top());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->noteLabel(), nullptr);

    // Goes back to the list first, so that the entry page is opened from there.
    nav->pop();
    list->_addNew();
    EXPECT_NE(qobject_cast<DamagedEntryPage*>(nav->top()), nullptr);
}

} // namespace

} // namespace tavlo::test
