/*
 * Checks the ledger's sums and lists against small sets of parties, invoices and vouchers whose
 * totals can be added by hand. Tests write through the LedgerTest helpers and read back through
 * db().ledger(). Balances are signed: a credit sale raises the figure and a receipt lowers it, a
 * credit purchase lowers it and a payment raises it, and cash invoices leave it alone. Where an
 * answer is kept between reads, the test writes, settles, and then checks that the old answer is
 * gone.
 */
#include "ledger_fixture.h"
#include "tavlo/db/ledger/ledger_db.h"

namespace tavlo::db::test {
namespace {

using BalancesTest = LedgerTest;

// Both invoices come from identical calls. A sum that merged equal rows, as a SQL UNION does,
// would give 100 instead of 200.
TEST_F(BalancesTest, TwoIdenticalCreditSalesInTheSameSecondBothCount)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون");
    addInvoice(Doc().party(mid).lTotal(100));
    addInvoice(Doc().party(mid).lTotal(100));
    EXPECT_DOUBLE_EQ(await(db().ledger().partyBalance(mid)), 200);
}

TEST_F(BalancesTest, EachDocumentKindMovesTheBalanceByItsSide)
{
    // opening is the figure stored with the party and balance the signed result. They differ in
    // sign for a supplier (mType 2): an opening of 100 gives -100, and -40 gives 40.
    struct Case {
        const char* what;
        int mType;
        double opening;
        std::function<void(LedgerTest&, qint64)> write;
        double balance;
    };
    const Case cases[] = {
        { "customer opening", 1, 100, [](LedgerTest&, qint64) {}, 100 },
        { "supplier opening", 2, 100, [](LedgerTest&, qint64) {}, -100 },
        { "negative supplier opening", 2, -40, [](LedgerTest&, qint64) {}, 40 },
        { "receipt against a credit sale", 1, 0,
            [](LedgerTest& t, qint64 p) {
                t.addInvoice(Doc().party(p).lTotal(100));
                t.addVoucher(DocCode::ReceiptVoucher, p, 30, at(2024, 5, 2));
            },
            70 },
        { "payment against a credit purchase", 2, 0,
            [](LedgerTest& t, qint64 p) {
                t.addInvoice(Doc().type(DocCode::Purchase).party(p).lTotal(100));
                t.addVoucher(DocCode::PaymentVoucher, p, 40, at(2024, 5, 2));
            },
            -60 },
        { "returns on account", 1, 0,
            [](LedgerTest& t, qint64 p) {
                // A sale return takes 15 off and a purchase return puts 4 back: -15 + 4 = -11.
                t.addInvoice(Doc().type(DocCode::SaleReturn).party(p).lTotal(15));
                t.addInvoice(Doc().type(DocCode::PurchaseReturn).party(p).lTotal(4));
            },
            -11 },
        { "cash and deleted invoices", 1, 0,
            [](LedgerTest& t, qint64 p) {
                t.addInvoice(Doc().party(p).lTotal(100).howBill(1));
                t.addInvoice(Doc().party(p).lTotal(100).isDelete(1));
                t.addVoucher(DocCode::ReceiptVoucher, p, 9, at(2024, 5, 2), std::nullopt, 1, 1);
            },
            0 },
    };
    // The cases share one database, so the parties of earlier cases are still there and each
    // figure has to be looked up by its own id. The fallback -999 is no expected balance, so a
    // party absent from the map fails instead of passing as 0.
    for (const Case& c : cases) {
        const qint64 mid = addParty(c.mType, QString::fromUtf8(c.what), c.opening);
        c.write(*this, mid);
        EXPECT_DOUBLE_EQ(await(db().ledger().partyBalance(mid)), c.balance) << c.what;
        EXPECT_DOUBLE_EQ(await(db().ledger().partyBalances()).value(mid, -999), c.balance) << c.what;
    }
}

TEST_F(BalancesTest, VouchersWithoutAPartyCountForNobody)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون");
    addVoucher(DocCode::ReceiptVoucher, std::nullopt, 30, at(2024, 5, 2));
    await(db().run([](DbContext& c) {
        c.executeScript("PRAGMA foreign_keys = OFF; "
                        "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, Total, LTotal) "
                        "VALUES ('zero', 8, 2, 0, 0, 5, 5); PRAGMA foreign_keys = ON;");
    }));
    const PartyBalanceMap all = await(db().ledger().partyBalances());
    // One entry means that neither the voucher without a party nor the one with party 0 made an
    // entry of its own. The fallback -1 shows that the customer is present with a balance of 0,
    // not absent.
    EXPECT_EQ(all.size(), 1);
    EXPECT_DOUBLE_EQ(all.value(mid, -1), 0);
}

// Of the customers, 500, 20 and -0.005 stay; 0.004 and 0 are too small, and the deleted party is
// left out although its figures are the largest.
TEST_F(BalancesTest, DebtsKeepAmountsFromHalfACentEitherWayLargestFirst)
{
    const qint64 big = addParty(PartyKind::Customer, "أ", 500);
    addParty(PartyKind::Customer, "ب", 0.004);
    const qint64 owed = addParty(PartyKind::Customer, "ت", -0.005);
    const qint64 small = addParty(PartyKind::Customer, "ث", 20);
    addParty(PartyKind::Customer, "ج");
    const qint64 gone = addParty(PartyKind::Customer, "ح", 1000);
    addInvoice(Doc().party(gone).lTotal(50));
    exec("UPDATE tblCustSupp SET IsDelete = 1 WHERE MID = ?", { gone });
    const qint64 supplier = addParty(PartyKind::Supplier, "مورد", 100);

    const std::vector<PartyDebt> customers = await(db().ledger().debts(PartyKind::Customer));
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0].first.mid, big);
    EXPECT_EQ(customers[1].first.mid, small);
    EXPECT_EQ(customers[2].first.mid, owed);
    EXPECT_DOUBLE_EQ(customers[2].second, -0.005);

    const std::vector<PartyDebt> suppliers = await(db().ledger().debts(PartyKind::Supplier));
    ASSERT_EQ(suppliers.size(), 1u);
    EXPECT_EQ(suppliers[0].first.mid, supplier);
    // Debts are signed from the side of the kind asked for: this opening of 100 is listed as 100,
    // while partyBalance would give -100 for it.
    EXPECT_DOUBLE_EQ(suppliers[0].second, 100);

    // A deleted party's documents still count under its id, without its opening.
    EXPECT_DOUBLE_EQ(await(db().ledger().partyBalances()).value(gone, 0), 50);
}

// The bound itself is excluded: 5 + 10 - 3 = 12 leaves out the 1000 dated exactly midnight. Before
// April there is only the opening, 5, and an id with no party gives 0 rather than an error.
TEST_F(BalancesTest, BalanceBeforeMidnightCountsTheLastSecondOfTheDayBefore)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون", 5);
    addInvoice(Doc().party(mid).lTotal(10).date(at(2024, 4, 30, 23, 59, 59)));
    addInvoice(Doc().party(mid).lTotal(1000).date(at(2024, 5, 1, 0, 0, 0)));
    addVoucher(DocCode::ReceiptVoucher, mid, 3, at(2024, 4, 2));
    EXPECT_DOUBLE_EQ(await(db().ledger().balanceBefore(mid, at(2024, 5, 1, 0, 0, 0))), 12);
    EXPECT_DOUBLE_EQ(await(db().ledger().balanceBefore(mid, at(2024, 4, 1, 0, 0, 0))), 5);
    EXPECT_DOUBLE_EQ(await(db().ledger().balanceBefore(4242, at(2024, 5, 1))), 0);
}

TEST_F(BalancesTest, StatementRowsRunFromTheOpeningToTheBalance)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون", 50);
    addInvoice(Doc().party(mid).lTotal(100).date(at(2024, 5, 3)).number(7).note("آجل"));
    addInvoice(Doc().type(DocCode::SaleReturn).party(mid).lTotal(20).date(at(2024, 5, 4)));
    addInvoice(Doc().party(mid).lTotal(60).howBill(1).date(at(2024, 5, 2)));
    addInvoice(Doc().type(DocCode::SaleReturn).party(mid).lTotal(8).howBill(1).date(at(2024, 5, 5)));
    addVoucher(DocCode::ReceiptVoucher, mid, 30, at(2024, 5, 6), std::nullopt, 3);
    addInvoice(Doc().party(mid).lTotal(999).date(at(2024, 6, 1)));

    // Without the last argument the two cash documents are left out, and the June invoice lies
    // past the end, so three of the six documents remain.
    const std::vector<LedgerRow> plain = await(db().ledger().statement(mid, at(2024, 5, 31, 23, 59, 59)));
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].number, 7);
    EXPECT_EQ(plain[0].note, "آجل");
    EXPECT_DOUBLE_EQ(plain[0].debit, 100);
    EXPECT_DOUBLE_EQ(plain[1].credit, 20);
    EXPECT_EQ(plain[2].type, DocCode::ReceiptVoucher);
    EXPECT_DOUBLE_EQ(plain[2].credit, 30);
    EXPECT_EQ(plain[2].note, "note");
    EXPECT_TRUE(plain[2].paidJson.isEmpty());

    // The last argument adds the cash documents in their place by date: cash sale, sale, return,
    // cash return, voucher.
    const std::vector<LedgerRow> rows
        = await(db().ledger().statement(mid, at(2024, 5, 31, 23, 59, 59), at(2024, 5, 2, 0, 0, 0), true));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].isCash);
    EXPECT_DOUBLE_EQ(rows[0].cash, 60);
    // A cash row shows its amount in cash and leaves debit and credit at 0, so a running balance
    // can add up the rows without skipping it.
    EXPECT_DOUBLE_EQ(rows[0].debit + rows[0].credit, 0);
    EXPECT_TRUE(rows[3].isCash);
    EXPECT_DOUBLE_EQ(rows[3].cash, -8);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].date, rows[i].date);

    // The page's running balance: the balance before the first day, then row by row.
    double running = await(db().ledger().balanceBefore(mid, at(2024, 5, 2, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(running, 50) << "the opening is no row but starts the balance";
    for (const LedgerRow& r : rows)
        running += r.debit - r.credit;
    // 50 + 100 - 20 - 30 = 100; the cash rows of 60 and -8 add nothing.
    EXPECT_DOUBLE_EQ(running, 100);

    // The return of 4 May lies before this start and drops out. Widened to the whole day, the
    // range would take it in and give two rows.
    const std::vector<LedgerRow> later
        = await(db().ledger().statement(mid, at(2024, 5, 31), at(2024, 5, 4, 12, 0, 1)));
    EXPECT_EQ(later.size(), 1u) << "from is taken as given, not as its whole day";
}

TEST_F(BalancesTest, KeptStatementGoesStaleWithTheNextDocument)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون");
    addInvoice(Doc().party(mid).lTotal(10));
    // This read leaves an answer to be kept. If it outlived the voucher, the second read would
    // still give one row.
    EXPECT_EQ(await(db().ledger().statement(mid, at(2024, 5, 31))).size(), 1u);
    addVoucher(DocCode::ReceiptVoucher, mid, 4, at(2024, 5, 2));
    settle();
    EXPECT_EQ(await(db().ledger().statement(mid, at(2024, 5, 31))).size(), 2u);
}

// The range runs from 1 to 3 May whatever the hours passed. For customer c, before is 10 + 40 =
// 50, debit is 25, and credit is 5 from a voucher in the last second of 3 May; the invoice at
// midnight of 4 May is out.
TEST_F(BalancesTest, PartyPeriodsSplitBeforeAndInsideTheWholeDays)
{
    const qint64 s = addParty(PartyKind::Supplier, "أ مورد", 100);
    const qint64 c = addParty(PartyKind::Customer, "ب زبون", 10);
    const qint64 idle = addParty(PartyKind::Customer, "ت ساكن", 7);
    addInvoice(Doc().party(c).lTotal(40).date(at(2024, 4, 30, 23, 59, 59)));
    addInvoice(Doc().party(c).lTotal(25).date(at(2024, 5, 1, 0, 0, 0)));
    addInvoice(Doc().party(c).lTotal(500).howBill(1).date(at(2024, 5, 20)));
    addVoucher(DocCode::ReceiptVoucher, c, 5, at(2024, 5, 3, 23, 59, 59));
    addInvoice(Doc().party(c).lTotal(1).date(at(2024, 5, 4, 0, 0, 0)));
    addInvoice(Doc().type(DocCode::Purchase).party(s).lTotal(60).date(at(2024, 5, 2)));

    EXPECT_FALSE(db().ledger().partyPeriodsKept(at(2024, 5, 1, 9), at(2024, 5, 3, 9)).has_value());
    const PartyPeriods periods = await(db().ledger().partyPeriods(at(2024, 5, 1, 9), at(2024, 5, 3, 9)));
    ASSERT_EQ(periods.kinds.size(), 2u);
    EXPECT_EQ(periods.kinds[0].first, PartyKind::Supplier) << "kinds follow the first party by name";

    const PartyPeriodRow& supplier = periods.of(PartyKind::Supplier)->front();
    EXPECT_EQ(supplier.party.mid, s);
    EXPECT_DOUBLE_EQ(supplier.before, -100);
    EXPECT_DOUBLE_EQ(supplier.credit, 60);

    const std::vector<PartyPeriodRow>& customers = *periods.of(PartyKind::Customer);
    ASSERT_EQ(customers.size(), 2u);
    EXPECT_EQ(customers[0].party.mid, c);
    EXPECT_DOUBLE_EQ(customers[0].before, 50);
    EXPECT_DOUBLE_EQ(customers[0].debit, 25);
    EXPECT_DOUBLE_EQ(customers[0].credit, 5);
    // The last dates are not limited to the period: 20 May lies well after its end.
    EXPECT_EQ(customers[0].lastInvoice, at(2024, 5, 20)) << "a cash invoice moves no figure but is activity";
    EXPECT_EQ(customers[0].lastVoucher, at(2024, 5, 3, 23, 59, 59));
    EXPECT_EQ(customers[0].lastActivity(), at(2024, 5, 20));
    EXPECT_EQ(customers[1].party.mid, idle);
    EXPECT_DOUBLE_EQ(customers[1].before, 7);
    // A party without documents still gets a row, with its opening in before.
    EXPECT_DOUBLE_EQ(customers[1].debit + customers[1].credit, 0);
    EXPECT_FALSE(customers[1].lastActivity().has_value());

    // Kept for the same whole days, whatever the hours given.
    const auto kept = db().ledger().partyPeriodsKept(at(2024, 5, 1, 1), at(2024, 5, 3, 22));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, periods);
    // Each round fills the kept answer again, because the round before dropped it. SELECT 1
    // changes no data, so naming the table as written is by itself enough to drop the answer.
    for (const char* table : { "tblCustSupp", "tblSaleInvoice", "tblBayInvoice", "tblTakePayment" }) {
        await(db().ledger().partyPeriods(at(2024, 5, 1), at(2024, 5, 3)));
        ASSERT_TRUE(db().ledger().partyPeriodsKept(at(2024, 5, 1), at(2024, 5, 3)).has_value());
        exec("SELECT 1", {}, { QString::fromLatin1(table) });
        settle();
        EXPECT_FALSE(db().ledger().partyPeriodsKept(at(2024, 5, 1), at(2024, 5, 3)).has_value()) << table;
    }
}

TEST_F(BalancesTest, DayBoundsFollowTheCalendar)
{
    // In a zone that changes its clock on 10 March, noon minus twelve hours is 23:00 of the day
    // before, so the bounds have to be built from the date, not by counting seconds.
    for (const QDate day : { QDate(2024, 3, 10), QDate(2024, 11, 3), QDate(2024, 5, 1) }) {
        const QDateTime noon(day, QTime(12, 0));
        EXPECT_EQ(ledger::dayStart(noon), QDateTime(day, QTime(0, 0)));
        EXPECT_EQ(ledger::dayEnd(noon), QDateTime(day, QTime(23, 59, 59, 999)));
    }
}

} // namespace
} // namespace tavlo::db::test
