/*
 * Checks the invoice editor against a real database: what a new or stored document starts with,
 * how currency, rate, discount and party act on its amounts, and how devices, tickets, receipts
 * and prints behave. A case prepares settings and rows first, because opening the editor reads
 * them, then acts on the editor and looks at the shared `state`, the message shown or the recorded
 * prints. `openEditor` replaces the fixture's state, page and editor, so a case that opens another
 * one deletes the old page beforehand; the old editor still refers to the state being replaced.
 */
#include "editor_fixture.h"

#include "devices/device_fakes.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/paid_info.h"

#include <QPromise>
#include <QPushButton>

namespace tavlo::test {
namespace {

class InvoiceEditorTest : public EditorTest {
protected:
    // An item sold by the piece at 10 and by a pack of 12 at 120. Both prices agree, 12 * 10 =
    // 120, so a conversion between the units gives the same money either way.
    db::ItemView boxItem()
    {
        db::MatsCompanion row;
        row.aNa = QStringLiteral("علبة");
        row.code = QStringLiteral("box");
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        row.uid2 = await(database->catalogue().unitIdByName(QStringLiteral("كرتونة")));
        row.cu2 = 12;
        return saveItem(std::move(row), 10, 0, 120);
    }

    // Dereferences the answer unchecked, so the id must belong to a saved currency.
    db::Currency currencyRow(qint64 cid) { return *await(database->ledger().currencyById(cid)); }
};

// Without a guid there is no stored head, so the fields come from settings and the database: the
// discount mode saved for type 20, the main currency and the main store.
TEST_F(InvoiceEditorTest, ANewDocumentStartsWithTheDefaultsOfItsType)
{
    // Set before opening, since the load takes the mode from the settings.
    settings->setDiscountPercent(20, true);
    InvoiceEditor& e = openEditor(20);
    EXPECT_FALSE(state->loading);
    EXPECT_TRUE(state->started);
    EXPECT_FALSE(state->head);
    EXPECT_TRUE(state->invDisPct);
    ASSERT_TRUE(state->cur);
    EXPECT_EQ(state->cur->isMain, 1);
    // The rate is the list price, or 1 where that price is not above 0, so that conversions have a
    // usable divisor.
    EXPECT_EQ(state->rate, state->cur->price > 0 ? state->cur->price : 1);
    EXPECT_FALSE(state->curManual);
    // One payment row waits in the document's currency, ready to be typed into.
    ASSERT_EQ(state->paidRows.size(), 1u);
    EXPECT_EQ(state->paidRows[0].cid, state->cur->cid);
    EXPECT_EQ(state->wid, await(database->stock().mainStoreId()));
    EXPECT_FALSE(state->currencies.empty());
    EXPECT_FALSE(state->stores.empty());
    EXPECT_TRUE(state->deliveryMethods.empty()) << "the purchase side has none";
    int focus = 0;
    QObject::connect(&e, &InvoiceEditor::codeFocusRequested, [&] { ++focus; });
    spinFor(20);
    // The focus request was sent right after the load, before this connection: ask again.
    await(e.defaults());
    e.doneLoading();
    spinUntil([&] { return focus > 0; });
    EXPECT_EQ(focus, 1);
}

// A purchase (20) takes the scale alone, while a sale (22) takes the scale and the customer
// display and also counts as an opened sale for the device check.
TEST_F(InvoiceEditorTest, DevicesFollowTheTypeAndAreReleasedOnce)
{
    ScaleLive& scale = ScaleLive::instance();
    CustDisplay& display = CustDisplay::instance();
    HwWatch& watch = HwWatch::instance();
    settings->setScaleMode("device");
    settings->setPoleEnabled(true);
    // The devices are shared instances that may already have users, so the counts are compared
    // with these starting values and not with 0.
    const int scaleUsers = scale.users();
    const int displayUsers = display.users();
    const int checks = watch.salesOpened();

    InvoiceEditor& purchase = openEditor(20);
    spinFor(20);
    EXPECT_TRUE(state->scaleHeld);
    EXPECT_FALSE(state->displayHeld);
    EXPECT_EQ(scale.users(), scaleUsers + 1);
    EXPECT_EQ(display.users(), displayUsers);
    EXPECT_EQ(watch.salesOpened(), checks) << "no device check for a purchase";
    purchase.didChangeDependencies();
    EXPECT_EQ(scale.users(), scaleUsers + 1) << "only the first call acquires";
    purchase.dispose();
    // The second call must find nothing held. Lowering the count twice would take the device away
    // from another user.
    purchase.dispose();
    EXPECT_EQ(scale.users(), scaleUsers);
    // Ends the first editor before `openEditor` replaces the state it works on.
    delete page;

    openEditor(22);
    spinFor(20);
    EXPECT_TRUE(state->displayHeld);
    EXPECT_EQ(display.users(), displayUsers + 1);
    EXPECT_EQ(watch.salesOpened(), checks + 1);
    delete page; // the screen's end releases what the editor holds
    EXPECT_EQ(display.users(), displayUsers);
    EXPECT_EQ(scale.users(), scaleUsers);
}

// Stored moves hold base units, while the editor shows the unit the line was entered in. With a
// factor of 12, a quantity of 24 comes back as 24 / 12 = 2 packs and a price of 10 as 10 * 12 =
// 120.
TEST_F(InvoiceEditorTest, AStoredInvoiceLoadsBackInItsUnitsCurrencyAndDiscount)
{
    const db::ItemView box = boxItem();
    const qint64 usd = addCurrency("USD", 2);
    const qint64 customer = party(QStringLiteral("زبون"));
    db::InvoiceHead h(db::newGuid(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)), 7, 23);
    h.howBill = 2;
    h.csId = customer;
    h.cid = usd;
    // Differs from the list price of 2 on purpose, so the check on the loaded rate can tell which
    // of the two was used.
    h.rate = 2.5;
    h.disPct = 15;
    h.iDoc = "a note";
    h.totDelivery = 3;
    db::MatMovesCompanion m;
    m.mid = box.mat.mid;
    m.quant = 24;
    m.price = 10;
    m.unit = 2;
    m.cu = 12;
    const db::InvoiceHead stored = await(database->posting().saveInvoice(h, { m }));

    InvoiceEditor& e = openEditor(23, stored.guid);
    EXPECT_FALSE(e.readOnly());
    ASSERT_TRUE(state->head);
    ASSERT_EQ(state->lines.size(), 1u);
    const InvoiceLine& line = state->lines[0];
    EXPECT_EQ(line.qty, 2.0);
    EXPECT_EQ(line.price, 120.0);
    EXPECT_EQ(line.unitNo, 2);
    EXPECT_EQ(line.cu, 12.0);
    EXPECT_EQ(line.unitName, QStringLiteral("كرتونة"));
    EXPECT_TRUE(line.lnGuid);
    // The stored percentage of 15 selects percent mode and fills the field, whatever the default
    // for the type.
    EXPECT_TRUE(state->invDisPct);
    EXPECT_EQ(state->invDisCtl, "15");
    EXPECT_EQ(state->howBill, 2);
    ASSERT_TRUE(state->party);
    EXPECT_EQ(state->party->mid, customer);
    ASSERT_TRUE(state->cur);
    EXPECT_EQ(state->cur->cid, usd);
    EXPECT_EQ(state->rate, 2.5) << "the stored rate, not the list rate";
    // A stored currency counts as chosen by hand. This is what keeps it in place when the party
    // changes further down.
    EXPECT_TRUE(state->curManual);
    EXPECT_EQ(state->noteCtl, "a note");
    EXPECT_EQ(state->deliveryFeeCtl, Fmt::qty(3));
    EXPECT_EQ(state->date, h.iDate);
    EXPECT_EQ(state->wid, await(database->stock().mainStoreId()));

    // A party in another currency leaves the stored currency as it is.
    const qint64 other = party(QStringLiteral("آخر"), 0, addCurrency("EUR", 3));
    // The last currency was added after the load, so the editor's list is read again to include
    // it.
    state->currencies = await(database->ledger().currencies());
    e.setParty(partyRow(other));
    EXPECT_EQ(state->cur->cid, usd);
    EXPECT_EQ(snack(), "Currency kept as chosen (USD).");
}

// The stored head carries neither a discount percentage nor an amount, so it says nothing about
// the mode and the setting for type 22 decides. Zero discount and zero delivery fee show as empty
// fields, not as "0".
TEST_F(InvoiceEditorTest, AnAmountDiscountOfZeroLeavesTheFieldEmptyInTheDefaultMode)
{
    settings->setDiscountPercent(22, true);
    db::InvoiceHead h(db::newGuid(), QDateTime::currentDateTime(), 1, 22);
    db::MatMovesCompanion m;
    m.mid = boxItem().mat.mid;
    m.quant = 1;
    m.price = 10;
    const db::InvoiceHead stored = await(database->posting().saveInvoice(h, { m }));
    openEditor(22, stored.guid);
    EXPECT_TRUE(state->invDisPct);
    EXPECT_EQ(state->invDisCtl, "");
    EXPECT_EQ(state->deliveryFeeCtl, "");
    ASSERT_EQ(state->paidRows.size(), 1u) << "a blank payment gives one empty row";
    EXPECT_EQ(state->paidRows[0].amtCtl, "");
}

TEST_F(InvoiceEditorTest, AGuidThatNamesNothingOpensANewDocument)
{
    InvoiceEditor& e = openEditor(22, db::newGuid());
    EXPECT_FALSE(state->loading);
    EXPECT_FALSE(state->head);
    EXPECT_FALSE(e.readOnly());
}

// The database is closed after the invoice was posted, so the guid is real but reading it fails.
// Loading still has to end, and the editor turns read-only because saving a half-read document
// would overwrite the stored one.
TEST_F(InvoiceEditorTest, AFailedLoadShowsTheErrorAndDoesNotStayLoading)
{
    const db::InvoiceHead stored = post(22, boxItem(), 1, 10);
    await(database->close());
    InvoiceEditor& e = openEditor(22, stored.guid);
    EXPECT_FALSE(state->loading);
    EXPECT_TRUE(snack().startsWith("Could not open the invoice: ")) << snack().toStdString();
    EXPECT_TRUE(e.readOnly()) << "a stored invoice that did not load is not saved over";
    // Saving is refused with a message of its own, which replaces the one from the load.
    await(e.save());
    EXPECT_EQ(snack(), "The invoice did not open completely: it cannot be saved");
    delete page;

    // A new document whose load failed stays usable.
    InvoiceEditor& fresh = openEditor(22);
    EXPECT_FALSE(state->loading);
    // The database is still closed, so this load fails as well. With no guid there is no stored
    // invoice to damage, and the document stays editable.
    EXPECT_FALSE(fresh.readOnly());
}

// Amounts are multiplied by the old rate over the new one. From rate 2 to rate 4 that is 0.5: the
// price goes from 10 to 5, the line discount from 3 to 1.5, the header discount from 6 to 3 and
// the delivery fee from 8 to 4. Quantities are not money and stay.
TEST_F(InvoiceEditorTest, ACurrencyChangeRepricesAndMovesTheEmptyPaymentRows)
{
    const qint64 two = addCurrency("TWO", 2);
    const qint64 four = addCurrency("FOUR", 4);
    InvoiceEditor& e = openEditor(22);
    state->currencies = await(database->ledger().currencies());
    // Puts the document at rate 2 before any line exists, so the amounts entered next are meant in
    // this currency.
    state->setCurrency(currencyRow(two));
    addLine(boxItem(), 1, 10, 3);
    state->invDisCtl = "6";
    state->deliveryFeeCtl = "8";
    state->paidRows.clear();
    state->paidRows.emplace_back(two, "");
    state->paidRows.emplace_back(two, "3");
    e.changeCurrency(currencyRow(four));
    EXPECT_EQ(state->rate, 4.0);
    EXPECT_EQ(state->lines[0].price, 5.0);
    EXPECT_EQ(state->lines[0].disAmt, 1.5);
    EXPECT_EQ(state->lines[0].qty, 1.0);
    EXPECT_EQ(state->invDisCtl, Fmt::qty(3));
    EXPECT_EQ(state->deliveryFeeCtl, Fmt::qty(4));
    // A blank row has no money in it yet and can follow the document.
    EXPECT_EQ(state->paidRows[0].cid, four);
    EXPECT_EQ(state->paidRows[1].cid, two) << "a row holding an amount keeps its currency";
    EXPECT_TRUE(state->curManual);
    // The rate came from the currency list, which is not the same as one typed by the user.
    EXPECT_FALSE(state->rateByHand);

    // A percent header discount stays as it is.
    state->invDisPct = true;
    state->invDisCtl = "10";
    e.changeCurrency(currencyRow(two), false);
    EXPECT_EQ(state->invDisCtl, "10");
    // Back from rate 4 to rate 2 the factor is 2, so 5 becomes 10 again. The percentage is a share
    // of the total and needs no conversion.
    EXPECT_EQ(state->lines[0].price, 10.0);
}

// Choosing a party switches the document to that party's currency and reprices it, as long as
// `curManual` is false. Following a party leaves the flag false, so the next party is followed
// too.
TEST_F(InvoiceEditorTest, ThePartyCurrencyIsFollowedUntilOneIsChosenByHand)
{
    const qint64 two = addCurrency("TWO", 2);
    const qint64 four = addCurrency("FOUR", 4);
    const qint64 inTwo = party(QStringLiteral("زبون"), 0, two);
    const qint64 inFour = party(QStringLiteral("زبون 2"), 0, four);
    InvoiceEditor& e = openEditor(22);
    state->currencies = await(database->ledger().currencies());
    addLine(boxItem(), 1, 8);

    e.setParty(partyRow(inTwo));
    EXPECT_EQ(state->cur->cid, two);
    EXPECT_EQ(state->lines[0].price, 4.0) << "8 in the main currency at rate 1 is 4 at rate 2";
    EXPECT_FALSE(state->curManual);
    e.setParty(partyRow(inFour));
    EXPECT_EQ(state->cur->cid, four);
    // Repriced from the current value: 4 * 2 / 4 = 2.
    EXPECT_EQ(state->lines[0].price, 2.0);

    // From here the currency is the user's own choice. The party is still taken over, but its
    // currency is not, and a message says so.
    e.changeCurrency(currencyRow(two));
    e.setParty(partyRow(inFour));
    EXPECT_EQ(state->cur->cid, two);
    EXPECT_EQ(state->party->mid, inFour);
    EXPECT_EQ(snack(), "Currency kept as chosen (TWO).");
    // The message is built in the language set at that moment, so the open editor needs no reload.
    settings->setLocale("ar");
    e.setParty(partyRow(inFour));
    EXPECT_EQ(snack(), "بقيت العملة كما اخترتها (TWO).");
}

// A rate that is not above 0 is ignored and does not count as typed. A valid one replaces the rate
// but leaves the prices alone, unlike a change of currency.
TEST_F(InvoiceEditorTest, ATypedRateIsKeptWithoutRepricing)
{
    InvoiceEditor& e = openEditor(22);
    addLine(boxItem(), 1, 10);
    e.rateTyped(0);
    e.rateTyped(-3);
    EXPECT_FALSE(state->rateByHand);
    e.rateTyped(1.5);
    EXPECT_EQ(state->rate, 1.5);
    EXPECT_TRUE(state->rateByHand);
    EXPECT_EQ(state->lines[0].price, 10.0);
}

// The lines come to 4 * 50 = 200 with no tax. Switching to percent turns 20 into 20 / 200 = 10
// percent, and switching back gives 200 * 10 / 100 = 20.
TEST_F(InvoiceEditorTest, TheDiscountModeFlipsTheTextOnTheTaxedBase)
{
    InvoiceEditor& e = openEditor(22);
    addLine(boxItem(), 4, 50);
    state->invDisPct = false;
    state->invDisCtl = "20";
    // Asking for the mode already in use must not convert the text a second time.
    e.setInvDisMode(false);
    EXPECT_EQ(state->invDisCtl, "20");
    e.setInvDisMode(true);
    EXPECT_TRUE(state->invDisPct);
    EXPECT_EQ(state->invDisCtl, "10");
    e.setInvDisMode(false);
    EXPECT_EQ(state->invDisCtl, "20");
}

// A return (23) can point to an earlier sale and then takes over its store. The sale is posted in
// a second store so that the move away from the main one can be seen.
TEST_F(InvoiceEditorTest, TheReturnLinkIsChosenClearedOrKept)
{
    db::StocksCompanion store;
    store.guid = db::newGuid();
    store.aNa = QStringLiteral("مستودع 2");
    const qint64 second = await(database->stock().saveStore(std::move(store)));
    const db::ItemView box = boxItem();
    db::InvoiceHead sale(db::newGuid(), QDateTime::currentDateTime(), 1, 22);
    sale.wid = second;
    sale.total = 10;
    db::MatMovesCompanion m;
    m.mid = box.mat.mid;
    m.quant = 1;
    m.price = 10;
    const db::InvoiceHead linked = await(database->posting().saveInvoice(sale, { m }));

    InvoiceEditor& e = openEditor(23);
    ASSERT_EQ(state->stores.size(), 2u);
    const qint64 main = await(database->stock().mainStoreId());
    EXPECT_EQ(state->wid, main);
    // Waits for the first stock reading, so the next wait can only be met by the reading that
    // follows the pick.
    spinUntil([&] { return state->storeStockWid == main; });

    // The future ends when the dialog does, so it is held while the test presses a button and
    // awaited afterwards.
    QFuture<void> pick = e.pickReturnLink();
    QDialog* list = waitDialog("returnLinkDialog");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Linked invoice");
    EXPECT_EQ(list->findChild<QPushButton*>("linkOption0")->text(), "None");
    EXPECT_EQ(list->findChild<QPushButton*>("linkOption1")->text(),
        "1  ·  " + Fmt::date(linked.iDate) + "  ·  " + Fmt::money(10));
    press(list, "linkOption1");
    await(pick);
    EXPECT_EQ(state->retGuid, linked.guid);
    EXPECT_EQ(state->wid, second) << "the linked sale's store";
    spinUntil([&] { return state->storeStockWid == second; });
    // The second store received nothing and the linked sale took one out: 0 - 1 = -1.
    EXPECT_EQ(state->storeStock->value(box.mat.mid), -1.0);

    pick = e.pickReturnLink();
    // Waits by the number of dialogs, as a search by name could still find the earlier list.
    spinUntil([&] { return host.dialogs.size() == 2 && host.last(); });
    host.last()->reject();
    await(pick);
    EXPECT_EQ(state->retGuid, linked.guid) << "dismissing changes nothing";

    pick = e.pickReturnLink();
    spinUntil([&] { return host.dialogs.size() == 3 && host.last(); });
    press(host.last(), "linkOption0");
    await(pick);
    EXPECT_FALSE(state->retGuid);
    // Dropping the link does not undo the store it brought.
    EXPECT_EQ(state->wid, second);
}

// The ticket's content comes through `loadTicket`, so the editor is opened without starting. The
// hook must be in place before `didChangeDependencies` begins the load.
TEST_F(InvoiceEditorTest, AHeldTicketIsReadThroughTheTicketsHook)
{
    openEditor(22, std::nullopt, 42, false);
    std::vector<qint64> asked;
    editor->loadTicket = [&](qint64 hid) {
        asked.push_back(hid);
        state->noteCtl = "from the ticket";
        return QtFuture::makeReadyFuture();
    };
    editor->didChangeDependencies();
    spinUntil([&] { return !state->loading; });
    EXPECT_EQ(asked, std::vector<qint64> { 42 });
    EXPECT_EQ(state->ticketId, 42);
    EXPECT_EQ(state->noteCtl, "from the ticket");
    delete page;

    // However the ticket's reading ended, the document opens; only a failure says so.
    struct Case {
        const char* name;
        std::function<QFuture<void>()> read;
        bool saysFailed;
    };
    const std::vector<Case> cases = {
        { "ended without an answer",
            [] {
                // A promise destroyed after it started but before it finished cancels its future.
                // The editor must treat this as an end without an error, not wait for a result.
                QPromise<void> dropped;
                dropped.start();
                return dropped.future();
            },
            false },
        { "failed",
            [] {
                return db::failedFuture<void>(
                    std::make_exception_ptr(AppError(QStringLiteral("unreadable"))));
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceEditor& e = openEditor(22, std::nullopt, 42, false);
        e.loadTicket = [&c](qint64) { return c.read(); };
        e.didChangeDependencies();
        EXPECT_TRUE(spinUntil([&] { return !state->loading; }));
        EXPECT_EQ(snack().startsWith("Could not open the invoice: "), c.saysFailed) << snack().toStdString();
        EXPECT_FALSE(e.readOnly()) << "a new document stays usable";
        delete page;
    }
}

// The worker is held so that the screen is deleted with the load under way. The state belongs to
// the fixture and outlives the screen, so it can show that the late answer changed nothing.
TEST_F(InvoiceEditorTest, AScreenClosedWhileLoadingStopsQuietly)
{
    settings->setCustDispEnabled(true);
    const int users = CustDisplay::instance().users();
    openEditor(22, db::newGuid(), std::nullopt, false);
    holdWorker();
    editor->didChangeDependencies();
    // The display is taken as loading starts, not when it ends, so a screen closed this early
    // already has something to release.
    EXPECT_EQ(CustDisplay::instance().users(), users + 1);
    delete page;
    releaseWorker();
    spinFor(50);
    EXPECT_TRUE(state->loading) << "nothing more happened";
    EXPECT_EQ(snack(), "");
    EXPECT_EQ(CustDisplay::instance().users(), users);
}

// With a single store its stock equals the item's total stock, so no separate reading is needed.
// The short spin gives an unwanted one time to show up.
TEST_F(InvoiceEditorTest, WithOneStoreNoStoreStockIsRead)
{
    openEditor(22);
    spinFor(20);
    EXPECT_EQ(state->stores.size(), 1u);
    EXPECT_FALSE(state->storeStock);
}

// The line comes to 2 * 10 - 1 = 19 in a currency of rate 2. The net in the main currency is
// therefore 19 * 2 = 38, and the 20 paid leaves change.
TEST_F(InvoiceEditorTest, TheReceiptCarriesTheDocumentAndItsPayment)
{
    const qint64 usd = addCurrency("USD", 2);
    const db::ItemView box = boxItem();
    settings->setShopName("Shop");
    InvoiceEditor& e = openEditor(22);
    state->currencies = await(database->ledger().currencies());
    state->setCurrency(currencyRow(usd));
    addLine(box, 2, 10, 1);
    // The answer's text is appended to the item name on the receipt, giving "علبة - red".
    state->lines[0].answers = { db::XAnswer { 1, 2, "red", 0 } };
    state->paidRows.clear();
    state->paidRows.emplace_back(usd, "20");
    state->noteCtl = " thanks ";
    const ReceiptDoc doc = e._receiptDoc();
    EXPECT_EQ(doc.shop(), "Shop");
    EXPECT_EQ(doc.title(), "Sale Invoice");
    // A document that was not saved yet has no number and prints 0.
    EXPECT_EQ(doc.number(), 0);
    EXPECT_EQ(doc.party(), "Cash customer");
    EXPECT_EQ(doc.payText(), "Cash");
    EXPECT_EQ(doc.currency(), "USD");
    ASSERT_EQ(doc.lines().size(), 1);
    EXPECT_EQ(doc.lines()[0].name(), "علبة - red");
    EXPECT_EQ(doc.lines()[0].total(), 19.0);
    EXPECT_EQ(doc.lines()[0].discount(), 1.0);
    EXPECT_FALSE(doc.lines()[0].weightDecimals());
    EXPECT_EQ(doc.total(), 19.0);
    EXPECT_EQ(doc.note(), "thanks");
    EXPECT_EQ(doc.footer(), QStringList { "Thank you" });
    EXPECT_FALSE(doc.headRows().isEmpty()) << "a foreign document shows its rate";
    const QList<ReceiptRow> extra = e._receiptExtra();
    ASSERT_EQ(extra.size(), 3);
    EXPECT_EQ(extra[0], ReceiptRow("Net " + settings->currency(), Fmt::money(38)));
    EXPECT_EQ(extra[1], ReceiptRow("Paid", Fmt::money(20) + " USD"));
    EXPECT_EQ(extra[2].first, "Change");

    // Without the main currency equivalent the net row goes, and on credit (2) the paid and change
    // rows go too, which leaves nothing extra to print.
    settings->setPrintMainEquivalent(false);
    state->howBill = 2;
    EXPECT_TRUE(e._receiptExtra().isEmpty());
    EXPECT_EQ(e._receiptDoc().payText(), "Credit");
}

TEST_F(InvoiceEditorTest, PrintsGoWhereThePaperSaysAndFailuresAreShown)
{
    settings->setPrintCopies(2);
    InvoiceEditor& e = openEditor(20);
    await(e.print());
    // A paper named in the call wins over the setting; without one the setting is read at each
    // print.
    await(e.print(QStringLiteral("pdf")));
    settings->setPrintPaper("a4");
    await(e.print());
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].paper, "thermal");
    EXPECT_EQ(printed[0].copies, 2);
    EXPECT_EQ(printed[1].paper, "pdf");
    EXPECT_EQ(printed[2].paper, "a4");
    EXPECT_EQ(e._receiptDoc().party(), "Cash supplier");

    // The program's own output reaches the print dialog of the screen for A4 and the save dialog
    // for a shared PDF.
    e.output = InvoiceOutput::standard(page);
    QFuture<void> onPaper = e.print(QStringLiteral("a4"));
    EXPECT_NE(waitDialog("printDialog"), nullptr);
    // Dismissing the dialog is what lets the print's future end; awaiting it before this would
    // block.
    host.last()->reject();
    await(onPaper);
    QFuture<void> shared = e.print(QStringLiteral("pdf"));
    EXPECT_NE(waitDialog("saveDialog"), nullptr);
    host.last()->reject();
    await(shared);

    // A failing printer is shown with its prefix and logged.
    e.output.a4 = [](const Settings&, const ReceiptDoc&, int, bool) {
        return db::failedFuture<void>(std::make_exception_ptr(AppError(QStringLiteral("paper jam"))));
    };
    // The setting is still "a4", so this call reaches the failing output. `print` turns the
    // failure into a message and a log entry, and its future ends normally.
    await(e.print());
    EXPECT_TRUE(snack().startsWith("Printing failed: ")) << snack().toStdString();
    EXPECT_TRUE(log().contains("paper jam"));
}

} // namespace
} // namespace tavlo::test
