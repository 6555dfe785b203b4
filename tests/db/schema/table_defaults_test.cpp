// A minimal insert into each table reads back with the defaults of the column tables.
#include "schema_test_db.h"

#include <gtest/gtest.h>

using namespace tavlo;
using namespace tavlo::db;

namespace {

// gtest builds a new fixture object for each test, so db and _before are made afresh per test.
// Rows below that expect a key of 1 rely on being the first in their table.
class TableDefaults : public ::testing::Test {
protected:
    // Inserts `row` and reads back the one row of its table.
    template <typename C> typename C::Row insertAndRead(const C& row)
    {
        // What comes back is the row as SQLite stored it, so cells the companion left unset show
        // what the insert filled in. Looking it up by rowid also works for rows that hold no
        // integer of their own, such as TavloMetaRow; a table made WITHOUT ROWID could not be read
        // this way.
        return db.run([row](DbContext& c) {
            const qint64 id = insertRow(c, row);
            const auto& t = C::Table::instance();
            const auto rows = selectRows<typename C::Table>(
                c, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(t.actualName()), { id });
            EXPECT_EQ(rows.size(), 1u);
            return rows.front();
        });
    }

    // The insert time of a row whose date-time defaults were left to the database.
    void expectInsertTime(const QDateTime& t)
    {
        // Both ends are whole seconds and inclusive. A fixture built at 100.7 s has _before 100,
        // and a row stamped at 100.9 s is stored as 100, which passes; a bound in milliseconds
        // would refuse it.
        EXPECT_GE(t.toSecsSinceEpoch(), _before);
        EXPECT_LE(t.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(t.time().msec(), 0);
    }

    tavlo::test::SchemaDb db;
    // Members are initialised in the order they are declared, so this is read once db is built,
    // and the window leaves out the time that took.
    qint64 _before = QDateTime::currentSecsSinceEpoch();
};

const QDateTime kDefaultsDay = QDateTime(QDate(2024, 7, 15), QTime(14, 5, 9));

} // namespace

TEST_F(TableDefaults, MasterData)
{
    const Currency cur = insertAndRead(CListCompanion { .guid = "c1", .aNa = "ليرة" });
    expectInsertTime(cur.createdAt);
    // The insert time can't be known beforehand, so it is taken from the row read. Using createdAt
    // for both date cells checks that the two defaults gave the same value; expectInsertTime
    // checks the value itself.
    EXPECT_EQ(cur, (Currency { cur.createdAt, cur.createdAt, 0, 1, "c1", "ليرة", "", "", 1.0, 0, 2 }));

    const Unit unit = insertAndRead(UnitsCompanion { .guid = "u1", .aNa = "قطعة" });
    expectInsertTime(unit.createdAt);
    EXPECT_EQ(unit, (Unit { unit.createdAt, unit.createdAt, 0, 1, "u1", "", "قطعة", "" }));

    const PayMethod pay = insertAndRead(EmpProfCompanion { .guid = "p1", .aNa = "الصندوق", .tp = 37 });
    expectInsertTime(pay.createdAt);
    EXPECT_EQ(pay, (PayMethod { pay.createdAt, pay.createdAt, 0, 1, "p1", "الصندوق", "", 37, 1 }));

    const Expense exp = insertAndRead(ExpensesCompanion { .guid = "e1", .aNa = "إيجار" });
    EXPECT_EQ(exp, (Expense { exp.createdAt, exp.createdAt, 0, 1, "e1", "إيجار", "" }));

    const XCenter attr = insertAndRead(XCentersCompanion { .guid = "x1", .aNa = "الحجم" });
    EXPECT_EQ(attr, (XCenter { attr.createdAt, attr.createdAt, 0, 1, "x1", 0, "الحجم", "", 1, 0, 1 }));

    // XId may name no attribute: nothing guards it.
    const XCenterChoice choice
        = insertAndRead(XCenterDetailsCompanion { .guid = "xc1", .xId = 99, .aNa = "كبير" });
    // 99 comes back as given although the test adds no XCenter with that id; an enforced foreign
    // key would make the insert fail.
    EXPECT_EQ(choice, (XCenterChoice { choice.createdAt, choice.createdAt, 0, 1, "xc1", 99, 0, "كبير", "" }));

    const ItemGroup group = insertAndRead(MatCategoriesCompanion { .guid = "g1", .aNa = "مشروبات" });
    EXPECT_EQ(
        group, (ItemGroup { group.createdAt, group.createdAt, 0, 1, "g1", "", "مشروبات", "", 0, 0, 1 }));

    const Party party = insertAndRead(CustSuppCompanion { .guid = "cs1", .mType = 1, .aNa = "زبون" });
    expectInsertTime(party.createdAt);
    EXPECT_EQ(party,
        (Party { party.createdAt, party.createdAt, 0, 1, "cs1", 1, "زبون", "", "", "", "", 0.0, 0.0, 0 }));

    const Store store = insertAndRead(StocksCompanion { .guid = "s1", .aNa = "مستودع" });
    expectInsertTime(store.createdAt);
    EXPECT_EQ(store, (Store { store.createdAt, store.createdAt, 0, 1, "s1", "", "مستودع", "", 0, 0, 0 }));
}

TEST_F(TableDefaults, ItemAndItsRows)
{
    const Mat item = insertAndRead(MatsCompanion { .guid = "m1", .aNa = "شاي" });
    expectInsertTime(item.createdAt);
    // An empty optional and 0.0 are different expectations: nullopt means the cell must read back
    // as none, so a default of zero in its place fails the comparison.
    EXPECT_EQ(item,
        (Mat { item.createdAt, item.createdAt, 0, 1, "m1", "", "شاي", "", "", std::nullopt, std::nullopt, 0.0,
            std::nullopt, 0.0, 1, 0.0, 0.0, 0.0, "[]", 0, 3, std::nullopt }));

    const MatPrice price = insertAndRead(MatPricesCompanion { .mid = item.mid });
    EXPECT_EQ(price, (MatPrice { item.mid, 0.0, 0.0, 0.0, 0.0, 0.0 }));

    const MatImage pic = insertAndRead(MatImagesCompanion { .mid = item.mid, .image = "aGk=" });
    // "Pic1" is filled in by the insert, while the image text must come back exactly as given.
    EXPECT_EQ(pic,
        (MatImage { 1, item.mid, "Pic1", "aGk=", std::nullopt, std::nullopt, std::nullopt, std::nullopt }));

    const MatBalance opening = insertAndRead(MatBalancesCompanion { .mid = item.mid, .wid = 2 });
    EXPECT_EQ(opening, (MatBalance { item.mid, 2, 0.0 }));

    const MatMove move = insertAndRead(MatMovesCompanion {
        .lnGuid = "l1", .guidMat = "d1", .iType = 22, .mid = item.mid, .quant = 2.0, .mode = -1 });
    // Quant 2.0 and Mode -1 come back as two cells: the direction stays in Mode and is not folded
    // into the sign of Quant.
    EXPECT_EQ(move,
        (MatMove { 1, "l1", "d1", 22, item.mid, 0, std::nullopt, 2.0, 0.0, 1, 1.0, std::nullopt, 0.0,
            std::nullopt, 0.0, 0.0, -1, 0.0, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt }));
}

TEST_F(TableDefaults, Documents)
{
    const SaleInvoice sale = insertAndRead(
        SaleInvoicesCompanion { .guid = "i1", .iType = 22, .iNum = 1, .iDate = kDefaultsDay });
    expectInsertTime(sale.createdAt);
    EXPECT_EQ(sale,
        (SaleInvoice { 1, "i1", 22, 1, kDefaultsDay, 1, std::nullopt, "", 0, 1.0, 0, 0.0, 0.0, std::nullopt,
            0.0, 0.0, 0.0, 0.0, 0, std::nullopt, 0, 0.0, 0, "", std::nullopt, sale.createdAt, sale.createdAt,
            0 }));

    const BayInvoice buy
        = insertAndRead(BayInvoicesCompanion { .guid = "i1", .iType = 20, .iNum = 1, .iDate = kDefaultsDay });
    // The guid, number and date of the sale above are accepted again because this is another
    // table. The expected row differs only in the type, 20 for 22, and in its own times, so the
    // two invoice tables must have matching defaults.
    EXPECT_EQ(buy,
        (BayInvoice { 1, "i1", 20, 1, kDefaultsDay, 1, std::nullopt, "", 0, 1.0, 0, 0.0, 0.0, std::nullopt,
            0.0, 0.0, 0.0, 0.0, 0, std::nullopt, 0, 0.0, 0, "", std::nullopt, buy.createdAt, buy.createdAt,
            0 }));

    const Voucher v = insertAndRead(
        TakePaymentsCompanion { .guid = "v1", .pType = 7, .pNum = 1, .pDate = kDefaultsDay, .total = 50.0 });
    expectInsertTime(v.createdAt);
    EXPECT_EQ(v,
        (Voucher { v.createdAt, v.createdAt, 0, 1, "v1", 7, 1, kDefaultsDay, std::nullopt, std::nullopt, 0,
            1.0, 0, 50.0, 0.0, "", std::nullopt, 0 }));

    const Settlement s
        = insertAndRead(SettlementsCompanion { .guid = "st1", .sNum = 1, .sDate = kDefaultsDay });
    EXPECT_EQ(
        s, (Settlement { s.createdAt, s.createdAt, 0, 1, "st1", 1, kDefaultsDay, "", 0, std::nullopt }));

    const Transfer t = insertAndRead(
        MatTransfersCompanion { .guid = "t1", .rNo = 1, .rDate = kDefaultsDay, .wid = 1, .wid2 = 2 });
    expectInsertTime(t.createdAt);
    EXPECT_EQ(t, (Transfer { t.createdAt, t.createdAt, 0, 1, "t1", 1, kDefaultsDay, "", 1, 2, 0, 0 }));
}

TEST_F(TableDefaults, WorkTables)
{
    const HeldInvoice held = insertAndRead(HeldInvoicesCompanion { .iType = 22, .json = "{}" });
    expectInsertTime(held.createdAt);
    EXPECT_EQ(held, (HeldInvoice { 1, 22, "", "{}", held.createdAt }));

    // These two rows carry no time and nothing beyond what was given, so no expected value has to
    // be taken from the row read.
    EXPECT_EQ(insertAndRead(TavloMetaCompanion { .mKey = "k", .mValue = "" }), (TavloMetaRow { "k", "" }));
    EXPECT_EQ(insertAndRead(TavloSamplesCompanion { .guid = "s" }), (TavloSample { "s" }));

    const CountDraft draft = insertAndRead(CountDraftsCompanion { .num = 1 });
    expectInsertTime(draft.createdAt);
    EXPECT_EQ(draft, (CountDraft { 1, 1, "", draft.createdAt, draft.createdAt, std::nullopt }));

    // The key comes from the draft read back above, which ties the line to a row that exists. The
    // two quantities are stored side by side; the row holds no difference between them.
    const CountDraftLine line = insertAndRead(
        CountDraftLinesCompanion { .cdid = draft.cdid, .mid = 4, .bookQty = 2.0, .countQty = 3.0 });
    expectInsertTime(line.countedAt);
    EXPECT_EQ(line, (CountDraftLine { 1, draft.cdid, 4, 2.0, 3.0, line.countedAt }));
}
