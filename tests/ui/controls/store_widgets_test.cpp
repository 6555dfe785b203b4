/*
 * Checks the store controls and the stock text in English and Arabic. The fixture supplies three
 * stores, both languages and a callback that keeps each store number a StoreField reports, so a
 * test can tell a shown choice from a reported one. A control is built from a list and a wanted
 * store, driven through its combo box or through update, and read back with shownValue. The
 * callback writes into the fixture, so the fixture has to outlive the fields that hold it.
 */
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/store_widgets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QStringList>

#include <memory>

namespace tavlo::test {
namespace {

db::Store storeRow(qint64 wid, const char* arabic, const char* english = "")
{
    db::Store s;
    s.wid = wid;
    s.aNa = QString::fromUtf8(arabic);
    s.eNa = QString::fromUtf8(english);
    return s;
}

QStringList entryTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Picks entry `index` as the user would.
void pickEntry(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    // Setting the index from code does not send activated, which Qt keeps for the user's own
    // choice, so the signal is sent by hand, after the index, so that a handler already sees the
    // new entry.
    emit combo->activated(index);
}

class StoreWidgetsTest : public ::testing::Test {
protected:
    // The line break in the third name parts two readings: storeName returns it as it is, while
    // the combo boxes show a space in its place.
    const std::vector<db::Store> stores = { storeRow(1, "الرئيسي", "Main"), storeRow(4, "الصالة", "Hall"),
        storeRow(9, "المخزن\nالخلفي", "Back") };
    LEn en;
    LAr ar;
    std::vector<qint64> reported;
    StoreField::OnStore record = [this](qint64 wid) { reported.push_back(wid); };
};

TEST_F(StoreWidgetsTest, StockTextKeepsTheNumberLeftToRightAndAddsTheUnitAfterOneSpace)
{
    struct Case {
        const L* l;
        double quantity;
        bool weighed;
        int decimals;
        QString unit;
        QString expected;
    };
    // The isolates U+2066 and U+2069 wrap the number alone, so a minus sign or separator keeps its
    // place inside Arabic text, and the unit stands outside them. An empty unit adds no trailing
    // space. The weighed 1.5 with 3 decimals is padded to 1.500, while the unweighed 2.125 keeps
    // its digits though decimals is 0. A null language gives the Arabic wording.
    const Case cases[] = {
        { &en, 12, false, 0, "", QString::fromUtf8("In stock: \u206612\u2069") },
        { &en, 1234.5, false, 0, "", QString::fromUtf8("In stock: \u20661,234.5\u2069") },
        { &en, -3, false, 0, "pcs", QString::fromUtf8("In stock: \u2066-3\u2069 pcs") },
        { &ar, 2.125, false, 0, QString::fromUtf8("قطعة"),
            QString::fromUtf8("المتوفر: \u20662.125\u2069 قطعة") },
        { &ar, 1.5, true, 3, QString::fromUtf8("كغ"), QString::fromUtf8("المتوفر: \u20661.500\u2069 كغ") },
        { &en, 0.25, true, 0, "", QString::fromUtf8("In stock: \u20660.\u2069") },
        { nullptr, 7, false, 0, "", QString::fromUtf8("المتوفر: \u20667\u2069") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(stockText(c.l, c.quantity, c.weighed, c.decimals, c.unit), c.expected)
            << c.expected.toStdString();
}

TEST_F(StoreWidgetsTest, StoreNameIsTheArabicNameOrEmpty)
{
    EXPECT_EQ(storeName(stores, 4), QString::fromUtf8("الصالة"));
    EXPECT_EQ(storeName(stores, 9), QString::fromUtf8("المخزن\nالخلفي"));
    EXPECT_EQ(storeName(stores, 5), "");
    EXPECT_EQ(storeName({}, 1), "");
}

TEST_F(StoreWidgetsTest, StoreFieldShowsASubstituteWithoutReportingIt)
{
    struct Case {
        const char* name;
        std::vector<db::Store> list;
        std::optional<qint64> wid;
        std::optional<QString> none;
        std::optional<qint64> shown;
        int entries;
    };
    const std::optional<QString> none = QString::fromUtf8("مثل البيع");
    // Without a none entry, a wanted store that is not listed falls back to the first store, so 77
    // shows 1. With one, the fallback is the none entry, whose value is 0 and which raises the
    // count from 3 to 4.
    const Case cases[] = {
        { "listed store", stores, 4, std::nullopt, 4, 3 },
        { "missing store shows the first", stores, 77, std::nullopt, 1, 3 },
        { "no choice shows the first", stores, std::nullopt, std::nullopt, 1, 3 },
        { "missing store with a none entry", stores, 77, none, 0, 4 },
        { "zero with a none entry", stores, 0, none, 0, 4 },
        { "listed store with a none entry", stores, 9, none, 9, 4 },
        { "empty list", {}, 4, std::nullopt, std::nullopt, 0 },
        { "empty list with a none entry", {}, 4, none, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreField field(c.list, c.wid, "Sale store", record, true, c.none);
        EXPECT_EQ(field.shownValue(), c.shown);
        EXPECT_EQ(field.combo()->count(), c.entries);
    }
    EXPECT_TRUE(reported.empty());

    StoreField field(stores, std::nullopt, "Sale store", record, true, none);
    EXPECT_EQ(field.caption()->text(), "Sale store");
    EXPECT_EQ(entryTexts(field.combo()),
        QStringList({ *none, QString::fromUtf8("الرئيسي"), QString::fromUtf8("الصالة"),
            QString::fromUtf8("المخزن الخلفي") }));
}

TEST_F(StoreWidgetsTest, StoreFieldReportsThePickedEntryOnlyWhenEnabled)
{
    StoreField field(stores, 1, "Store", record, true, QString("none"));
    // The none entry at index 0 moves the stores down by one, so index 2 is store 4, and index 0
    // reports 0.
    pickEntry(field.combo(), 2);
    pickEntry(field.combo(), 0);
    EXPECT_EQ(reported, (std::vector<qint64> { 4, 0 }));

    StoreField locked(stores, 1, "Store", record, false);
    EXPECT_FALSE(locked.combo()->isEnabled());
}

TEST_F(StoreWidgetsTest, StoreFieldStartsAfreshOnlyWhenTheShownValueOrTheCountChanges)
{
    StoreField field(stores, 1, "Store", record);
    pickEntry(field.combo(), 1); // the owner ignores the report
    // The field compares what the new arguments would show with what the previous ones did, not
    // with the user's current selection.
    field.update(stores, 1);
    EXPECT_EQ(field.shownValue(), 4); // nothing changed: the user's selection stays

    std::vector<db::Store> renamed = stores;
    renamed[1].aNa = QString::fromUtf8("صالة العرض");
    field.update(renamed, 1);
    EXPECT_EQ(field.shownValue(), 4);
    EXPECT_EQ(field.combo()->itemText(1), QString::fromUtf8("صالة العرض"));

    std::vector<db::Store> fewer = { stores[0], stores[1] };
    field.update(fewer, 1);
    EXPECT_EQ(field.shownValue(), 1); // one store less: afresh
    EXPECT_EQ(field.combo()->count(), 2);

    pickEntry(field.combo(), 1);
    field.update(fewer, 9); // a missing choice still shows the first store, so nothing changed
    EXPECT_EQ(field.shownValue(), 4);
    // The wanted store now resolves to 4 where the previous update resolved to 1, so this counts
    // as a change though 4 was already selected. The next call, with 1, is therefore a change
    // again and moves the selection back.
    field.update(fewer, 4);
    EXPECT_EQ(field.shownValue(), 4);
    field.update(fewer, 1);
    EXPECT_EQ(field.shownValue(), 1);
}

TEST_F(StoreWidgetsTest, StoreFilterOffersAllStoresAsNone)
{
    std::vector<std::optional<qint64>> got;
    auto onChanged = [&got](std::optional<qint64> wid) { got.push_back(wid); };

    StoreFilter english(&en, stores, 77, onChanged); // a deleted store
    // All stores has the shown value -1, but picking it reports an empty optional, as the picks
    // further down check.
    EXPECT_EQ(english.shownValue(), -1);
    EXPECT_EQ(english.caption()->text(), "Store");
    EXPECT_EQ(entryTexts(english.combo()),
        QStringList({ "All stores", QString::fromUtf8("الرئيسي"), QString::fromUtf8("الصالة"),
            QString::fromUtf8("المخزن الخلفي") }));

    StoreFilter arabic(&ar, stores, 9, onChanged);
    EXPECT_EQ(arabic.shownValue(), 9);
    EXPECT_EQ(arabic.caption()->text(), QString::fromUtf8("المستودع"));
    EXPECT_EQ(arabic.combo()->itemText(0), QString::fromUtf8("كل المستودعات"));
    EXPECT_TRUE(got.empty());

    pickEntry(arabic.combo(), 2);
    pickEntry(arabic.combo(), 0);
    EXPECT_EQ(got, (std::vector<std::optional<qint64>> { 4, std::nullopt }));

    StoreFilter unset(&en, stores, std::nullopt, onChanged);
    EXPECT_EQ(unset.shownValue(), -1);
    // Store 4 is not in this one-store list, so all stores stays shown; once the full list
    // arrives, the same wanted number finds its store.
    unset.update({ stores[0] }, 4);
    EXPECT_EQ(unset.shownValue(), -1);
    EXPECT_EQ(unset.combo()->count(), 2);
    unset.update(stores, 4);
    EXPECT_EQ(unset.shownValue(), 4);
}

} // namespace
} // namespace tavlo::test
