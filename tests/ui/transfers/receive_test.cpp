/*
 * Checks how goods sent from one store to another are received, first on plain values and then
 * through a real page, dialog and database. The first test covers the two conversions around the
 * dialog: open lines become offered texts, and typed texts become quantities per line. The others
 * send a transfer, open its page, answer the dialog and compare the stored lines, the stock and
 * the page's own buttons and texts. A transfer has to be saved before its page is opened, since
 * the page loads it by guid.
 */
#include "ui/transfers/transfer_fixture.h"

#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/transfers/receive_dialog.h"
#include "tavlo/ui/transfers/transfer_status.h"

#include <QLineEdit>

namespace tavlo::test {

namespace {

db::TransferLineState lineState(
    qint64 ord, double sent, double received, double returned, double factor = 1.0)
{
    // The three quantities are in the base unit, while `factor` says how many base units the shown
    // unit holds: 24 sent with factor 12 is offered as 2.
    db::TransferLineState s;
    s.ord = ord;
    s.item.aNa = QStringLiteral("مادة");
    s.sent = sent;
    s.received = received;
    s.returned = returned;
    s.factor = factor;
    return s;
}

TEST(ReceiveEntries, OfferTheOpenRestInTheSavedUnitAndReadTheTextsBack)
{
    const std::vector<ReceiveEntry> entries = receiveEntries({
        lineState(0, 10, 4, 0),
        lineState(1, 5, 5, 0),
        lineState(2, 24, 0, 0, 12),
        lineState(3, 3, 1, 2),
        lineState(4, 6, 0, 0, 0),
        lineState(5, 1.23454, 0, 0),
        lineState(6, 1, 1 - 5e-10, 0),
    });
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].ord, 0);
    EXPECT_EQ(entries[0].text, QStringLiteral("6"));
    EXPECT_EQ(entries[1].ord, 2);
    EXPECT_EQ(entries[1].text, QStringLiteral("2"));
    EXPECT_EQ(entries[1].factor, 12.0);
    EXPECT_EQ(entries[2].ord, 4);
    EXPECT_EQ(entries[2].factor, 1.0) << "a factor not above 0 counts as 1";
    EXPECT_EQ(entries[3].text, QStringLiteral("1.2345"));

    // Texts are matched to entries by position, but the result is keyed by ord. The 9 typed
    // against an offer of 6 stays 9, so the limit to the rest is not applied at this step; "1"
    // becomes 1 × 12, and "x" reads as 0.
    const std::map<qint64, double> got = receivedQuantities(
        entries, { QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("1.2345") });
    EXPECT_EQ(got.at(0), 9.0);
    EXPECT_EQ(got.at(2), 12.0);
    EXPECT_EQ(got.at(4), 0.0);
    EXPECT_EQ(got.at(5), 1.23454) << "a text left as offered gives the exact rest";
    EXPECT_EQ(
        receivedQuantities(entries, { QString(), QString(), QString(), QStringLiteral("1.2346") }).at(5),
        1.2346);
}

class ReceiveTest : public TransferTest {
protected:
    // Runs the receive dialog of `page`, types `texts` (none: leaves the offer) and presses `ok`.
    void receive(TransferPage* page, const QStringList& texts, bool ok = true, QStringList* offered = nullptr)
    {
        // Counted before the page acts, so that the wait below picks up the new dialog and not an
        // earlier one.
        const qsizetype shown = host.dialogs.size();
        QFuture<void> done = page->_receive();
        auto* dialog = qobject_cast<ReceiveDialog*>(dialogAfter(shown));
        ASSERT_NE(dialog, nullptr);
        // Read before anything is typed, otherwise the caller would get its own texts back instead
        // of the offer.
        if (offered)
            *offered = dialog->texts();
        for (qsizetype i = 0; i < texts.size(); ++i)
            dialog->field(int(i))->input()->setText(texts[i]);
        answer(dialog, ok);
        // The callers check the database right afterwards, so the page's work must have finished
        // by then.
        await(done);
    }
};

TEST_F(ReceiveTest, MoreThanIsOnTheWayReceivesOnlyTheRestAndEndsThePending)
{
    const QString guid = send({ { .mid = a, .qty = 10.0 } }, true, main, branch);
    // The pair is the line's ord and the quantity. This receipt bypasses the page, so it has to
    // come before `open` for the page to load with 6 left on the way.
    await(database->stock().receiveTransfer(guid, { { 0, 4.0 } }, QDateTime::currentDateTime()));
    TransferPage* page = open(guid);
    ASSERT_NE(page->receiveButton(), nullptr);
    ASSERT_NE(page->returnButton(), nullptr);
    EXPECT_EQ(page->lineTexts(),
        QStringList { QStringLiteral("Sent: \u206610\u2069  ·  Received: \u20664\u2069  ·  "
                                     "On the way: \u20666\u2069") });
    QStringList offered;
    receive(page, { QStringLiteral("9") }, true, &offered);
    EXPECT_EQ(offered, QStringList { QStringLiteral("6") });
    EXPECT_EQ(snack(), QStringLiteral("Saved"));
    // 4 were in already and 9 were typed, yet the total stops at the 10 sent instead of reaching
    // 13.
    EXPECT_EQ(lines(guid)[0].received, 10.0);
    EXPECT_EQ(head(guid).isPending, 0);
    EXPECT_EQ(stock(a, branch), 10.0);
    // The page re-read the transfer: no buttons, the status is "Received".
    EXPECT_EQ(page->_saved->isPending, 0);
    EXPECT_EQ(page->receiveButton(), nullptr);
    EXPECT_EQ(page->returnButton(), nullptr);
    EXPECT_EQ(transferStatus(scope->l(), *page->_saved), QStringLiteral("Received"));
}

TEST_F(ReceiveTest, APartReceiptLeavesTheRestOnTheWayAndLocksTheDocument)
{
    const QString guid = send({ { .mid = a, .qty = 6.0 } }, true, main, branch);
    TransferPage* page = open(guid);
    // A two-stage transfer can still be edited while none of it has been received.
    EXPECT_TRUE(page->_editable());
    // Cancel, nothing typed, 0 or text: nothing is written.
    receive(page, {}, false);
    receive(page, { QStringLiteral("0") });
    EXPECT_EQ(snack(), QStringLiteral("Add at least one line"));
    receive(page, { QStringLiteral("x") });
    EXPECT_EQ(lines(guid)[0].received, 0.0);

    receive(page, { QStringLiteral("2") });
    EXPECT_EQ(lines(guid)[0].received, 2.0);
    EXPECT_EQ(head(guid).isPending, 1);
    // The first receipt ends editing even though 4 are still on the way; receiving stays possible.
    EXPECT_FALSE(page->_editable());
    EXPECT_EQ(page->saveButton(), nullptr);
    ASSERT_NE(page->receiveButton(), nullptr);
    EXPECT_EQ(transferStatus(scope->l(), *page->_saved), QStringLiteral("On the way"));

    // Returning the rest: only the 4 on the way go back.
    const qsizetype shown = host.dialogs.size();
    QFuture<void> returning = page->_returnRest();
    QDialog* question = dialogAfter(shown);
    answer(question, true);
    await(returning);
    const db::TransferLineState state = lines(guid)[0];
    EXPECT_EQ(state.returned, 4.0);
    EXPECT_EQ(state.received, 2.0);
    // Main started with 10, sent 6 and got 4 back, which gives 8; the branch keeps the 2 it
    // received.
    EXPECT_EQ(stock(a, main), 8.0);
    EXPECT_EQ(stock(a, branch), 2.0);
    EXPECT_EQ(page->_saved->isPending, 0);
    EXPECT_EQ(page->receiveButton(), nullptr);
    EXPECT_EQ(page->lineTexts(),
        QStringList {
            QStringLiteral("Sent: \u20666\u2069  ·  Received: \u20662\u2069  ·  Returned: \u20664\u2069") });
    EXPECT_EQ(transferStatus(scope->l(), *page->_saved), QStringLiteral("Received"));
}

TEST_F(ReceiveTest, ALineInALargerUnitIsOfferedAndReceivedInThatUnit)
{
    // The fixture opens with 10 of this item, fewer than the 24 sent below.
    await(database->stock().setOpenings(main, { { a, 30.0 } }));
    // `qty` is in base units even when a larger unit is chosen: 24 with factor 12 shows on the
    // page as "2", and receiving "1" stores 12.
    const QString guid = send({ { .mid = a, .qty = 24.0, .unit = 2, .factor = 12.0 } }, true, main, branch);
    TransferPage* page = open(guid);
    EXPECT_EQ(page->_lines[0].unit.index, 2);
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("2"));
    QStringList offered;
    receive(page, { QStringLiteral("1") }, true, &offered);
    EXPECT_EQ(offered, QStringList { QStringLiteral("2") });
    EXPECT_EQ(lines(guid)[0].received, 12.0);
    EXPECT_EQ(page->lineTexts(),
        QStringList { QStringLiteral("Sent: \u20662\u2069  ·  Received: \u20661\u2069  ·  "
                                     "On the way: \u20661\u2069") });
}

TEST_F(ReceiveTest, ReceivingWhatIsOfferedTakesTheExactRestNotItsRoundedText)
{
    const QString guid = send({ { .mid = a, .qty = 1.23454 } }, true, main, branch);
    TransferPage* page = open(guid);
    QStringList offered;
    // No text is typed, so the offer stays as it is. Reading "1.2345" back as a number would leave
    // 0.00004 on the way and the transfer pending.
    receive(page, {}, true, &offered);
    EXPECT_EQ(offered, QStringList { QStringLiteral("1.2345") });
    EXPECT_EQ(lines(guid)[0].received, 1.23454);
    EXPECT_EQ(head(guid).isPending, 0);
    EXPECT_EQ(await(database->stock().storeUses(branch)).contains(QStringLiteral("pending")), false);
}

TEST_F(ReceiveTest, AOneStageTransferHasNoReceiveOrReturn)
{
    const QString guid = send({ { .mid = a, .qty = 2.0 } }, false, main, branch);
    TransferPage* page = open(guid);
    EXPECT_EQ(page->receiveButton(), nullptr);
    EXPECT_EQ(page->returnButton(), nullptr);
    EXPECT_TRUE(page->_editable());
    const qsizetype shown = host.dialogs.size();
    // Called directly because the `receive` helper waits for a dialog, and here the call must
    // finish without showing one.
    await(page->_receive());
    EXPECT_EQ(host.dialogs.size(), shown);
}

} // namespace

} // namespace tavlo::test
