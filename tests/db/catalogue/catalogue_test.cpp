#include "catalogue_fixture.h"

#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/item_search.h"

#include <algorithm>
#include <future>

namespace tavlo::db::test {
namespace {

using CatalogTest = CatalogueTest;

TEST_F(CatalogTest, ListsLiveItemsByArabicNameWithPricesAndStock)
{
    const qint64 b = item("ب");
    const qint64 a = item("أ");
    NewItem gone;
    gone.aNa = "ت";
    gone.isDelete = 1;
    item(gone);
    NewItem opened;
    opened.aNa = "ج";
    opened.fBalance = 10;
    const qint64 c = item(opened);
    price(b, 1, 2, 3, 4, 5);
    move(c, 20, 5, 1);
    move(c, 22, 3, -1);
    move(c, 22, 100, -1, /*isDelete*/ 1);

    const ItemList list = catalog();
    EXPECT_EQ(midsOf(list), (std::vector<qint64> { a, b, c }));
    // Without a price row: a zero price row for the item.
    EXPECT_EQ((*list)[0].price.mid, a);
    EXPECT_EQ((*list)[0].price.price4, 0.0);
    EXPECT_EQ((*list)[1].price.price1, 1.0);
    EXPECT_EQ((*list)[1].price.priceU2, 5.0);
    // Opening plus live moves; the deleted move does not count.
    EXPECT_EQ((*list)[2].stock, 12.0);
}

TEST_F(CatalogTest, ReadsEveryItemAsTheRowReaderDoesInCodePointOrder)
{
    // Binary text order: U+0627, then U+FE8D, then U+1F600 (a surrogate pair in UTF-16).
    const qint64 face = item(QStringLiteral("\U0001F600"));
    const qint64 form = item(QStringLiteral("\uFE8D"));
    NewItem n;
    n.aNa = QStringLiteral("\u0627");
    n.eNa = "Alef";
    n.code = "A-1";
    n.catId = 3;
    n.fBalance = 1.5;
    n.isMat = 11;
    n.xCenterList = R"([{"Id":2}])";
    const qint64 alef = item(n);
    price(alef, 1, 2, 3, 4, 5);
    // Stored as a real: the row reader cuts it to a whole number.
    exec("UPDATE tblMats SET ScaleDigits = 2.5, UID = 4, CU2 = 6 WHERE MID = ?", { form }, { "tblMats" });

    const ItemList list = catalog();
    ASSERT_EQ(midsOf(list), (std::vector<qint64> { alef, form, face }));
    for (const ItemView& v : *list)
        EXPECT_EQ(v, *await(db().catalogue().itemById(v.mat.mid))) << v.mat.mid;
    EXPECT_EQ((*list)[1].mat.scaleDigits, 2);
}

TEST_F(CatalogTest, NamesThatBeginAlikeAreOrderedByCodePointPastTheirCommonBeginning)
{
    // Every name begins with more than the first units the sort looks at; they part at every
    // place from there on, within those units and past them, past the end of the shorter, by a
    // surrogate pair, and not at all.
    const QString begin = QStringLiteral("صنف رقم ");
    const QStringList tails = { "12", "1", "1\U0001F600", "1\uFE8D", "123456", "123455", "12345", "2", "",
        "1234567", "12", "\U0001F600", "\uFFFF", "123456789", "123456788", "1234567890", "12345678",
        "12345678\uFFFF", "12345678\U0001F600" };
    std::vector<std::pair<std::vector<char32_t>, qint64>> want;
    for (const QString& tail : tails) {
        const QString name = begin + tail;
        const qint64 mid = item(name);
        const QList<uint> points = name.toUcs4();
        want.emplace_back(std::vector<char32_t>(points.begin(), points.end()), mid);
    }
    std::sort(want.begin(), want.end());
    std::vector<qint64> mids;
    for (const auto& w : want)
        mids.push_back(w.second);
    EXPECT_EQ(midsOf(catalog()), mids);
}

TEST_F(CatalogTest, TextsThatRepeatFromItemToItemAreReadAsTheRowReaderReadsThem)
{
    // Units and attribute lists repeat, of one length, so that only their bytes tell them apart;
    // names and codes never repeat. Enough items that a column which does not repeat is given up.
    const QStringList units = { "kg", "lb", "m2", "", "قط", "kg" };
    const QStringList lists = { "[]", R"([{"Id":1}])", R"([{"Id":2}])", R"([{"Id":1}])" };
    await(db().run([&](DbContext& c) {
        c.transaction([&] {
            for (int i = 0; i < 700; ++i) {
                MatsCompanion m;
                m.guid = newGuid();
                m.aNa = QStringLiteral("صنف %1").arg(i, 4, 10, QLatin1Char('0'));
                m.eNa = i < 350 ? QStringLiteral("Item %1").arg(i) : QStringLiteral("Item");
                m.code = QString::number(1000 + i);
                m.unit = units[(i * 7) % units.size()];
                m.xCenterList = lists[(i / 3) % lists.size()];
                insertRow(c, m);
            }
        });
    }));
    const ItemList list = catalog();
    ASSERT_EQ(list->size(), 700u);
    for (const ItemView& v : *list)
        ASSERT_EQ(v, *await(db().catalogue().itemById(v.mat.mid))) << v.mat.mid;
}

TEST_F(CatalogTest, DigitsAreTheScaleDigitsClampedToZeroToFour)
{
    const struct {
        std::optional<qint64> stored;
        int digits;
    } cases[] = { { std::nullopt, 3 }, { 7, 4 }, { -1, 0 }, { 0, 0 }, { 4, 4 }, { 2, 2 } };
    for (const auto& k : cases) {
        NewItem n;
        n.scaleDigits = k.stored;
        const qint64 mid = item(n);
        EXPECT_EQ(await(db().catalogue().itemById(mid))->digits(), k.digits) << (k.stored ? *k.stored : -99);
    }
}

TEST_F(CatalogTest, IsSharedUntilItemsPricesOrMovesAreWritten)
{
    const qint64 a = item("أ");
    const ItemList first = catalog();
    EXPECT_EQ(catalog().get(), first.get());

    // A write to another table keeps the answer.
    addStore("فرع");
    exec("UPDATE tblUnits SET ENa = 'x'", {}, { "tblUnits" });
    EXPECT_EQ(catalog().get(), first.get());

    const struct {
        const char* table;
        QString sql;
    } writes[] = {
        { "tblMatPrices",
            QStringLiteral("INSERT INTO tblMatPrices (MID, Price4) VALUES (%1, 9) "
                           "ON CONFLICT(MID) DO UPDATE SET Price4 = 9") },
        { "tblMats", QStringLiteral("UPDATE tblMats SET ENa = 'A' WHERE MID = %1") },
        { "tblMatMoves", QStringLiteral("DELETE FROM tblMatMoves WHERE MID = %1") },
    };
    ItemList before = first;
    for (const auto& w : writes) {
        exec(w.sql.arg(a), {}, { QString::fromLatin1(w.table) });
        const ItemList after = catalog();
        EXPECT_NE(after.get(), before.get()) << w.table;
        before = after;
    }
    EXPECT_EQ((*before)[0].price.price4, 9.0);
    EXPECT_EQ((*before)[0].mat.eNa, "A");
}

// A write to the moves changes the stock only: the next answer is a new list of the same items with
// the new stock, the old answer keeps its own, and no item is read again. A write to the items in
// the same notice reads them again.
TEST_F(CatalogTest, AMovesWriteAppliesTheStockAgainWithoutReadingTheItems)
{
    const qint64 a = item("أ", "111");
    NewItem b;
    b.aNa = QStringLiteral("ب");
    b.fBalance = 2;
    const qint64 bMid = item(b);
    const ItemList first = catalog();
    ASSERT_EQ(first->size(), 2u);
    const ItemSearchKeys keys = db().catalogue().searchKeysOf(first);
    ASSERT_TRUE(keys);
    ASSERT_TRUE(await(db().catalogue().itemByCode(QStringLiteral("111"))).has_value());

    move(a, 20, 5, 1);
    move(bMid, 22, 1.5, -1);
    // An item row changed behind the notices' back: a stock-only answer does not read it.
    exec(QStringLiteral("UPDATE tblMats SET ENa = 'unseen' WHERE MID = ?"), { a });
    const ItemList second = catalog();
    ASSERT_NE(second.get(), first.get());
    const auto stockOf = [](const ItemList& list, qint64 mid) {
        for (const ItemView& v : *list) {
            if (v.mat.mid == mid)
                return v.stock;
        }
        return -1.0;
    };
    EXPECT_EQ(stockOf(second, a), 5.0);
    EXPECT_EQ(stockOf(second, bMid), 0.5);
    EXPECT_EQ(stockOf(first, a), 0.0);
    EXPECT_EQ(stockOf(first, bMid), 2.0);
    EXPECT_EQ((*second)[0].mat.eNa, (*first)[0].mat.eNa);
    EXPECT_EQ(db().catalogue().searchKeysOf(second), keys);
    EXPECT_EQ(catalog().get(), second.get());
    // The code index of the kept answer holds for the new one.
    const auto found = await(db().catalogue().itemByCode(QStringLiteral("111")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->stock, 5.0);

    exec(QStringLiteral("UPDATE tblMats SET ANa = 'ج' WHERE MID = ?"), { a },
        { QStringLiteral("tblMats"), QStringLiteral("tblMatMoves") });
    const ItemList third = catalog();
    ASSERT_NE(third.get(), second.get());
    bool renamed = false;
    for (const ItemView& v : *third)
        renamed = renamed || (v.mat.mid == a && v.mat.aNa == QStringLiteral("ج") && v.mat.eNa == "unseen");
    EXPECT_TRUE(renamed);
    EXPECT_NE(db().catalogue().searchKeysOf(third), keys);
}

TEST_F(CatalogTest, AnAnswerReadWhileAMoveIsWrittenIsReturnedButNotKept)
{
    const qint64 a = item("أ");
    // Hold the worker so that the read and the write queue up behind each other.
    auto gate = std::make_shared<std::promise<void>>();
    db().run([opened = gate->get_future().share()](DbContext&) { opened.wait(); });
    auto pending = db().catalogue().catalog();
    auto write = db().run([a](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) "
                                 "VALUES ('l1', 'doc', 20, ?, 4, 1)"),
            { a }, { QStringLiteral("tblMatMoves") });
    });
    gate->set_value();
    const ItemList first = await(pending);
    await(write);
    ASSERT_EQ(first->size(), 1u);
    const ItemList second = catalog();
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ((*second)[0].stock, 4.0);
    EXPECT_EQ(catalog().get(), second.get());
}

// Screens that ask while an answer is on its way (the first read, or the copy a sale's stock goes
// into) share that answer: the items are read, or copied, once. A write noticed meanwhile starts a
// new one.
TEST_F(CatalogTest, AsksWhileAnAnswerIsOnItsWayShareIt)
{
    const qint64 a = item("أ");
    item("ب");
    const QFuture<ItemList> reading = db().catalogue().catalog();
    const QFuture<ItemList> alsoReading = db().catalogue().catalog();
    ASSERT_FALSE(reading.isFinished());
    const ItemList first = await(reading);
    EXPECT_EQ(await(alsoReading).get(), first.get());
    EXPECT_EQ(catalog().get(), first.get());

    // The answer before is held here, so the sale's stock goes into a copy.
    move(a, 20, 3, 1);
    const QFuture<ItemList> copying = db().catalogue().catalog();
    const QFuture<ItemList> alsoCopying = db().catalogue().catalog();
    ASSERT_FALSE(copying.isFinished());
    const ItemList second = await(copying);
    EXPECT_EQ(await(alsoCopying).get(), second.get());
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ((*second)[0].stock, 3.0);
    EXPECT_EQ((*first)[0].stock, 0.0);

    move(a, 20, 2, 1);
    const QFuture<ItemList> before = db().catalogue().catalog();
    move(a, 20, 1, 1);
    const QFuture<ItemList> after = db().catalogue().catalog();
    EXPECT_EQ((*await(after))[0].stock, 6.0);
    EXPECT_NE(await(after).get(), await(before).get());
    EXPECT_EQ(catalog().get(), await(after).get());
}

TEST_F(CatalogTest, AllItemsIsACopyTheCallerMaySort)
{
    item("أ");
    item("ب");
    ItemViews copy = await(db().catalogue().allItems());
    std::reverse(copy.begin(), copy.end());
    EXPECT_EQ((*catalog())[0].mat.aNa, "أ");
    EXPECT_EQ(copy[0].mat.aNa, "ب");
}

TEST_F(CatalogTest, LogicallyDeletingAnItemRemovesItAtOnce)
{
    const qint64 a = item("أ");
    ASSERT_EQ(catalog()->size(), 1u);
    EXPECT_TRUE(await(db().catalogue().deleteItem(a)));
    EXPECT_TRUE(catalog()->empty());
}

TEST_F(CatalogTest, FailsOnceClosed)
{
    item("أ");
    catalog();
    await(db().close());
    EXPECT_THROW(catalog(), DatabaseClosedError);
}

// ---- filterItems

class FilterTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        NewItem n;
        n.aNa = "حليب";
        n.eNa = "milk 1l";
        n.code = "AB-1234";
        n.catId = 5;
        milk = item(n);
        n.aNa = "خبز";
        n.eNa = "Bread";
        n.code = "778";
        n.catId = std::nullopt;
        bread = item(n);
        n.aNa = "زيت";
        n.eNa = "Oil";
        n.code = "OIL";
        n.catId = 6;
        oil = item(n);
        list = catalog();
    }
    qint64 milk = 0, bread = 0, oil = 0;
    ItemList list;
};

TEST_F(FilterTest, EmptySearchAndGroupZeroGiveTheListItself)
{
    EXPECT_EQ(db().catalogue().filterItems(list, "", 0).get(), list.get());
    EXPECT_EQ(db().catalogue().filterItems(list, "   ", 0).get(), list.get());
}

TEST_F(FilterTest, SearchAndGroupCombine)
{
    const struct {
        QString search;
        qint64 group;
        std::vector<qint64> expected;
    } cases[] = {
        { "  MILK ", 0, { milk } }, // trimmed, any case, in the English name
        { "34", 0, { milk } }, // middle of the code
        { "ab-1", 0, { milk } },
        { "بز", 0, { bread } }, // Arabic as typed
        { "l", 0, { milk, oil } },
        { "", -1, { bread } }, // no group
        { "", 5, { milk } },
        { "", 7, {} },
        { "oil", 5, {} }, // both must match
        { "oil", 6, { oil } },
        { "l", -1, {} },
        { " \n", 5, { milk } }, // a blank search is no search
        // Across the name, English name and code of one item, never across two items.
        { "milk 1l\nab", 0, { milk } },
        { "1234\nخبز", 0, {} },
        { "778\nزيت", 0, {} },
    };
    for (const auto& k : cases) {
        const ItemList got = db().catalogue().filterItems(list, k.search, k.group);
        EXPECT_EQ(midsOf(got), k.expected) << k.search.toStdString() << " / " << k.group;
    }
}

TEST_F(FilterTest, TheCatalogueComesWithItsSearchKeysWhichGoWithIt)
{
    ItemSearchKeys keys = db().catalogue().searchKeysOf(list);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), list->size());
    EXPECT_EQ(keys->key(1).toString(), "خبز\nbread\n778");
    // A list made from it has none until it is searched.
    const ItemList copy = db().catalogue().filterItems(list, "", 5);
    EXPECT_FALSE(db().catalogue().searchKeysOf(copy));
    EXPECT_EQ(midsOf(db().catalogue().filterItems(copy, "milk", 0)), (std::vector<qint64> { milk }));

    std::weak_ptr<const ItemKeys> held = keys;
    keys.reset();
    exec(QStringLiteral("UPDATE tblMats SET ENa = 'Toast' WHERE MID = ?"), { bread }, { "tblMats" });
    const ItemList fresh = catalog();
    EXPECT_TRUE(db().catalogue().searchKeysOf(fresh));
    EXPECT_FALSE(held.expired());
    list.reset();
    EXPECT_TRUE(held.expired());
}

TEST(ItemSearchKeysTest, EachKeyIsItsEntryLoweredAlsoWhenACharacterLowersToTwo)
{
    // Only ASCII and Arabic, another letter with case, and one that lowers to two characters.
    for (const QString& first : { QStringLiteral("Ab"), QStringLiteral("Éb"), QStringLiteral("İb") }) {
        ItemViews items(3);
        items[0].mat.aNa = first;
        items[0].mat.code = "X1";
        items[1].mat.aNa = "حليب";
        items[1].mat.eNa = "MILK";
        items[2].mat.eNa = "milk";
        const ItemSearchKeys keys = ItemSearch::keysOf(items);
        ASSERT_EQ(keys->size(), 3u);
        for (size_t i = 0; i < items.size(); ++i) {
            const ItemView& v = items[i];
            EXPECT_EQ(keys->key(i).toString(), (v.mat.aNa + '\n' + v.mat.eNa + '\n' + v.mat.code).toLower());
        }
        EXPECT_EQ(ItemSearch::rows(items, keys.get(), "milk", 0), (std::vector<int> { 1, 2 }));
        EXPECT_EQ(ItemSearch::rows(items, keys.get(), "x1", 0), (std::vector<int> { 0 }));
        EXPECT_EQ(ItemSearch::rows(items, keys.get(), "b\n\nx", 0), (std::vector<int> { 0 }));
    }
}

TEST(ItemSearchKeysTest, KeysOfEitherFormAnswerAsALoweredTextSearch)
{
    const auto itemOf
        = [](const QString& aNa, const QString& eNa, const QString& code, std::optional<qint64> group) {
              ItemView v;
              v.mat.aNa = aNa;
              v.mat.eNa = eNa;
              v.mat.code = code;
              v.mat.catId = group;
              return v;
          };
    const ItemViews plain
        = { itemOf("حليب", "MILK", "M-1", 1), itemOf("خبز طازج", "Bread", "b2", std::nullopt),
              itemOf("لبن", "", "", 1), itemOf("؟ شاي، ١٢", "Tea 12", "T12", 2),
              itemOf("", "milk tea", "MT", 2), itemOf("قهوة", "Coffee", "C1", 1) };
    // A letter beyond the Arabic letters' range (keheh, a presentation form) or a letter with case
    // other than ASCII: the keys are held two bytes a character.
    struct Set {
        const char* name;
        ItemViews items;
        bool narrow;
    };
    std::vector<Set> sets = { { "ascii and arabic", plain, true } };
    for (const QString& odd :
        { QStringLiteral("کتاب"), QStringLiteral("\uFEFB"), QStringLiteral("Éclair") }) {
        ItemViews items = plain;
        items.push_back(itemOf(odd, "Book", "K1", 2));
        sets.push_back({ "with a wider letter", items, false });
    }
    // Hits many entries apart, and next to each other, past the first few entries a hit skips.
    ItemViews spaced;
    for (int i = 0; i < 120; ++i) {
        if (i % 37 == 5 || (i >= 90 && i < 97))
            spaced.push_back(plain[size_t(i) % plain.size()]);
        else
            spaced.push_back(itemOf("زيت", "oil", QString::number(i), std::nullopt));
    }
    sets.push_back({ "far apart", spaced, true });
    const QStringList searches = { "milk", "MILK", " m ", "ح", "حليب", "ب", "خبز ط", "b", "1", "12", "١٢",
        "؟", "،", "k\nm", "\nm", "\n\n", "ک", "\uFEFB", "é", "éclair", "x", "tea", "book", "e", "ee", "c1",
        "milk tea", "oil\n9", "زيت", "1199" };
    for (const Set& set : sets) {
        const ItemSearchKeys keys = ItemSearch::keysOf(set.items);
        ASSERT_EQ(keys->size(), set.items.size());
        EXPECT_EQ(keys->isNarrow, set.narrow) << set.name;
        std::vector<int> everyOther;
        for (int i = 0; i < int(set.items.size()); i += 2)
            everyOther.push_back(i);
        for (size_t i = 0; i < set.items.size(); ++i) {
            const ItemView& v = set.items[i];
            EXPECT_EQ(keys->key(i).toString(), (v.mat.aNa + '\n' + v.mat.eNa + '\n' + v.mat.code).toLower());
        }
        for (const QString& search : searches) {
            const QString needle = ItemSearch::needleOf(search);
            for (const qint64 group : { qint64(0), qint64(-1), qint64(2) }) {
                std::vector<int> all;
                std::vector<int> amongOthers;
                for (int i = 0; i < int(set.items.size()); ++i) {
                    const ItemView& v = set.items[size_t(i)];
                    const bool hit
                        = (v.mat.aNa + '\n' + v.mat.eNa + '\n' + v.mat.code).toLower().contains(needle)
                        && ItemSearch::inGroup(v, group);
                    if (hit)
                        all.push_back(i);
                    if (hit && i % 2 == 0)
                        amongOthers.push_back(i);
                }
                const std::string at
                    = std::string(set.name) + " / " + search.toStdString() + " / " + std::to_string(group);
                EXPECT_EQ(ItemSearch::rows(set.items, keys.get(), needle, group), all) << at;
                // A pass split among threads answers the same, runs of several entries and (more lanes
                // than the small sets have entries) of one.
                for (const int lanes : { 2, 3, 7, 16 }) {
                    EXPECT_EQ(
                        ItemSearch::rowsInLanes(set.items, keys.get(), needle, group, nullptr, lanes), all)
                        << at << " / " << lanes << " lanes";
                    EXPECT_EQ(
                        ItemSearch::rowsInLanes(set.items, keys.get(), needle, group, &everyOther, lanes),
                        amongOthers)
                        << at << " / " << lanes << " lanes";
                }
                EXPECT_EQ(ItemSearch::rows(set.items, keys.get(), needle, group, &everyOther), amongOthers)
                    << at;
            }
        }
    }
}

TEST_F(FilterTest, AFreshListIsSearchedByItsOwnKeys)
{
    ASSERT_EQ(midsOf(db().catalogue().filterItems(list, "bread", 0)), (std::vector<qint64> { bread }));
    exec(QStringLiteral("UPDATE tblMats SET ENa = 'Toast' WHERE MID = ?"), { bread }, { "tblMats" });
    const ItemList fresh = catalog();
    EXPECT_TRUE(db().catalogue().filterItems(fresh, "bread", 0)->empty());
    EXPECT_EQ(midsOf(db().catalogue().filterItems(fresh, "toast", 0)), (std::vector<qint64> { bread }));
    // The older list still answers by its own entries.
    EXPECT_EQ(midsOf(db().catalogue().filterItems(list, "bread", 0)), (std::vector<qint64> { bread }));
}

TEST_F(FilterTest, RowsAreThePositionsOfTheFilteredItemsAsOneTypes)
{
    const auto midsAt = [](const ItemList& l, const std::vector<int>& rows) {
        std::vector<qint64> mids;
        for (int i : rows)
            mids.push_back((*l)[size_t(i)].mat.mid);
        return mids;
    };
    // Typing on narrows the last answer; a changed group, a deleted key or a new list must not.
    const struct {
        QString search;
        qint64 group;
    } steps[] = { { "l", 0 }, { "li", 0 }, { "l", 0 }, { "l", 6 }, { "li", 6 }, { "", -1 }, { "o", 0 },
        { "oi", 0 }, { "b", 0 } };
    for (const auto& s : steps) {
        const std::vector<int> rows = db().catalogue().filterItemRows(list, s.search, s.group);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
        EXPECT_EQ(midsAt(list, rows), midsOf(db().catalogue().filterItems(list, s.search, s.group)))
            << s.search.toStdString() << " / " << s.group;
    }
    EXPECT_EQ(db().catalogue().filterItemRows(list, "", 0).size(), list->size());
    EXPECT_TRUE(db().catalogue().filterItemRows(nullptr, "l", 0).empty());

    ASSERT_EQ(
        midsAt(list, db().catalogue().filterItemRows(list, "bread", 0)), (std::vector<qint64> { bread }));
    exec(QStringLiteral("UPDATE tblMats SET ENa = 'Breadsticks' WHERE MID = ?"), { oil }, { "tblMats" });
    const ItemList fresh = catalog();
    EXPECT_EQ(
        midsAt(fresh, db().catalogue().filterItemRows(fresh, "breads", 0)), (std::vector<qint64> { oil }));
}

// ---- Lookups, answered from the kept catalogue and from the file alike

class LookupTest : public CatalogueTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        NewItem n;
        n.code = "ABC";
        // The lower id is the one listed second by name.
        n.aNa = "ب";
        abcLow = item(n);
        n.aNa = "أ";
        abcHigh = item(n);
        n.code = "X1";
        n.isDelete = 1;
        deleted = item(n);
        n.code = "";
        n.isDelete = 0;
        n.fBalance = 3;
        plain = item(n);
        if (GetParam())
            catalog();
    }
    qint64 abcLow = 0, abcHigh = 0, deleted = 0, plain = 0;
};

TEST_P(LookupTest, CodesMatchExactlyAfterTrimming)
{
    const struct {
        QString code;
        std::vector<qint64> expected;
    } cases[] = {
        { "ABC", { abcLow, abcHigh } }, { "  ABC\t", { abcLow, abcHigh } }, { "abc", {} }, { "AB", {} },
        { "   ", {} }, { "", {} }, { "X1", {} }, // only live items
    };
    for (const auto& k : cases) {
        EXPECT_EQ(midsOf(await(db().catalogue().itemsByCode(k.code))), k.expected) << k.code.toStdString();
        const auto one = await(db().catalogue().itemByCode(k.code));
        EXPECT_EQ(one.has_value(), !k.expected.empty());
        if (one) {
            EXPECT_EQ(one->mat.mid, k.expected.front());
        }
    }
}

TEST_P(LookupTest, ItemNumbersAreWholeDecimalNumbers)
{
    const QString id = QString::number(plain);
    const struct {
        QString text;
        std::optional<qint64> expected;
    } cases[] = {
        { id, plain },
        { " " + id + " ", plain },
        { "+" + id, plain },
        { id + ".0", std::nullopt },
        { id + "a", std::nullopt },
        { "", std::nullopt },
        { "-" + id, std::nullopt },
        { "99999999999999999999", std::nullopt },
        { QString::number(deleted), std::nullopt },
    };
    for (const auto& k : cases) {
        const auto found = await(db().catalogue().itemByNumber(k.text));
        EXPECT_EQ(found ? std::optional<qint64>(found->mat.mid) : std::nullopt, k.expected)
            << k.text.toStdString();
    }
    EXPECT_EQ(await(db().catalogue().itemByNumber(id))->stock, 3.0);
}

INSTANTIATE_TEST_SUITE_P(KeptAndRead, LookupTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "FromCatalogue" : "FromFile"; });

// The code index chains the items of a code by MID, whatever their order in the list: codes of one
// item, of two, of many (the empty code of items without one), among each other.
TEST(CatalogIndexTest, EachCodeGivesItsPositionsByMidAscending)
{
    const struct {
        qint64 mid;
        const char* code;
    } items[] = { { 40, "" }, { 7, "A" }, { 3, "" }, { 12, "B" }, { 5, "A" }, { 90, "" }, { 1, "C" },
        { 8, "" }, { 2, "A" }, { 60, "B" }, { 4, "" } };
    ItemViews list;
    for (const auto& i : items) {
        ItemView v;
        v.mat.mid = i.mid;
        v.mat.code = QString::fromLatin1(i.code);
        list.push_back(v);
    }
    // The same index made over the items in another order (as they were read), then moved to
    // their places.
    ItemViews asRead(list.size());
    std::vector<int> readAt(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        readAt[i] = int((i * 7 + 3) % list.size());
        asRead[size_t(readAt[i])] = list[i];
    }
    std::shared_ptr<CatalogueCache::CatalogIndex> placed = CatalogueCache::indexOf(asRead);
    CatalogueCache::placeIndex(*placed, readAt);
    for (const auto& [name, index] :
        { std::pair { "made in place", CatalogueCache::indexOf(list) }, std::pair { "placed", placed } }) {
        const auto chainOf = [&](const QString& code) {
            std::vector<qint64> mids;
            const auto first = index->byCode.constFind(code);
            if (first == index->byCode.constEnd())
                return mids;
            for (int i = *first; i >= 0 && mids.size() <= list.size(); i = index->nextOfCode[size_t(i)])
                mids.push_back(list[size_t(i)].mat.mid);
            return mids;
        };
        const struct {
            QString code;
            std::vector<qint64> mids;
        } codes[] = {
            { "", { 3, 4, 8, 40, 90 } },
            { "A", { 2, 5, 7 } },
            { "B", { 12, 60 } },
            { "C", { 1 } },
            { "D", {} },
        };
        for (const auto& c : codes)
            EXPECT_EQ(chainOf(c.code), c.mids) << name << ": " << c.code.toStdString();
        EXPECT_EQ(index->byCode.size(), 4) << name;
        ASSERT_EQ(index->byMid.size(), qsizetype(list.size())) << name;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(index->byMid.value(list[i].mat.mid, -1), int(i)) << name;
    }
}

TEST_F(CatalogTest, ItemByIdAnswersDeletedItemsWithTheirStock)
{
    NewItem n;
    n.isDelete = 1;
    n.fBalance = 2;
    const qint64 mid = item(n);
    move(mid, 23, 1.5, 1);
    catalog();
    const auto found = await(db().catalogue().itemById(mid));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mat.isDelete, 1);
    EXPECT_EQ(found->stock, 3.5);
    EXPECT_EQ(found->price.mid, mid);
    EXPECT_FALSE(await(db().catalogue().itemById(mid + 100)));
}

} // namespace
} // namespace tavlo::db::test
