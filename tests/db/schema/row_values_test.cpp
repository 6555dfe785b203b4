/*
 * Checks how row structs and companions behave as values: equality and hash, text and JSON forms,
 * the map of columns to write, and copyWith. A row struct holds a complete stored row, while each
 * field of a companion may also be absent, and the expected texts keep absent, NULL and a value
 * apart. Only the first test uses a database; the others build their values in place.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tavlo;
using namespace tavlo::db;

TEST(RowValues, RowsReadFromOneStoredRowAreEqual)
{
    tavlo::test::SchemaDb db;
    const auto [a, b] = db.run([](DbContext& c) {
        insertRow(c, MatsCompanion { .guid = "m", .aNa = "صنف", .uid2 = 3, .cu2 = 12.0 });
        const auto sql = QStringLiteral("SELECT * FROM tblMats");
        return std::make_pair(selectRows<MatsTable>(c, sql).front(), selectRows<MatsTable>(c, sql).front());
    });
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    // Copies the stored row on each call, so every comparison below differs from it by one change
    // alone.
    const auto changed = [&](auto change) {
        Mat m = a;
        change(m);
        return m;
    };
    EXPECT_NE(a, changed([](Mat& m) { m.uid2 = std::nullopt; }));
    EXPECT_NE(a, changed([](Mat& m) { m.cu2 = 12.5; }));
    EXPECT_NE(a, changed([](Mat& m) { m.updatedAt = m.updatedAt.addSecs(1); }));
    EXPECT_NE(a, changed([](Mat& m) { m.aNa = "آخر"; }));
    // Unequal values may share a hash in general; this pair shows that the name takes part in it.
    EXPECT_NE(qHash(a), qHash(changed([](Mat& m) { m.aNa = "آخر"; })));
    // The same moment in another zone is the same value.
    EXPECT_EQ(a, changed([](Mat& m) { m.createdAt = m.createdAt.toUTC(); }));
    // Equal values need equal hashes, or a hash container would miss an entry that it holds, so
    // the zone must not enter the hash.
    EXPECT_EQ(qHash(a), qHash(changed([](Mat& m) { m.createdAt = m.createdAt.toUTC(); })));
}

TEST(RowValues, TextForms)
{
    EXPECT_EQ(
        (MatBalance { 5, 2, 7.5 }).toString(), QStringLiteral("MatBalance(mid: 5, wid: 2, fBalance: 7.5)"));
    // The prices are doubles, so a 0 given as an integer still prints as 0.0.
    EXPECT_EQ((MatPrice { 1, 2.0, 0, 0, 0, 0 }).toString(),
        QStringLiteral(
            "MatPrice(mid: 1, price1: 2.0, price3: 0.0, price4: 0.0, priceU1: 0.0, priceU2: 0.0)"));
    // The three states in one text: a value, an absent field, and a field given as NULL. The rowid
    // follows the table's own columns.
    EXPECT_EQ((MatBalancesCompanion { .mid = 5, .fBalance = nullptr }).toString(),
        QStringLiteral("MatBalancesCompanion(mid: Value(5), wid: Value.absent(), fBalance: Value(null), "
                       "rowid: Value.absent())"));
    const CountDraft d { 1, 2, "", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), std::nullopt };
    EXPECT_EQ(d.toString(),
        QStringLiteral("CountDraft(cdid: 1, num: 2, note: , createdAt: 2024-01-02 03:04:05, "
                       "updatedAt: 2024-01-02 03:04:05, wid: null)"));
}

TEST(RowValues, JsonFormKeysMembersAndGivesMilliseconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1700000000);
    const HeldInvoice h { 3, 22, "x", "{}", t };
    // The stored seconds are multiplied by 1000. The keys stand in member order, which a JSON
    // object that sorts its keys would not give.
    EXPECT_EQ(h.toJson().dump(), R"({"hid":3,"iType":22,"label":"x","json":"{}","createdAt":1700000000000})");
}

TEST(RowValues, ColumnMapHoldsThePresentMembersInColumnOrder)
{
    // Entries carry column names, so lnGuid becomes LnGuid. uid was given as NULL and gets an
    // entry with an empty SqlValue, while absent members such as guidMat get none.
    const ColumnMap map
        = MatMovesCompanion { .lnGuid = "l", .quant = 2.5, .uid = nullptr, .wid = 4 }.columnMap();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[0], (std::pair<QString, SqlValue> { "LnGuid", "l" }));
    EXPECT_EQ(map[1], (std::pair<QString, SqlValue> { "Quant", 2.5 }));
    EXPECT_EQ(map[2], (std::pair<QString, SqlValue> { "UID", SqlValue() }));
    EXPECT_EQ(map[3], (std::pair<QString, SqlValue> { "WID", 4 }));
}

TEST(RowValues, CopyWithReplacesOnlyTheGivenMembers)
{
    const CListCompanion cur { .cid = 4, .guid = "g", .aNa = "دولار", .price = 1.0 };
    EXPECT_EQ(cur.copyWith(), cur);
    CListCompanion expected = cur;
    expected.price = 1500.0;
    EXPECT_EQ(cur.copyWith({ .price = 1500.0 }), expected);

    const QDateTime now = QDateTime::currentDateTime();
    const TakePaymentsCompanion v { .guid = "v", .rate = 2.0, .total = 10.0 };
    TakePaymentsCompanion stamped = v;
    stamped.updatedAt = now;
    stamped.lTotal = 20.0;
    EXPECT_EQ(v.copyWith({ .updatedAt = now, .lTotal = 20.0 }), stamped);

    const StocksCompanion s { .aNa = "فرع" };
    const StocksCompanion inserted = s.copyWith({ .guid = "sg", .wNo = "2", .ord = 2 });
    EXPECT_EQ(inserted.guid, Field<QString>("sg"));
    EXPECT_EQ(inserted.wNo, Field<QString>("2"));
    EXPECT_EQ(inserted.aNa, s.aNa);
    // Copying does not fill in a default or the current time: a member absent on both sides stays
    // absent.
    EXPECT_TRUE(inserted.updatedAt.isAbsent());
}
