/*
 * Tests the search sheets for items and parties and the lookup of an item by its code. In-memory
 * sources answer the queries and record them, and a fake host keeps the dialogs that are opened,
 * so a test can start a picker, fetch its dialog, act on it and await the returned future. Besides
 * plain picking, the tests cover answers that arrive late or fail, very long result lists, stock
 * per store, over-long searches and a screen that is gone. Some tests reuse one host for several
 * dialogs, so they either clear its list or count its entries before fetching the next.
 */
#include "fake_ui_host.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/search_sheet.h"

#include "support/screen_input.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <stdexcept>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

// The numbers use plain defaults: an entry is built with isMat 1 unless the test passes another
// kind.
ItemEntry item(qint64 mid, const char* code, const char* name, double price, double stock, int isMat = 1)
{
    ItemEntry e;
    e.mid = mid;
    e.code = code;
    e.aNa = QString::fromUtf8(name);
    e.salePrice = price;
    e.stock = stock;
    e.isMat = isMat;
    return e;
}

// Answers from a fixed catalogue; a query can be held back to finish later, or fail.
class FakeItems : public ItemSource {
public:
    QFuture<ItemMatches> items(const QString& search) override
    {
        // Recorded before the failing and held branches, so those queries are counted as well.
        queries.append(search);
        if (search == "boom")
            return QtFuture::makeExceptionalFuture<ItemMatches>(
                std::make_exception_ptr(std::runtime_error("db")));
        QList<ItemEntry> found;
        for (const ItemEntry& e : catalogue)
            if (search.isEmpty() || e.aNa.contains(search) || e.code.contains(search))
                found.append(e);
        if (holdBack.contains(search)) {
            // The promise is shared because it has to outlive this call: the test finishes it
            // later through held. Started but without a result, its future stays pending until
            // then.
            auto promise = std::make_shared<QPromise<ItemMatches>>();
            promise->start();
            held.append({ promise, found });
            return promise->future();
        }
        return QtFuture::makeReadyFuture(ItemMatches::of(found));
    }
    QFuture<QList<qint64>> storeIds() override { return QtFuture::makeReadyFuture(stores); }
    QFuture<QHash<qint64, double>> stockLevelsIn(qint64 wid) override
    {
        levelsAsked.append(wid);
        return QtFuture::makeReadyFuture(levels);
    }
    QFuture<QList<ItemEntry>> itemsByCode(const QString& code) override
    {
        QList<ItemEntry> found;
        // Unlike the search above, this wants the whole code to match after trimming, and blank
        // input matches nothing.
        for (const ItemEntry& e : catalogue)
            if (!code.trimmed().isEmpty() && e.code == code.trimmed())
                found.append(e);
        return QtFuture::makeReadyFuture(found);
    }

    // The index follows the order in which queries were held. Entries are not removed, so tests
    // can release out of order and earlier indexes stay valid.
    void release(int i)
    {
        held[i].first->addResult(ItemMatches::of(held[i].second));
        held[i].first->finish();
    }

    QList<ItemEntry> catalogue;
    // With a single store no store levels are read; tests of store stock put a second id here.
    QList<qint64> stores { 1 };
    QHash<qint64, double> levels;
    QStringList holdBack;
    QList<std::pair<std::shared_ptr<QPromise<ItemMatches>>, QList<ItemEntry>>> held;
    QStringList queries;
    QList<qint64> levelsAsked;
};

// 100,000 items for the empty search and 60,000 for any other, each entry made on demand and
// counted, so a test sees which matches were made into rows.
class CountedItems : public ItemSource {
public:
    QFuture<ItemMatches> items(const QString& search) override
    {
        const bool all = search.isEmpty();
        // The row maker copies the shared pointer, so it can go on recording rows after this call
        // has returned.
        auto made = this->made;
        return QtFuture::makeReadyFuture(ItemMatches { all ? 100000 : 60000, [made, all](int i) {
                                                          made->insert(i);
                                                          // Gives the two lists different ids: row 1 is item 2
                                                          // in the full list but item 3 in a filtered one, so
                                                          // a pick shows which list it came from.
                                                          const qint64 mid = (all ? i : 2 * i) + 1;
                                                          return item(mid, "62", "صنف", 2.5, 1);
                                                      } });
    }
    QFuture<QList<qint64>> storeIds() override { return QtFuture::makeReadyFuture(QList<qint64> { 1, 2 }); }
    QFuture<QHash<qint64, double>> stockLevelsIn(qint64) override
    {
        QHash<qint64, double> levels;
        // The level is the id modulo 7, so item 3 has 3. The entries themselves carry a stock of
        // 1, which makes it visible whether the store's level was used.
        for (qint64 mid = 1; mid <= 100000; ++mid)
            levels.insert(mid, double(mid % 7));
        return QtFuture::makeReadyFuture(levels);
    }
    QFuture<QList<ItemEntry>> itemsByCode(const QString&) override
    {
        return QtFuture::makeReadyFuture(QList<ItemEntry>());
    }

    // An ordered set, so its last element is the highest row made.
    std::shared_ptr<std::set<int>> made = std::make_shared<std::set<int>>();
};

class FakeParties : public PartySource {
public:
    QFuture<QList<PartyEntry>> parties(int mType, const QString& search) override
    {
        // Keeps the type that reached the source, which can differ from the kind the caller asked
        // for.
        asked.append(mType);
        QList<PartyEntry> found;
        for (const PartyEntry& p : all)
            if (p.mType == mType && (search.isEmpty() || p.aNa.contains(search) || p.tel.contains(search)))
                found.append(p);
        return QtFuture::makeReadyFuture(found);
    }
    QList<PartyEntry> all { { 1, 1, "سامر", "", "0991" }, { 2, 2, "مورد الشام", "", "0112" },
        { 3, 1, "رامي", "", "" } };
    QList<int> asked;
};

class PickersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third item has isMat 11 and serves as the service in the subtitle test, where its
        // stock must be left out.
        source.catalogue = { item(10, "6001", "سكر", 4.5, 12), item(11, "6002", "شاي", 12, -3),
            item(12, "S1", "توصيل", 2, 0, 11) };
    }

    // Reads the screen at the time of the call, so after screen.reset() the pickers receive a null
    // screen.
    ControlContext ctx() { return { screen.get(), &en, &host }; }

    // Returns as soon as the host holds a dialog, which may be an old one. A test that opens
    // several must clear host.dialogs in between.
    SearchSheet* sheet()
    {
        tavlo::test::spinUntil([&] { return host.last() != nullptr; });
        return qobject_cast<SearchSheet*>(host.last());
    }

    QStringList titles(SearchSheet* s)
    {
        // Runs the event loop briefly so that answers already given reach the rows before they are
        // read.
        tavlo::test::spinFor(5);
        QStringList out;
        for (int i = 0; i < s->rowCount(); ++i)
            out.append(s->rowAt(i).title);
        return out;
    }

    LEn en;
    LAr ar;
    FakeUiHost host;
    FakeItems source;
    FakeParties parties;
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
};

TEST_F(PickersTest, ItemSheetFiltersAsTheUserTypesAndReturnsTheTappedRow)
{
    QFuture<std::optional<ItemEntry>> picked = pickItem(ctx(), source, "SAR");
    SearchSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->findChild<QLineEdit*>("searchInput")->placeholderText(), "Items - Search");
    EXPECT_EQ(titles(s), (QStringList { "سكر", "شاي", "توصيل" }));

    QTest::keyClicks(s->findChild<QLineEdit*>("searchInput"), "600");
    // The opening query is the empty one, and then each keystroke asks at once, so three keys give
    // three more queries.
    EXPECT_EQ(source.queries, (QStringList { "", "6", "60", "600" }));
    EXPECT_EQ(titles(s), (QStringList { "سكر", "شاي" }));

    auto* list = s->findChild<QAbstractItemView*>("searchList");
    // The signal is emitted by hand in place of a tap; row 1 of the filtered list is the item with
    // id 11.
    emit list->clicked(list->model()->index(1, 0));
    const std::optional<ItemEntry> result = tavlo::test::await(picked);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mid, 11);
}

// The item sheet over 100,000 matches with a store's stock: opening it, typing and picking with
// the keys make the entries of the rows on screen and of the row picked, none of the others.
TEST_F(PickersTest, ItemSheetMakesTheEntriesOfTheRowsItShows)
{
    CountedItems counted;
    QFuture<std::optional<ItemEntry>> picked = pickItem(ctx(), counted, "SAR", 2);
    SearchSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    QAbstractItemView* list = s->body()->list();
    // Rows that fit in the view plus one that may be cut off: a 400 pixel view with 50 pixel rows
    // gives 9. It is 0 while the rows have no height yet, hence the check after the first grab.
    const auto onScreen = [&] {
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        return rowHeight > 0 ? list->viewport()->height() / rowHeight + 1 : 0;
    };
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return s->rowCount() == 100000; }));
    // Grabbing makes the sheet paint, and painting is what asks for the visible rows.
    s->grab();
    ASSERT_GT(onScreen(), 0);
    EXPECT_FALSE(counted.made->empty());
    // The two limits work together: the count rules out too many rows, and the highest index rules
    // out rows further down the list.
    EXPECT_LE(int(counted.made->size()), onScreen());
    EXPECT_LT(*counted.made->rbegin(), onScreen());

    // Forgets the rows of the opening list, so the checks below count only those made for the new
    // search.
    counted.made->clear();
    QTest::keyClicks(s->body()->input(), "a");
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return s->rowCount() == 60000; }));
    s->grab();
    EXPECT_FALSE(counted.made->empty());
    EXPECT_LE(int(counted.made->size()), onScreen());
    EXPECT_LT(*counted.made->rbegin(), onScreen());

    // Taken before the pick, because the sheet may no longer have its list once a row has been
    // chosen.
    const int shown = onScreen();
    // The three keys end on row 1 of the filtered list. Its id is 2 * 1 + 1 = 3, and its store
    // level is 3 % 7 = 3 in place of the entry's own 1.
    QTest::keyClick(s->body()->input(), Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    const std::optional<ItemEntry> result = tavlo::test::await(picked);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mid, 3);
    EXPECT_EQ(result->stock, 3.0);
    EXPECT_LT(*counted.made->rbegin(), shown);
}

TEST_F(PickersTest, EmptyOrFailedAnswerSaysNothingFoundAndTheNextKeystrokeQueriesAgain)
{
    QFuture<std::optional<ItemEntry>> picked = pickItem(ctx(), source, "SAR");
    SearchSheet* s = sheet();
    s->setSearchText("zzz");
    tavlo::test::spinFor(5);
    EXPECT_TRUE(s->showsNothingFound());
    // The source answers this text with an exception. The sheet must treat it like an empty result
    // and stay usable for the next search.
    s->setSearchText("boom");
    tavlo::test::spinFor(5);
    EXPECT_TRUE(s->showsNothingFound());
    s->setSearchText("سكر");
    EXPECT_EQ(titles(s), QStringList { "سكر" });
    EXPECT_FALSE(s->showsNothingFound());
    s->reject();
    EXPECT_EQ(tavlo::test::await(picked), std::nullopt);
}

TEST_F(PickersTest, LateAnswerOfAnOlderQueryIsNeverShown)
{
    // Both shorter searches will hang, in the order typed, as held entries 0 and 1, while the
    // third one is answered at once.
    source.holdBack = { "س", "سك" };
    QFuture<std::optional<ItemEntry>> picked = pickItem(ctx(), source, "SAR");
    SearchSheet* s = sheet();
    EXPECT_EQ(titles(s).size(), 3);
    s->setSearchText("س");
    s->setSearchText("سك");
    s->setSearchText("شاي");
    EXPECT_EQ(titles(s), QStringList { "شاي" });
    // Released newest first, so neither order of arrival may bring back rows for a text that is no
    // longer in the box.
    source.release(1);
    source.release(0);
    EXPECT_EQ(titles(s), QStringList { "شاي" });

    // While a query runs the previous rows stay.
    source.holdBack = { "سكر" };
    s->setSearchText("سكر");
    EXPECT_EQ(titles(s), QStringList { "شاي" });
    // Index 2, because the two released entries are still in the list.
    source.release(2);
    EXPECT_EQ(titles(s), QStringList { "سكر" });
    s->reject();
    tavlo::test::await(picked);
}

TEST_F(PickersTest, ItemSubtitleShowsCodePriceAndStockButNoStockForAService)
{
    // The marks around the stock are Unicode isolates, which keep the number's direction apart
    // from the text around it. The price has two decimals, and a whole stock has none.
    EXPECT_EQ(itemSubtitle(&en, source.catalogue[0], "SAR"),
        QString::fromUtf8("6001  Sale price: 4.50 SAR  In stock: \u206612\u2069"));
    EXPECT_EQ(itemSubtitle(&en, source.catalogue[2], "SAR"), "S1  Sale price: 2.00 SAR");
    ItemEntry weighed = item(13, "W", "جبنة", 1234.5, 1.5);
    weighed.scaleItem = 1;
    weighed.scaleDigits = 9;
    // With scaleItem set, a stock of 1.5 is written with four decimals, 1.5000, and the price is
    // grouped by thousands.
    EXPECT_EQ(itemSubtitle(&ar, weighed, QString::fromUtf8("ل.س")),
        QString::fromUtf8("W  سعر البيع: 1,234.50 ل.س  المتوفر: \u20661.5000\u2069"));
}

TEST_F(PickersTest, StoreStockIsShownOnlyWithTwoOrMoreStores)
{
    // Only item 10 has a level. With one store the entries keep their own 12 and -3; with two,
    // item 10 shows 7 and item 11 shows 0, since a missing level counts as none and does not fall
    // back to -3.
    source.levels = { { 10, 7 } };
    struct Case {
        QList<qint64> stores;
        QList<double> expected;
    };
    for (const Case& c : { Case { { 1 }, { 12, -3 } }, Case { { 1, 2 }, { 7, 0 } } }) {
        source.stores = c.stores;
        source.levelsAsked.clear();
        QFuture<std::optional<ItemEntry>> picked = pickItem(ctx(), source, "SAR", 2);
        SearchSheet* s = sheet();
        titles(s);
        ASSERT_GE(s->rowCount(), 2);
        // The sheet's row carries the whole entry as a std::any, and the cast has to name the
        // exact type that was stored.
        EXPECT_EQ(std::any_cast<ItemEntry>(s->rowAt(0).row).stock, c.expected[0]);
        EXPECT_EQ(std::any_cast<ItemEntry>(s->rowAt(1).row).stock, c.expected[1]);
        // With a single store, the levels must not even be asked for.
        EXPECT_EQ(source.levelsAsked, c.stores.size() >= 2 ? QList<qint64> { 2 } : QList<qint64> {});
        s->choose(0);
        EXPECT_EQ(tavlo::test::await(picked)->stock, c.expected[0]);
        // Without this, sheet() would hand the finished dialog to the next round.
        host.dialogs.clear();
    }
}

TEST_F(PickersTest, ItemSheetDoesNotOpenOnceTheScreenIsGone)
{
    source.stores = { 1, 2 };
    // The screen is gone before the picker starts, so the future has to complete by itself with no
    // value; nobody could tap a row.
    screen.reset();
    EXPECT_EQ(tavlo::test::await(pickItem(ctx(), source, "SAR", 2)), std::nullopt);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(PickersTest, PartySheetIsTitledByKindAndShowsTheTelephone)
{
    // Kind 1 means customers, and the other kinds tried here, 2, 5 and 0, open the suppliers'
    // sheet. The last number is the type the source must receive, so kind 5 arrives there as 2.
    const QList<std::tuple<int, const L*, const char*, int>> cases {
        { 1, &en, "Customers - Search", 1 },
        { 2, &en, "Suppliers - Search", 2 },
        { 5, &en, "Suppliers - Search", 2 },
        { 1, &ar, "الزبائن - بحث", 1 },
        { 0, &ar, "الموردون - بحث", 2 },
    };
    for (const auto& [kind, l, label, mType] : cases) {
        parties.asked.clear();
        host.dialogs.clear();
        QFuture<std::optional<PartyEntry>> picked = pickParty({ screen.get(), l, &host }, parties, kind);
        SearchSheet* s = sheet();
        EXPECT_EQ(s->findChild<QLineEdit*>("searchInput")->placeholderText(), QString::fromUtf8(label));
        tavlo::test::spinFor(5);
        EXPECT_EQ(parties.asked, QList<int> { mType });
        ASSERT_GT(s->rowCount(), 0);
        EXPECT_EQ(std::any_cast<PartyEntry>(s->rowAt(0).row).mType, mType);
        // Customers come in the order of the fake list: the first has a telephone and the second
        // has none, which must give an empty subtitle.
        if (mType == 1) {
            EXPECT_EQ(s->rowAt(0).subtitle, "0991");
            EXPECT_EQ(s->rowAt(1).subtitle, "");
        }
        s->choose(0);
        EXPECT_EQ(tavlo::test::await(picked)->mType, mType);
    }
}

TEST_F(PickersTest, ASearchBeyondTheTextLimitSaysSoAndAsksNothing)
{
    // 1 << 20 is 1,048,576 characters, far beyond the 4000 allowed.
    const QString hostile(1 << 20, QChar(0x0633));
    const QList<std::tuple<const L*, const char*>> cases {
        { &en, "The search is longer than 4000 characters: shorten it" },
        { &ar, "نص البحث أطول من 4000 حرفاً: اختصره" },
    };
    for (const auto& [l, sentence] : cases) {
        parties.asked.clear();
        host.dialogs.clear();
        QFuture<std::optional<PartyEntry>> picked = pickParty({ screen.get(), l, &host }, parties, 1);
        SearchSheet* s = sheet();
        // Waits for the opening query first, so that the count of 1 is a firm base for showing
        // that the long text adds none.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return s->rowCount() > 0; }));
        ASSERT_EQ(parties.asked.size(), 1);
        s->setSearchText(hostile);
        // Checked without running the event loop: the refusal must show at once, as there is no
        // answer to wait for.
        EXPECT_TRUE(s->showsNothingFound());
        EXPECT_EQ(s->findChild<QLabel*>("nothingFound")->text(), QString::fromUtf8(sentence));
        EXPECT_EQ(parties.asked.size(), 1) << "no query for it";
        // A search within the limit queries again; finding nothing says so as before.
        s->setSearchText(QStringLiteral("سا"));
        // Of the two customers only one name contains this text, so a count of 1 cannot be
        // mistaken for the rows of the opening query.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return s->rowCount() == 1; }));
        EXPECT_FALSE(s->showsNothingFound());
        s->setSearchText(QStringLiteral("zzz"));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return s->showsNothingFound(); }));
        // The label that showed the limit sentence is used again, so its text must change back to
        // the ordinary one.
        EXPECT_NE(s->findChild<QLabel*>("nothingFound")->text(), QString::fromUtf8(sentence));
        s->reject();
        EXPECT_FALSE(tavlo::test::await(picked));
    }
}

TEST_F(PickersTest, CodeOfOneOrNoItemNeedsNoDialog)
{
    // The spaces around the code are ignored, so it finds item 10 by its exact code.
    const CodeChoice one = tavlo::test::await(itemForCode(ctx(), source, " 6001 "));
    EXPECT_FALSE(one.cancelled);
    ASSERT_TRUE(one.item.has_value());
    EXPECT_EQ(one.item->mid, 10);

    for (const char* code : { "nope", "", "  " }) {
        const CodeChoice none = tavlo::test::await(itemForCode(ctx(), source, code));
        // An unknown or blank code differs from a dismissed dialog: there is no item, yet
        // cancelled stays false.
        EXPECT_FALSE(none.cancelled) << code;
        EXPECT_FALSE(none.item.has_value()) << code;
    }
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(PickersTest, CodeOnSeveralItemsAsksWhichOne)
{
    source.catalogue = { item(20, "777", "أرز", 3, 1.5), item(21, "777", "أرز بسمتي", 5, 1234.5),
        item(22, "777", "أرز مصري", 4, 0) };
    QFuture<CodeChoice> choice = itemForCode(ctx(), source, "777");
    tavlo::test::spinUntil([&] { return host.last() != nullptr; });
    QDialog* dialog = host.last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<HintText*>()->text(), "Barcode 777 is on several items: pick one");
    auto* list = dialog->findChild<QListWidget*>("codeChoiceList");
    ASSERT_EQ(list->count(), 3);
    // Each row holds two lines split by a line break: the name, then the book stock, grouped and
    // without padded decimals.
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("أرز بسمتي\nBook: 1,234.5"));
    emit list->itemClicked(list->item(1));
    const CodeChoice picked = tavlo::test::await(choice);
    EXPECT_FALSE(picked.cancelled);
    EXPECT_EQ(picked.item->mid, 21);

    QFuture<CodeChoice> dismissed = itemForCode({ screen.get(), &ar, &host }, source, "777");
    // The first dialog stays in the host's list after its pick, so the second is known by the
    // count reaching 2.
    tavlo::test::spinUntil([&] { return host.dialogs.size() == 2; });
    EXPECT_EQ(host.last()->findChild<HintText*>()->text(),
        QString::fromUtf8("الباركود 777 على عدة مواد: اختر واحدة"));
    // Dismissing the dialog sets cancelled, which lets the caller tell it from a code that matched
    // nothing.
    host.last()->reject();
    const CodeChoice none = tavlo::test::await(dismissed);
    EXPECT_TRUE(none.cancelled);
    EXPECT_FALSE(none.item.has_value());
}

// On the shown dialog each row shows both its lines and its whole name, in either language, and
// a tap on Cancel leaves the code unsettled.
TEST_F(PickersTest, TheCodeChoiceShowsEachItemWholeAndCancels)
{
    // In the program's look, whose style draws the rows.
    quv::tavloTheme().applyTo(*qApp);
    source.catalogue = { item(20, "777", "أرز بسمتي هندي فاخر طويل الحبة 5 كغ", 3, 12.5),
        item(21, "777", "أرز مصري", 5, 0) };
    screen->resize(800, 600);
    screen->show();
    for (const L* l : { static_cast<const L*>(&en), static_cast<const L*>(&ar) }) {
        SCOPED_TRACE(l->isEnglish() ? "English" : "Arabic");
        // Dialogs of earlier rounds stay in the list, so the wait is for growth beyond this count
        // and last() is then the new one.
        const qsizetype before = host.dialogs.size();
        QFuture<CodeChoice> choice = itemForCode({ screen.get(), l, &host }, source, "777");
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return host.dialogs.size() > before; }));
        QDialog* dialog = host.last();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_FALSE(dialog->windowTitle().isEmpty());
        auto* list = dialog->findChild<QListWidget*>("codeChoiceList");
        ASSERT_NE(list, nullptr);
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            // A row partly scrolled out fails here, so the measurements below deal with whole
            // rows.
            EXPECT_TRUE(list->viewport()->rect().contains(row)) << "row " << i << " is not in view";
            EXPECT_GE(row.height(), 2 * metrics.lineSpacing()) << "row " << i << " shows one line";
            // The part before the line break is the name; its measured width must fit the row with
            // 8 pixels to spare.
            const QString name = list->item(i)->text().section(u'\n', 0, 0);
            EXPECT_LE(metrics.horizontalAdvance(name), row.width() - 8) << "row " << i << " cuts its name";
            // Both lines painted: ink in the top half of the row and in its bottom half.
            const QImage painted
                = list->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
            // The row's ground is its commonest colour; its edges may carry a frame.
            QHash<QRgb, int> colours;
            // Counts the pixels of each colour. The mask drops the top byte, so only red, green
            // and blue are compared.
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x)
                    ++colours[painted.pixel(x, y) & 0xFFFFFF];
            }
            // Starts from black, whose count reads as 0 when the row has none, so the first colour
            // met then takes over. With 900 white and 100 black pixels, white wins in either order
            // of visiting.
            QRgb ground = 0;
            for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
                if (it.value() > colours.value(ground))
                    ground = it.key();
            }
            const auto inkIn = [&](int top, int bottom) {
                for (int y = std::max(top, 3); y < std::min(bottom, painted.height() - 3); ++y) {
                    for (int x = 3; x < painted.width() - 3; ++x) {
                        if ((painted.pixel(x, y) & 0xFFFFFF) != (ground & 0xFFFFFF))
                            return true;
                    }
                }
                return false;
            };
            EXPECT_TRUE(inkIn(0, painted.height() / 2)) << "row " << i << " has no first line";
            EXPECT_TRUE(inkIn(painted.height() / 2 + 1, painted.height()))
                << "row " << i << " has no second line";
        }
        auto* cancel = dialog->findChild<QPushButton*>("cancelButton");
        ASSERT_NE(cancel, nullptr);
        // Clicks the button on the shown dialog instead of emitting its signal; on failure the
        // message tells what covers it.
        ASSERT_TRUE(tavlo::test::clickAt(cancel)) << tavlo::test::coveredBy(cancel).toStdString();
        const CodeChoice none = tavlo::test::await(choice);
        EXPECT_TRUE(none.cancelled);
        EXPECT_FALSE(none.item.has_value());
    }
}

TEST_F(PickersTest, CodeOnSeveralItemsGivesTheFirstOnceTheScreenIsGone)
{
    source.catalogue = { item(20, "777", "أرز", 3, 1), item(21, "777", "أرز بسمتي", 5, 1) };
    screen.reset();
    // Two items share the code, but there is no screen to ask on. The lookup settles on the first
    // match and does not count as cancelled, whereas the item sheet gives nothing in the same
    // situation.
    const CodeChoice choice = tavlo::test::await(itemForCode(ctx(), source, "777"));
    EXPECT_FALSE(choice.cancelled);
    EXPECT_EQ(choice.item->mid, 20);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

} // namespace
