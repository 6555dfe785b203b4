/*
 * Tests the documents posting keeps besides invoices: vouchers, and invoices put on hold. The
 * voucher tests save through saveVoucher and read back by GUID, covering the local total,
 * re-saving, numbering per type, deletion and rejected input. The held tests follow a ticket
 * through its life, watch two live lists that order the same rows differently, and check which
 * item ids are taken from a ticket's JSON. Several tests change rows with raw SQL between posting
 * calls, to set times or remove rows that the calls would not.
 */
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/posting/posting_db.h"

namespace tavlo::db::test {
namespace {

using Vouchers = PostingTest;

TakePaymentsCompanion voucher(int type, qint64 number, std::optional<double> rate, double total)
{
    TakePaymentsCompanion v;
    v.guid = newGuid();
    v.pType = qint64(type);
    v.pNum = number;
    v.pDate = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    // With no rate given the field stays unset, which is a different input from a stored 0.
    if (rate)
        v.rate = *rate;
    v.total = total;
    return v;
}

TEST_F(Vouchers, LocalTotalByRate)
{
    struct Case {
        std::optional<double> rate;
        double total;
        double lTotal;
    };
    // The local total is total times rate when the rate is positive: 10 at 2.5 gives 25. A rate
    // that is zero, negative or not given counts as 1, so 4 at -3 stays 4. The vouchers share the
    // number 1 but have their own GUIDs, and the check finds them by GUID.
    for (const Case& c :
        { Case { 0.0, 10, 10 }, Case { std::nullopt, 10, 10 }, Case { 2.5, 10, 25 }, Case { -3.0, 4, 4 } }) {
        const TakePaymentsCompanion v = voucher(DocCode::ReceiptVoucher, 1, c.rate, c.total);
        await(db().posting().saveVoucher(v));
        const auto stored = await(db().posting().voucherByGuid(v.guid.value()));
        ASSERT_TRUE(stored);
        EXPECT_DOUBLE_EQ(stored->lTotal, c.lTotal);
    }
}

TEST_F(Vouchers, ResaveKeepsCreatedAtAndReplacesGivenColumns)
{
    TakePaymentsCompanion v = voucher(DocCode::PaymentVoucher, 1, 1.0, 10);
    v.pDoc = QStringLiteral("أول");
    const qint64 pid = await(db().posting().saveVoucher(v));
    // Moves both times far into the past and marks the row as posted. Without this, a re-save
    // within the same second could not be told from one that left UpdatedAt alone.
    exec("UPDATE tblTakePayment SET CreatedAt = 1000, UpdatedAt = 1000, IsPost = 1");

    TakePaymentsCompanion again = voucher(DocCode::PaymentVoucher, 1, 2.0, 30);
    again.pid = pid;
    again.guid = v.guid;
    // A creation time given on a re-save must be ignored: the row keeps 1000, not 5.
    again.createdAt = QDateTime::fromSecsSinceEpoch(5);
    await(db().posting().saveVoucher(again));
    const auto stored = await(db().posting().voucherByGuid(v.guid.value()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pid, pid);
    EXPECT_EQ(stored->createdAt.toSecsSinceEpoch(), 1000);
    EXPECT_GT(stored->updatedAt.toSecsSinceEpoch(), 1000);
    EXPECT_EQ(stored->isPost, 1);
    // Worked out again from the new values, 30 at rate 2. The text below was not given the second
    // time, so the first one remains.
    EXPECT_DOUBLE_EQ(stored->lTotal, 60);
    EXPECT_EQ(stored->pDoc, QStringLiteral("أول"));
    EXPECT_EQ(count("tblTakePayment"), 1);
}

// The next number is one above the highest stored for the type, and rows marked as deleted still
// count. Receipts 1 and 2 are saved, 1 is marked deleted and the row of 2 is removed, so the next
// is 2; skipping the deleted row would give 1 and use that number twice.
TEST_F(Vouchers, NumberingPerTypeCountsDeleted)
{
    const TakePaymentsCompanion r1
        = voucher(DocCode::ReceiptVoucher, await(db().posting().nextVoucherNumber(7)), 1.0, 1);
    await(db().posting().saveVoucher(r1));
    await(db().posting().saveVoucher(
        voucher(DocCode::ReceiptVoucher, await(db().posting().nextVoucherNumber(7)), 1.0, 1)));
    await(db().posting().deleteVoucher(r1.guid.value()));
    exec("DELETE FROM tblTakePayment WHERE Pnum = 2");
    EXPECT_EQ(await(db().posting().nextVoucherNumber(7)), 2);
    EXPECT_EQ(await(db().posting().nextVoucherNumber(8)), 1);
    EXPECT_EQ(await(db().posting().voucherByGuid(r1.guid.value()))->isDelete, 1);
    EXPECT_FALSE(await(db().posting().voucherByGuid(newGuid())));
    // Deleting a GUID that no voucher has must pass without an error.
    await(db().posting().deleteVoucher(newGuid()));
}

TEST_F(Vouchers, VouchersNumberedBeforeEitherIsSavedGetDifferentNumbers)
{
    const TakePaymentsCompanion first
        = voucher(DocCode::ReceiptVoucher, await(db().posting().nextVoucherNumber(7)), 1.0, 1);
    const TakePaymentsCompanion second
        = voucher(DocCode::ReceiptVoucher, await(db().posting().nextVoucherNumber(7)), 1.0, 2);
    // Asking for a number reserves nothing, so both vouchers hold 1 here. The save settles the
    // clash: the first keeps 1 and the second is moved to 2.
    ASSERT_EQ(first.pNum.value(), second.pNum.value());
    const qint64 pid = await(db().posting().saveVoucher(first));
    await(db().posting().saveVoucher(second));
    EXPECT_EQ(await(db().posting().voucherByGuid(first.guid.value()))->pNum, 1);
    EXPECT_EQ(await(db().posting().voucherByGuid(second.guid.value()))->pNum, 2);

    // A re-save keeps the number; a payment voucher numbers apart from receipts.
    TakePaymentsCompanion again = first;
    // The pid marks this as a re-save of the first row; its own number must not be taken for a
    // clash.
    again.pid = pid;
    again.total = 9.0;
    await(db().posting().saveVoucher(again));
    EXPECT_EQ(await(db().posting().voucherByGuid(first.guid.value()))->pNum, 1);
    const TakePaymentsCompanion payment = voucher(DocCode::PaymentVoucher, 1, 1.0, 3);
    await(db().posting().saveVoucher(payment));
    EXPECT_EQ(await(db().posting().voucherByGuid(payment.guid.value()))->pNum, 1);
    EXPECT_EQ(count("tblTakePayment"), 3);
}

TEST_F(Vouchers, DeletedVoucherIsNotSavedAgain)
{
    TakePaymentsCompanion v = voucher(DocCode::ReceiptVoucher, 1, 1.0, 10);
    v.pid = await(db().posting().saveVoucher(v));
    await(db().posting().deleteVoucher(v.guid.value()));
    v.total = 99.0;
    EXPECT_THROW(await(db().posting().saveVoucher(v)), DeletedDocumentError);
    // Clearing the pid makes the voucher look new, yet the GUID still leads to the deleted row, so
    // this path must refuse too.
    v.pid = Field<qint64>();
    EXPECT_THROW(await(db().posting().saveVoucher(v)), DeletedDocumentError);
    EXPECT_DOUBLE_EQ(scalar("SELECT Total FROM tblTakePayment").toReal(), 10);
}

TEST_F(Vouchers, BadVoucherFails)
{
    TakePaymentsCompanion noGuid = voucher(DocCode::ReceiptVoucher, 1, 1.0, 10);
    noGuid.guid = Field<QString>();
    EXPECT_ANY_THROW(await(db().posting().saveVoucher(noGuid)));
    TakePaymentsCompanion noParty = voucher(DocCode::ReceiptVoucher, 1, 1.0, 10);
    // No party has this id, so the save must fail. The final count shows that neither bad voucher
    // left a row behind.
    noParty.csId = qint64(4242);
    EXPECT_ANY_THROW(await(db().posting().saveVoucher(noParty)));
    EXPECT_EQ(count("tblTakePayment"), 0);
}

using HeldTickets = PostingTest;

TEST_F(HeldTickets, HoldUpdateLoadDelete)
{
    const qint64 hid
        = await(db().posting().holdInvoice(DocCode::Sale, QStringLiteral("طاولة ١"), QStringLiteral("{}")));
    // A null label, like the label left out further down, means keep the old one; a given text
    // such as B replaces it.
    await(db().posting().updateHeld(hid, QStringLiteral("{\"lines\":[]}"), QString()));
    auto row = await(db().posting().heldById(hid));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, QStringLiteral("طاولة ١"));
    EXPECT_EQ(row->json, QStringLiteral("{\"lines\":[]}"));
    await(db().posting().updateHeld(hid, QStringLiteral("{}")));
    EXPECT_EQ(await(db().posting().heldById(hid))->label, QStringLiteral("طاولة ١"));
    await(db().posting().updateHeld(hid, QStringLiteral("{}"), QStringLiteral("B")));
    EXPECT_EQ(await(db().posting().heldById(hid))->label, QStringLiteral("B"));

    await(db().posting().deleteHeld(hid));
    EXPECT_FALSE(await(db().posting().heldById(hid)));
    // Deleting or updating a ticket that is gone is no error, and the update must not bring it
    // back, as the count of 0 shows.
    await(db().posting().deleteHeld(hid));
    await(db().posting().updateHeld(hid, QStringLiteral("{}")));
    EXPECT_EQ(count("tblTavloHeld"), 0);
}

TEST_F(HeldTickets, StreamsOfATypeInTheirOrder)
{
    const qint64 older = await(db().posting().holdInvoice(DocCode::Sale, "a", "{}"));
    const qint64 newer = await(db().posting().holdInvoice(DocCode::Sale, "b", "{}"));
    await(db().posting().holdInvoice(DocCode::Purchase, "c", "{}"));
    // Gives the ticket held first the later time, so that sorting by time and sorting by the order
    // of holding ask for different things of the two lists.
    exec("UPDATE tblTavloHeld SET CreatedAt = 2000 WHERE HID = ?", { older });
    exec("UPDATE tblTavloHeld SET CreatedAt = 1000 WHERE HID = ?", { newer });

    QObject receiver;
    // Declared before the streams and therefore destroyed after them, as the callbacks write into
    // these vectors.
    std::vector<qint64> held, tickets;
    auto ids = [](const std::vector<HeldInvoice>& rows) {
        std::vector<qint64> out;
        for (const auto& r : rows)
            out.push_back(r.hid);
        return out;
    };
    auto s1 = db().posting().watchHeld(DocCode::Sale, &receiver, [&](const auto& rows) { held = ids(rows); });
    auto s2 = db().posting().watchTickets(
        DocCode::Sale, &receiver, [&](const auto& rows) { tickets = ids(rows); });
    // Rows arrive through the callbacks some time after the call, so the test waits for both
    // lists. The purchase ticket must not appear in either.
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return held.size() == 2 && tickets.size() == 2; }));
    EXPECT_EQ(held, (std::vector<qint64> { older, newer }));
    EXPECT_EQ(tickets, (std::vector<qint64> { older, newer }));

    const qint64 third = await(db().posting().holdInvoice(DocCode::Sale, "d", "{}"));
    exec("UPDATE tblTavloHeld SET CreatedAt = 3000 WHERE HID = ?", { third }, { "tblTavloHeld" });
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return held.size() == 3 && held.front() == third; }));
    // The held list runs from the latest CreatedAt down: 3000, 2000, 1000. The ticket list below
    // keeps the order of holding and puts the new one last.
    EXPECT_EQ(held, (std::vector<qint64> { third, older, newer }));
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return tickets.size() == 3; }));
    EXPECT_EQ(tickets, (std::vector<qint64> { older, newer, third }));
    // Let the re-runs still queued finish before the streams go.
    tavlo::test::spinFor(20);
    await(db().run([](DbContext&) {}));
    tavlo::test::spinFor(20);
}

TEST(HeldItemIds, ReadsOnlyIntegerMids)
{
    struct Case {
        const char* json;
        std::vector<qint64> ids;
    };
    // An id counts when it is a whole number directly inside an object of the top-level "lines"
    // array. The text "4", the bare 5, 5.0, null, a nested array and a "mid" outside the lines are
    // passed over, while -2 is accepted. Text that is not JSON, or has another shape, gives an
    // empty list and no error.
    const Case cases[] = {
        { R"({"lines":[{"mid":3},{"mid":"4"},5,{"mid":7}]})", { 3, 7 } },
        { R"({"lines":[{"mid":5.0},{"mid":-2},{"qty":1},{"mid":null},[{"mid":1}]],"mid":9})", { -2 } },
        { "not json", {} },
        { R"([{"mid":1}])", {} },
        { R"({"lines":{"mid":1}})", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostingDb::heldItemIds(QString::fromUtf8(c.json)), c.ids) << c.json;
}

} // namespace
} // namespace tavlo::db::test
