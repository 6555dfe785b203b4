/*
 * Checks how InvoiceTickets turns an open invoice document into held ticket JSON and back, and how
 * tickets are parked, switched, held and deleted. Most tests fill the InvoiceState behind state,
 * let an operation run, then compare that state with the rows read back from the database. The
 * format tests also pass the text through the touch sale screen's reader and writer, so both
 * screens have to agree on it. A document must be opened with openNew() before tickets() is used,
 * because the object is built on *state. Races are staged by holding the database worker, acting
 * while a write waits, and releasing it.
 */
#include "invoice_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/documents/held_ticket_json.h"
#include "tavlo/documents/touch_ticket.h"
#include "tavlo/l10n/ticket_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/invoice/invoice_tickets.h"

#include <QLineEdit>

#include <stdexcept>

namespace tavlo::test {
namespace {

// Plays the part of the editor around InvoiceTickets: it supplies the reset and the end-of-loading
// callbacks, counts how often they run, and can take the screen away while the state lives on.
class InvoiceTicketsTest : public InvoiceTest {
protected:
    // The second currency has a price of 5, which keeps conversions easy to follow: an amount of
    // 100 at rate 1 becomes 20. The defaults are read once here, so resetToDefaults() can run
    // without waiting on the database.
    void SetUp() override
    {
        InvoiceTest::SetUp();
        mainCur = *await(database->ledger().mainCurrency());
        db::CListCompanion row;
        row.aNa = QStringLiteral("دولار");
        row.code = QStringLiteral("USD");
        row.price = 5.0;
        usd = *await(database->ledger().currencyById(await(database->ledger().saveCurrency(row))));
        const std::optional<db::PayMethod> pay = await(database->ledger().defaultPayMethod());
        // With no default pay method the id is 0, and a reset then writes that same 0 into the
        // document.
        defaultPay = pay ? pay->natId : 0;
        defaultStore = await(defaultStoreFor(*database, *settings, 22));
        pieceUid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        cartonUid = await(database->catalogue().unitIdByName(QStringLiteral("كرتونة")));
    }

    // A new document with the defaults of a new document of its type, as the editor starts it.
    InvoiceState& openNew(int type = 22)
    {
        // The document has to be open first, since resetToDefaults() writes through state. The
        // reference stays usable for the rest of a test that opens one document.
        InvoiceState& s = open(type);
        s.currencies = await(database->ledger().currencies());
        resetToDefaults();
        return s;
    }

    // What the editor's reset to a new document does, with the answers it reads taken beforehand.
    void resetToDefaults()
    {
        InvoiceState& s = *state;
        // The reset does not assign ticketId, parked, loading or saving. Whoever starts a new
        // document must deal with those, so a test that finds ticketId empty after a switch has
        // seen InvoiceTickets clear it. The count includes calls made directly by a test, so tests
        // compare it with an earlier reading rather than with zero.
        ++defaultsRuns;
        s.head.reset();
        s.date = QDateTime::currentDateTime();
        s.howBill = 1;
        s.party.reset();
        s.retGuid.reset();
        s.deliveryId = 0;
        s.deliveryFeeCtl.clear();
        s.noteCtl.clear();
        s.invDisCtl.clear();
        s.invDisPct = settings->discountPercent(s.iType);
        s.lines.clear();
        s.setCurrency(mainCur);
        s.curManual = false;
        s.netInCid.reset();
        s.resetPaid();
        s.payId = defaultPay;
        s.wid = defaultStore;
    }

    // Built on first use and again after closeScreen(), so a test can act on the document once its
    // page is gone. Callbacks replaced on the returned object are lost when a new one is built.
    InvoiceTickets& tickets()
    {
        if (!_tickets) {
            // C++ leaves the order of evaluating arguments open, so lines() runs once beforehand.
            // Whatever it sets up is then in place when screen is read in the constructor call.
            lines();
            _tickets = new InvoiceTickets(*state, lines(), screen);
            // The reset runs synchronously, so the future handed back is already finished. The
            // test of failures swaps this callback for one whose future carries an exception.
            _tickets->defaults = [this] {
                resetToDefaults();
                return QtFuture::makeReadyFuture();
            };
            // Clearing loading is left to the owner of the document, as here. A test that wants to
            // know whether an operation reported its end looks at doneLoadings too, not just at
            // the flag.
            _tickets->doneLoading = [this] {
                state->loading = false;
                ++doneLoadings;
            };
            // Asking for the page to close is only counted. Nothing closes here, so a test can go
            // on using the same screen after a hold.
            QObject::connect(_tickets, &InvoiceTickets::closeRequested, [this] { ++closes; });
        }
        return *_tickets;
    }

    // The screen goes as the page does; the state stays.
    void closeScreen()
    {
        // Both the pointer and the lines object are dropped along with the screen. The next call
        // of tickets() must not return the old object.
        delete screen;
        _tickets = nullptr;
        resetLines();
    }

    // Six pieces make a carton. Two cartons at 30 are therefore the same goods as 12 pieces at 5,
    // and both come to 60.
    db::ItemView boxItem(double taxRate = 0)
    {
        db::MatsCompanion row;
        row.aNa = QStringLiteral("علبة");
        row.code = QStringLiteral("box");
        row.uid = pieceUid;
        row.uid2 = cartonUid;
        row.cu2 = 6.0;
        row.taxRate = taxRate;
        return saveItem(std::move(row), 5, 0, 30);
    }

    // A base-unit line of the item as the editor adds it.
    void addLine(
        const db::ItemView& item, double qty, double price, std::optional<double> disPct = std::nullopt)
    {
        // The two zeros are the tax rate and the amount discount. A percent discount goes last,
        // and nullopt leaves the line without one.
        state->lines.emplace_back(
            item, 1, 1.0, pieceUid, QStringLiteral("قطعة"), qty, price, 0.0, 0.0, disPct);
    }

    // Saved and read back, so the result carries the mid the database gave it. The purchase test
    // uses it as well, where the name is what counts.
    db::Party customer(const QString& name)
    {
        db::CustSuppCompanion row;
        row.aNa = name;
        row.mType = 1;
        return *await(database->ledger().partyById(await(database->ledger().saveParty(row))));
    }

    // Reads the tickets of one type through the watching query and returns its first answer. The
    // optional tells "no answer yet" from "no tickets", so an empty table does not keep the wait
    // going.
    std::vector<db::HeldInvoice> held(int type = 22)
    {
        std::optional<std::vector<db::HeldInvoice>> answer;
        // The callback writes to answer by reference. Declared after it, the stream is destroyed
        // first and cannot call into a variable that is gone.
        auto stream = database->posting().watchTickets(
            type, root(), [&answer](const std::vector<db::HeldInvoice>& rows) { answer = rows; });
        spinUntil([&answer] { return answer.has_value(); });
        return answer.value_or(std::vector<db::HeldInvoice>());
    }

    // Stores text straight into the table without going through InvoiceTickets, so a test can
    // plant any text, damaged or not. The type is fixed at 22, which matches the default of
    // openNew() and held().
    qint64 hold(const QString& json, const QString& label = {})
    {
        return await(database->posting().holdInvoice(22, label, json));
    }

    // The cart the touch sale screen makes of a ticket's text, its items looked up.
    struct TouchCart {
        // Kept whole because touchWrite() passes its extra on. That is how the note, the payments
        // and unknown keys get through a screen that only edits lines and currency.
        TouchTicket ticket;
        std::vector<TouchCartLine> cart;
        std::optional<db::Currency> cur;
        double rate = 1;
    };
    // A line whose item no longer exists is left out, so the cart may be shorter than the ticket's
    // list. Tests assert its size before they index it.
    TouchCart touchRead(const QString& text)
    {
        TouchCart c { TouchTicket::read(text), {}, std::nullopt, 1 };
        for (const TouchTicket::Line& l : c.ticket.lines) {
            if (const std::optional<db::ItemView> item = await(database->catalogue().itemById(l.mid)))
                c.cart.push_back({ *item, l.qty, l.price, l.disAmt, l.disPct, l.xcenter });
        }
        std::optional<db::Currency> found;
        // Ids below 1 are not looked up. They end, like an id that names no currency, at the main
        // currency.
        if (c.ticket.cid() >= 1)
            found = await(database->ledger().currencyById(c.ticket.cid()));
        c.cur = found ? found : await(database->ledger().mainCurrency());
        // The stored rate belongs to the stored currency and is dropped if that currency was not
        // found. With cid 99999 and rate 7.25 the cart gets the main currency at its own price. A
        // rate of zero or less also gives way to the price, and a price that is not positive gives
        // way to 1.
        const std::optional<double> given = found ? c.ticket.rate() : std::nullopt;
        c.rate = given && *given > 0 ? *given : (c.cur && c.cur->price > 0 ? c.cur->price : 1);
        return c;
    }
    // Currency and rate are passed separately from extra, so a test can change them on the cart
    // and see them written in place of what the ticket held.
    QString touchWrite(const TouchCart& c)
    {
        return HeldTicket::encode(touchTicketJson(c.ticket.extra, c.cur, c.rate, c.cart));
    }

    // The editor opening a ticket as a new document.
    void editorOpens(qint64 hid)
    {
        // The state is bound to the ticket before the load starts, so a test that finds ticketId
        // empty afterwards has seen the load unbind it. The reset comes first, which keeps lines
        // of the previous cart from mixing with those of the ticket.
        resetToDefaults();
        state->ticketId = hid;
        state->loading = true;
        await(tickets().loadTicket(hid));
        tickets().doneLoading();
    }

    // The futures of holdTicket() and deleteTicket() finish only after their dialog is answered.
    // Tests therefore keep the future, wait here, press a button and await last; awaiting first
    // would never reach the button.
    QDialog* waitDialog(const QString& key)
    {
        spinUntil([&] { return dialog(key) != nullptr && dialog(key)->isVisible(); });
        return dialog(key);
    }

    // Keys come in the order the object iterates them, so comparing the result checks their
    // sequence as well as their presence.
    static std::vector<std::string> keysOf(const TicketJson& o)
    {
        std::vector<std::string> keys;
        for (auto it = o.begin(); it != o.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }

    db::Currency mainCur;
    db::Currency usd;
    qint64 defaultPay = 0;
    qint64 defaultStore = 0;
    qint64 pieceUid = 0;
    qint64 cartonUid = 0;
    // The three counts run on through a whole test and are not set back between the rounds of a
    // table. A count still at zero after the last round covers every round before it.
    int defaultsRuns = 0;
    int doneLoadings = 0;
    int closes = 0;

private:
    InvoiceTickets* _tickets = nullptr;
};

// The order in which _toJson() writes its keys. Keys the editor does not know come after these,
// and a ticket rewritten by the touch screen must keep this sequence.
const std::vector<std::string> editorKeys { "date", "howBill", "partyId", "retGuid", "cid", "rate",
    "curManual", "rateByHand", "paid", "changeCid", "payId", "deliveryId", "deliveryFee", "note", "invDis",
    "invDisPct", "wid", "lines" };

// ---- The format between the two screens

TEST_F(InvoiceTicketsTest, SecondUnitLineBecomesBaseUnitsOnTheTouchScreenAndComesBackWithItsTaxRate)
{
    settings->setTaxEnabled(true);
    const db::ItemView box = boxItem(15);
    InvoiceState& s = openNew();
    // Seven milliseconds show that the fraction is padded to three digits, "007". The text carries
    // no zone, so it has to be read back as local time.
    s.date = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 7), Qt::LocalTime);
    // Two cartons at 30 with a factor of 6. The touch screen counts in base units, so it must show
    // 2 x 6 = 12 pieces at 30 / 6 = 5.
    s.lines.emplace_back(box, 2, 6.0, cartonUid, QStringLiteral("كرتونة"), 2, 30, 15.0);

    const QString editorText = HeldTicket::encode(tickets()._toJson());
    // Compared as one string, which pins key order and number form together: a quantity of 2 has
    // to appear as 2.0. The first arg() fills all three places marked %1, and the rate goes
    // through dump() so that it is spelled as JSON spells a double.
    EXPECT_EQ(editorText,
        QStringLiteral(
            R"({"date":"2026-03-04T10:20:30.007","howBill":1,"partyId":null,"retGuid":null,"cid":%1,)"
            R"("rate":%2,"curManual":false,"rateByHand":false,"paid":[{"cid":%1,"amt":""}],"changeCid":%1,)"
            R"("payId":%3,"deliveryId":0,"deliveryFee":"","note":"","invDis":"","invDisPct":false,"wid":%4,)"
            R"("lines":[{"mid":%5,"unitNo":2,"cu":6.0,"uid":%6,"unitName":"كرتونة","qty":2.0,"price":30.0,)"
            R"("dis":0.0,"disPct":null,"taxRate":15.0,"xcenter":"[]"}]})")
            .arg(mainCur.cid)
            .arg(QString::fromStdString(TicketJson(s.rate).dump()))
            .arg(defaultPay)
            .arg(defaultStore)
            .arg(box.mat.mid)
            .arg(cartonUid));

    TouchCart touch = touchRead(editorText);
    ASSERT_EQ(touch.cart.size(), 1u);
    EXPECT_EQ(touch.cart[0].qty, 12.0);
    EXPECT_EQ(touch.cart[0].price, 5.0);
    const QString touchText = touchWrite(touch);
    const TicketJson written = TicketJson::parse(touchText.toStdString());
    EXPECT_EQ(keysOf(written), editorKeys) << "the editor's keys stay where they were";
    // The touch screen leaves the unit name empty and writes a tax rate of 0. The editor has to
    // fill both when it opens the ticket, the name from uid and the rate from the item.
    EXPECT_EQ(QString::fromStdString(written["lines"].dump()),
        QStringLiteral(
            R"([{"mid":%1,"unitNo":1,"cu":1,"uid":%2,"unitName":"","qty":12.0,"price":5.0,"dis":0.0,)"
            R"("disPct":null,"taxRate":0,"xcenter":"[]"}])")
            .arg(box.mat.mid)
            .arg(pieceUid));

    // The touch screen's text is stored as a new ticket and opened in the same document. s still
    // refers to it, and the reset in editorOpens() has removed the carton line.
    editorOpens(hold(touchText));
    ASSERT_EQ(s.lines.size(), 1u);
    const InvoiceLine& back = s.lines[0];
    EXPECT_EQ(back.unitNo, 1);
    EXPECT_EQ(back.cu, 1.0);
    EXPECT_EQ(back.uid, pieceUid);
    EXPECT_EQ(back.unitName, QStringLiteral("قطعة"));
    EXPECT_EQ(back.qty, 12.0);
    EXPECT_EQ(back.price, 5.0);
    EXPECT_EQ(back.taxRate, 15.0) << "the item's rate, not the touch screen's 0";
    EXPECT_FALSE(back.lnGuid);
    EXPECT_EQ(s.date, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 7), Qt::LocalTime));
    EXPECT_FALSE(s.loading);
}

// The opposite direction: the cart starts on the touch screen, in a currency other than the main
// one, and has to survive the editor with its quantity, price, answers and rate.
TEST_F(InvoiceTicketsTest, TouchCartOpensInTheEditorAndGoesBackUnchanged)
{
    const db::ItemView box = boxItem();
    const QString answers = QStringLiteral(R"([{"Id":4,"Type":1,"Text":"أحمر","Row":0}])");
    // Read from an empty object, so the ticket brings no header values of its own and what the
    // editor shows comes from the cart or from defaults.
    TouchCart touch { TouchTicket::read(QStringLiteral("{}")), {}, std::nullopt, 1 };
    touch.cart.push_back({ box, 3, 4.5, 0, std::nullopt, answers });
    touch.cur = usd;
    touch.rate = 5;
    const qint64 hid = hold(touchWrite(touch));

    InvoiceState& s = openNew();
    editorOpens(hid);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].unitName, QStringLiteral("قطعة"));
    EXPECT_EQ(s.lines[0].qty, 3.0);
    EXPECT_EQ(s.lines[0].price, 4.5);
    ASSERT_EQ(s.lines[0].answers.size(), 1u);
    EXPECT_EQ(s.lines[0].answers[0].text, QStringLiteral("أحمر"));
    EXPECT_EQ(s.cur->cid, usd.cid);
    EXPECT_EQ(s.rate, 5.0);
    EXPECT_EQ(s.ticketId, hid);

    const TouchCart again = touchRead(HeldTicket::encode(tickets()._toJson()));
    ASSERT_EQ(again.cart.size(), 1u);
    EXPECT_EQ(again.cart[0].qty, 3.0);
    EXPECT_EQ(again.cart[0].price, 4.5);
    // The editor parses the answers into objects and writes them again. Comparing the text shows
    // that key order and spelling come out exactly as they went in.
    EXPECT_EQ(again.cart[0].xcenter, answers);
    EXPECT_EQ(again.cur->cid, usd.cid);
    EXPECT_EQ(again.rate, 5.0);
}

// A discount is written twice, as amount and as percent, and the percent decides on reading. Ten
// percent of 5 x 10 is 5, so the line carries dis 5.0 beside disPct 10.0; reading back only the
// amount would turn it into a fixed discount that no longer follows the quantity.
TEST_F(InvoiceTicketsTest, PercentLineDiscountIsWrittenAsItsAmountAndComesBackAsAPercent)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 5, 10, 10.0);
    const TicketJson editor = tickets()._toJson();
    EXPECT_EQ(editor["lines"][0]["dis"].dump(), "5.0");
    EXPECT_EQ(editor["lines"][0]["disPct"].dump(), "10.0");

    const TouchCart touch = touchRead(HeldTicket::encode(editor));
    ASSERT_EQ(touch.cart.size(), 1u);
    EXPECT_EQ(touch.cart[0].disPct, 10.0);
    EXPECT_EQ(touch.cart[0].dis(), 5.0);
    const TicketJson written = TicketJson::parse(touchWrite(touch).toStdString());
    EXPECT_EQ(written["lines"][0]["dis"].dump(), "5.0");
    EXPECT_EQ(written["lines"][0]["disPct"].dump(), "10.0");

    editorOpens(hold(HeldTicket::encode(written)));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].disPct, 10.0);
    EXPECT_EQ(s.lines[0].dis(), 5.0);

    // An amount discount stays an amount.
    resetToDefaults();
    // Here the amount is set and the percent is left out, so disPct is written as null and must
    // still be absent after the round trip.
    s.lines.emplace_back(box, 1, 1.0, pieceUid, QStringLiteral("قطعة"), 5, 10, 0.0, 2.5);
    // The whole round trip sits in the argument, so the cart is written out of the state before
    // editorOpens() resets it.
    editorOpens(hold(touchWrite(touchRead(HeldTicket::encode(tickets()._toJson())))));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_FALSE(s.lines[0].disPct);
    EXPECT_EQ(s.lines[0].disAmt, 2.5);
}

// Follows one ticket through editor, touch screen and editor again, with a change of currency in
// between. Amounts in the document's currency must be converted, payments must keep their own, and
// unknown keys must come through untouched.
TEST_F(InvoiceTicketsTest, HeaderFieldsPaymentsAndUnknownKeysSurviveTheTouchScreen)
{
    const db::ItemView box = boxItem();
    const db::Party party = customer(QStringLiteral("زبون"));
    // The unknown keys stand before and after the known ones here. The check further down can then
    // tell that the editor moves them behind its own keys and keeps their order among themselves.
    const qint64 hid
        = hold(QStringLiteral(R"({"zeta":[1,{"b":null}],"howBill":1,"note":"old","custom":"x"})"));
    InvoiceState& s = openNew();
    editorOpens(hid);
    EXPECT_EQ(s.noteCtl, QStringLiteral("old"));
    s.party = party;
    s.noteCtl = QStringLiteral("ملاحظة");
    s.deliveryFeeCtl = QStringLiteral("7.5");
    s.invDisCtl = QStringLiteral("10");
    // Each payment row has its own currency. The later change of the document's currency must
    // leave 100 and 5 as they are.
    s.paidRows = { PaidRow(mainCur.cid, QStringLiteral("100")), PaidRow(usd.cid, QStringLiteral("5")) };
    addLine(box, 2, 100);

    const TicketJson editor = tickets()._toJson();
    std::vector<std::string> withExtra = editorKeys;
    withExtra.push_back("zeta");
    withExtra.push_back("custom");
    EXPECT_EQ(keysOf(editor), withExtra) << "keys the editor does not know follow its own, unchanged";
    EXPECT_EQ(editor["zeta"].dump(), R"([1,{"b":null}])");

    // The touch screen changes the currency, then parks the cart.
    TouchCart touch = touchRead(HeldTicket::encode(editor));
    // Taken before the rate is overwritten, since the conversion needs both the old and the new
    // one.
    const double oldRate = touch.rate;
    touch.cur = usd;
    touch.rate = usd.price;
    // Converts the cart's prices and the amounts held in extra. From rate 1 to rate 5, the price
    // goes from 100 to 20, the delivery fee from 7.5 to 1.5 and the header discount from 10 to 2.
    touchCurrencyChanged(touch.cart, touch.ticket.extra, oldRate, touch.rate);
    await(database->posting().updateHeld(hid, touchWrite(touch)));

    resetToDefaults();
    editorOpens(hid);
    EXPECT_EQ(s.party->mid, party.mid);
    EXPECT_EQ(s.noteCtl, QStringLiteral("ملاحظة"));
    EXPECT_EQ(s.deliveryFeeCtl, QStringLiteral("1.5"));
    EXPECT_EQ(s.invDisCtl, QStringLiteral("2"));
    EXPECT_FALSE(s.invDisPct);
    // The currency was chosen on the touch screen, and the editor has to see it as chosen by hand.
    EXPECT_TRUE(s.curManual);
    EXPECT_EQ(s.cur->cid, usd.cid);
    EXPECT_EQ(s.rate, 5.0);
    ASSERT_EQ(s.paidRows.size(), 2u);
    EXPECT_EQ(s.paidRows[0].cid, mainCur.cid);
    EXPECT_EQ(s.paidRows[0].amtCtl, QStringLiteral("100"));
    EXPECT_EQ(s.paidRows[1].cid, usd.cid);
    EXPECT_EQ(s.paidRows[1].amtCtl, QStringLiteral("5"));
    EXPECT_FALSE(s.paidRows[1].rate);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].price, 20.0);
    const TicketJson again = tickets()._toJson();
    EXPECT_EQ(again["zeta"].dump(), R"([1,{"b":null}])");
    EXPECT_EQ(again["custom"], "x");
}

// A rate makes sense only together with its currency, so the table crosses usable and unusable
// values of both.
TEST_F(InvoiceTicketsTest, StoredRateCountsOnlyForTheCurrencyItWasWrittenFor)
{
    InvoiceState& s = openNew();
    struct Case {
        QString json;
        qint64 cid;
        double rate;
    };
    // A rate of 0 or -2 falls back to the currency's price of 5, while 7.25 is kept. The fourth
    // row writes the id with a fraction, such as 2.9 for id 2, which is cut to the whole id. In
    // the last four rows no currency is found, so 7.25 is ignored and the main currency's price
    // applies.
    const Case cases[] = {
        { QStringLiteral(R"({"cid":%1,"rate":0})").arg(usd.cid), usd.cid, 5.0 },
        { QStringLiteral(R"({"cid":%1,"rate":-2})").arg(usd.cid), usd.cid, 5.0 },
        { QStringLiteral(R"({"cid":%1,"rate":7.25})").arg(usd.cid), usd.cid, 7.25 },
        { QStringLiteral(R"({"cid":%1.9,"rate":7.25})").arg(usd.cid), usd.cid, 7.25 },
        { QStringLiteral(R"({"cid":99999,"rate":7.25})"), mainCur.cid, mainCur.price },
        { QStringLiteral(R"({"cid":0,"rate":7.25})"), mainCur.cid, mainCur.price },
        { QStringLiteral(R"({"cid":null,"rate":7.25})"), mainCur.cid, mainCur.price },
        { QStringLiteral(R"({"rate":7.25})"), mainCur.cid, mainCur.price },
    };
    for (const Case& c : cases) {
        resetToDefaults();
        // Set beforehand so that the check below shows a missing key turning the flag off.
        s.rateByHand = true;
        await(tickets()._fromJson(HeldTicket::parse(c.json)));
        ASSERT_TRUE(s.cur) << c.json.toStdString();
        EXPECT_EQ(s.cur->cid, c.cid) << c.json.toStdString();
        EXPECT_EQ(s.rate, c.rate) << c.json.toStdString();
        EXPECT_FALSE(s.rateByHand) << c.json.toStdString();
    }
}

// Separates the fields that a missing key resets from those it leaves alone, then feeds values of
// the wrong kind.
TEST_F(InvoiceTicketsTest, MissingKeysTakeTheirDefaultsAndWholeNumbersAreCut)
{
    const db::ItemView box = boxItem();
    const db::Party party = customer(QStringLiteral("زبون"));
    InvoiceState& s = openNew();
    s.party = party;
    // These values differ from the defaults on purpose. After reading an empty object, a field
    // that was kept can be told from one that was reset.
    s.payId = 77;
    s.wid = 5;
    s.invDisPct = true;
    s.howBill = 2;
    s.noteCtl = QStringLiteral("n");
    s.date = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime);
    await(tickets()._fromJson(TicketJson::object()));
    EXPECT_GT(s.date, QDateTime::currentDateTime().addSecs(-60)) << "now";
    EXPECT_EQ(s.howBill, 1);
    EXPECT_EQ(s.payId, 77) << "kept";
    EXPECT_EQ(s.wid, 5) << "kept";
    EXPECT_TRUE(s.invDisPct) << "kept with a blank header discount";
    EXPECT_EQ(s.party->mid, party.mid) << "kept";
    EXPECT_TRUE(s.noteCtl.isEmpty());
    EXPECT_EQ(s.deliveryId, 0);
    ASSERT_EQ(s.paidRows.size(), 1u);
    EXPECT_EQ(s.paidRows[0].cid, mainCur.cid);
    EXPECT_TRUE(s.paidRows[0].amtCtl.isEmpty());
    EXPECT_EQ(s.changeCid, mainCur.cid);
    EXPECT_TRUE(s.lines.empty());

    // The state still says percent at this point. A discount that is not blank, with no mode
    // beside it, must switch it to an amount, whereas the blank one above left the mode alone.
    await(tickets()._fromJson(TicketJson::parse(R"({"invDis":" 5 "})")));
    EXPECT_FALSE(s.invDisPct) << "an amount when the mode is not written";

    // Fractions are cut toward zero, so 2.9 gives 2 and -3.7 gives -3, not -4. In the payments,
    // the string entry is skipped while the empty object becomes a row with currency 0 and no
    // amount. Of the two lines, the first names an unknown item, and the second has an id with a
    // fraction and an xcenter that is not text.
    const std::string json = QStringLiteral(
        R"({"date":"bad","howBill":2.9,"payId":-3.7,"deliveryId":4,"wid":null,"partyId":99999,"retGuid":"g",)"
        R"("curManual":1,"rateByHand":true,"changeCid":%1,"invDisPct":"yes","paid":[{"cid":2.5,"amt":5},"x",{}],)"
        R"("lines":[{"mid":99999,"qty":1,"price":1},{"mid":%2.9,"qty":2,"price":3,"uid":null,"xcenter":5}]})")
                                 .arg(usd.cid)
                                 .arg(box.mat.mid)
                                 .toStdString();
    await(tickets()._fromJson(TicketJson::parse(json)));
    EXPECT_EQ(s.howBill, 2);
    EXPECT_EQ(s.payId, -3);
    EXPECT_EQ(s.deliveryId, 4);
    EXPECT_EQ(s.wid, 5) << "null keeps the store";
    EXPECT_FALSE(s.party) << "an id that names no party";
    EXPECT_EQ(s.retGuid, QStringLiteral("g"));
    EXPECT_FALSE(s.curManual) << "only the value true";
    EXPECT_TRUE(s.rateByHand);
    EXPECT_EQ(s.changeCid, usd.cid);
    EXPECT_FALSE(s.invDisPct);
    ASSERT_EQ(s.paidRows.size(), 2u);
    EXPECT_EQ(s.paidRows[0].cid, 2);
    EXPECT_EQ(s.paidRows[0].amtCtl, QStringLiteral("5"));
    EXPECT_EQ(s.paidRows[1].cid, 0);
    EXPECT_TRUE(s.paidRows[1].amtCtl.isEmpty());
    ASSERT_EQ(s.lines.size(), 1u) << "a line whose item is gone is skipped";
    EXPECT_EQ(s.lines[0].item.mat.mid, box.mat.mid);
    EXPECT_EQ(s.lines[0].unitNo, 1);
    EXPECT_EQ(s.lines[0].cu, 1.0);
    EXPECT_FALSE(s.lines[0].uid);
    EXPECT_TRUE(s.lines[0].unitName.isEmpty()) << "resolved later";
    EXPECT_TRUE(s.lines[0].answers.empty());
}

// ---- Damaged tickets

TEST_F(InvoiceTicketsTest, DamagedTicketOpensEmptyWithAMessageAndStaysForDeletion)
{
    const db::ItemView box = boxItem();
    // One text that is not JSON, one array instead of an object, then lines lacking mid, qty and
    // price in turn. The first object also carries a note, which shows that valid parts of a
    // damaged ticket are not applied either.
    const QString damaged[] = {
        QStringLiteral("not json"),
        QStringLiteral("[]"),
        QStringLiteral(R"({"note":"n","lines":[{"qty":1,"price":2}]})"),
        QStringLiteral(R"({"lines":[{"mid":%1,"price":2}]})").arg(box.mat.mid),
        QStringLiteral(R"({"lines":[{"mid":%1,"qty":2}]})").arg(box.mat.mid),
    };
    InvoiceState& s = openNew();
    for (const QString& text : damaged) {
        const qint64 hid = hold(text);
        editorOpens(hid);
        EXPECT_FALSE(s.loading) << text.toStdString();
        EXPECT_TRUE(s.lines.empty()) << text.toStdString();
        EXPECT_TRUE(s.noteCtl.isEmpty()) << "nothing of it is applied";
        EXPECT_FALSE(s.ticketId) << "not bound: nothing overwrites or deletes it";
        EXPECT_EQ(snack(), TicketTexts::damaged.of(scope->l())) << text.toStdString();
        ASSERT_TRUE(await(database->posting().heldById(hid))) << text.toStdString();
        EXPECT_EQ(await(database->posting().heldById(hid))->json, text);
    }

    // Switched to from the strip: the cart shown is parked, the damaged ticket is left alone.
    settings->setLocale(QStringLiteral("ar"));
    // The locale was changed just before, so the message is checked in Arabic here after the
    // default language in the loop.
    const qint64 bad = hold(QStringLiteral("{broken"));
    resetToDefaults();
    addLine(box, 2, 5);
    await(tickets().switchTicket(bad));
    EXPECT_FALSE(s.loading);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_FALSE(s.ticketId);
    EXPECT_EQ(snack(),
        QStringLiteral("هذه الفاتورة المعلقة تالفة ولا يمكن فتحها. تبقى في القائمة لتتمكن من حذفها."));
    EXPECT_EQ(await(database->posting().heldById(bad))->json, QStringLiteral("{broken"));
    // Five damaged texts, the broken one and the parked cart make seven rows.
    EXPECT_EQ(held().size(), std::size(damaged) + 2) << "the cart left got its own ticket";

    // A damaged object handed in directly fails and changes nothing.
    s.noteCtl = QStringLiteral("kept");
    // Called outside EXPECT_THROW on purpose: the error has to arrive through the future, not be
    // thrown by the call. The note in the object must not replace the one shown, so checking comes
    // before any field is written.
    QFuture<void> direct = tickets()._fromJson(TicketJson::parse(R"({"note":"x","lines":[{"mid":1}]})"));
    EXPECT_THROW(await(direct), DamagedTicketError);
    EXPECT_EQ(s.noteCtl, QStringLiteral("kept"));
}

// ---- Writing tickets

TEST_F(InvoiceTicketsTest, PersistCreatesUpdatesAndDeletesAnEmptiedTicket)
{
    // Walks one cart through its life as a ticket: the first write creates it and binds the
    // document, the next updates the same row, and a write without lines deletes the row and
    // unbinds the document.
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    s.party = customer(QStringLiteral("زبون"));
    addLine(box, 1, 5);
    await(tickets()._persistTicket());
    ASSERT_TRUE(s.ticketId);
    const qint64 hid = *s.ticketId;
    EXPECT_EQ(await(database->posting().heldById(hid))->label, QStringLiteral("زبون"));

    // Without a party the cart has no name to offer. The update must then leave the stored label
    // in place while the lines are replaced.
    s.party.reset();
    s.lines[0].qty = 4;
    await(tickets()._persistTicket());
    const db::HeldInvoice row = *await(database->posting().heldById(hid));
    EXPECT_EQ(row.label, QStringLiteral("زبون")) << "an empty label keeps the old one";
    EXPECT_EQ(HeldTicket::parse(row.json)["lines"][0]["qty"].dump(), "4.0");
    EXPECT_EQ(s.ticketId, hid);

    s.lines.clear();
    await(tickets()._persistTicket());
    EXPECT_FALSE(s.ticketId);
    EXPECT_FALSE(await(database->posting().heldById(hid)));
    await(tickets()._persistTicket());
    EXPECT_TRUE(held().empty()) << "an empty unbound cart writes nothing";
}

// Uses type 20 to show that holding by hand works for a document that parkOnLeave() would not park
// by itself.
TEST_F(InvoiceTicketsTest, HoldAsksForANameWritesTheTicketAndClosesThePage)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew(20);
    s.party = customer(QStringLiteral("مورد"));
    addLine(box, 1, 5);

    // First round: the dialog offers the party's name, and cancelling must leave no row, no parked
    // mark and no request to close.
    QFuture<void> cancelled = tickets().holdTicket();
    QDialog* ask = waitDialog(QStringLiteral("holdDialog"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Hold"));
    EXPECT_EQ(ask->findChild<QLineEdit*>(QStringLiteral("holdName"))->text(), QStringLiteral("مورد"));
    press(ask, QStringLiteral("cancelButton"));
    await(cancelled);
    EXPECT_TRUE(held(20).empty());
    EXPECT_FALSE(s.parked);
    EXPECT_EQ(closes, 0);

    QFuture<void> held1 = tickets().holdTicket();
    ask = waitDialog(QStringLiteral("holdDialog"));
    // The spaces around the name are there to be trimmed from the label.
    fill(ask, QStringLiteral("holdName"), QStringLiteral("  Table 4  "));
    press(ask, QStringLiteral("holdButton"));
    await(held1);
    const std::vector<db::HeldInvoice> rows = held(20);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Table 4"));
    EXPECT_EQ(rows[0].iType, 20);
    EXPECT_EQ(s.ticketId, rows[0].hid);
    EXPECT_TRUE(s.parked);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(snack(), QStringLiteral("Saved"));

    // A bound ticket held again with the name cleared keeps its label.
    s.parked = false;
    s.lines[0].qty = 3;
    QFuture<void> held2 = tickets().holdTicket();
    ask = waitDialog(QStringLiteral("holdDialog"));
    fill(ask, QStringLiteral("holdName"), QString());
    press(ask, QStringLiteral("holdButton"));
    await(held2);
    const db::HeldInvoice again = *await(database->posting().heldById(rows[0].hid));
    EXPECT_EQ(again.label, QStringLiteral("Table 4"));
    EXPECT_EQ(HeldTicket::parse(again.json)["lines"][0]["qty"].dump(), "3.0");
    EXPECT_EQ(held(20).size(), 1u);
}

// The document must be marked as parked before its write has finished. Otherwise leaving in
// between would see a cart not yet held and write it a second time.
TEST_F(InvoiceTicketsTest, LeavingWhileHoldWritesMakesOneTicket)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 1, 5);
    QFuture<void> holding = tickets().holdTicket();
    QDialog* ask = waitDialog(QStringLiteral("holdDialog"));
    // The worker is held before the button is pressed, so the write is certain to be still waiting
    // when the page is left.
    holdWorker();
    press(ask, QStringLiteral("holdButton"));
    // The write waits behind the held worker; the page is left meanwhile.
    spinUntil([&s] { return s.parked; });
    tickets().parkOnLeave();
    closeScreen();
    releaseWorker();
    // Only the end of the future is waited for here. The screen that started the hold is already
    // deleted, and the write still has to produce its one ticket.
    spinUntil([&holding] { return holding.isFinished(); });
    const std::vector<db::HeldInvoice> rows = held();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(HeldTicket::parse(rows[0].json)["lines"].size(), 1u);
    EXPECT_TRUE(s.parked);
}

TEST_F(InvoiceTicketsTest, LeavingWhileASaveWritesParksNothing)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 1, 5);
    // The save's write waits behind the held worker while the page is left.
    holdWorker();
    // A database call waiting behind the worker takes the place of the save, and the flag is what
    // parkOnLeave() goes by. Both are in place before the page is left, and the flag is cleared
    // only after the call has finished.
    s.saving = true;
    QFuture<qint64> saveWrite = database->posting().nextInvoiceNumber(22);
    tickets().parkOnLeave();
    closeScreen();
    releaseWorker();
    await(saveWrite);
    s.saving = false;
    EXPECT_TRUE(held().empty()) << "the cart sold is not parked as well";
    EXPECT_FALSE(s.parked);
}

// The first switch is stuck behind the held worker when the second is asked for. The second must
// return a finished future at once and leave its target unopened; queueing it would replace the
// empty cart the first one makes.
TEST_F(InvoiceTicketsTest, ASecondSwitchWhileOneRunsDoesNothing)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 3, 5);
    const qint64 other = hold(HeldTicket::encode(tickets()._toJson()));
    holdWorker();
    QFuture<void> first = tickets().switchTicket(std::nullopt);
    QFuture<void> second = tickets().switchTicket(other);
    EXPECT_TRUE(second.isFinished());
    releaseWorker();
    await(first);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_FALSE(s.ticketId);
    EXPECT_EQ(doneLoadings, 1);
    EXPECT_EQ(held().size(), 2u) << "the ticket opened before and the cart left";
}

// Each row starts from a document with one line and changes one condition. Only the unchanged sale
// gets a ticket; the other rows each name a reason to write nothing.
TEST_F(InvoiceTicketsTest, ParkOnLeavingWritesOnlyAnUnparkedNewSaleWithLines)
{
    const db::ItemView box = boxItem();
    struct Case {
        const char* name;
        int type;
        std::function<void(InvoiceState&)> arrange;
        size_t tickets;
    };
    const Case cases[] = {
        { "new sale with lines", 22, [](InvoiceState&) {}, 1 },
        { "no lines", 22, [](InvoiceState& s) { s.lines.clear(); }, 0 },
        { "purchase", 20, [](InvoiceState&) {}, 0 },
        { "sale return", 23, [](InvoiceState&) {}, 0 },
        { "held already", 22, [](InvoiceState& s) { s.parked = true; }, 0 },
        { "loading", 22, [](InvoiceState& s) { s.loading = true; }, 0 },
        { "saved", 22,
            [](InvoiceState& s) {
                s.head = db::InvoiceHead(QStringLiteral("g"), QDateTime::currentDateTime(), 1, 22);
            },
            0 },
    };
    for (const Case& c : cases) {
        // All rows share one database, so tickets left by the row before are removed before the
        // count.
        for (const db::HeldInvoice& row : held(c.type))
            await(database->posting().deleteHeld(row.hid));
        openNew(c.type);
        // The page is gone before the cart is parked, as it can be when leaving. Lines are added
        // to the state alone and need no screen.
        closeScreen();
        addLine(box, 1, 5);
        c.arrange(*state);
        tickets().parkOnLeave();
        EXPECT_EQ(held(c.type).size(), c.tickets) << c.name;
        // The mark ends up set when a ticket was written, and stays set in the row where it was
        // set beforehand. Wrapping the literal in a std::string compares the text and not two
        // pointers.
        EXPECT_EQ(state->parked, c.tickets == 1 || c.name == std::string("held already")) << c.name;
    }

    // Bound to a ticket and emptied: the ticket stays as last written.
    openNew();
    closeScreen();
    addLine(box, 2, 5);
    await(tickets()._persistTicket());
    const qint64 hid = *state->ticketId;
    const QString written = await(database->posting().heldById(hid))->json;
    state->lines.clear();
    // This differs from _persistTicket(), which deletes the ticket of an emptied cart. Leaving the
    // page with no lines keeps the last written text.
    tickets().parkOnLeave();
    EXPECT_EQ(await(database->posting().heldById(hid))->json, written);

    // Bound with lines: the ticket is updated, no second one made.
    addLine(box, 7, 5);
    tickets().parkOnLeave();
    EXPECT_EQ(
        HeldTicket::parse(await(database->posting().heldById(hid))->json)["lines"][0]["qty"].dump(), "7.0");
    EXPECT_EQ(held().size(), 1u);
}

// ---- Switching and deleting

TEST_F(InvoiceTicketsTest, NewTicketOnAnEmptySaleDoesNothing)
{
    // With no lines and no ticket there is nothing to store, so the switch must end at once
    // without a reset or a loading phase.
    InvoiceState& s = openNew();
    // openNew() has already run one reset, so the count is compared with this reading.
    const int runs = defaultsRuns;
    QFuture<void> f = tickets().switchTicket(std::nullopt);
    EXPECT_TRUE(f.isFinished());
    EXPECT_FALSE(s.loading);
    EXPECT_EQ(defaultsRuns, runs);
    EXPECT_EQ(doneLoadings, 0);
    EXPECT_TRUE(held().empty());
}

TEST_F(InvoiceTicketsTest, NewTicketStoresTheLinesAndShowsAnEmptySaleWithTheDefaults)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 2, 5);
    s.setCurrency(usd);
    // Ids unlike the defaults, and a currency other than the main one, make it visible that the
    // new sale starts from defaults and inherits nothing from the cart left.
    s.payId = 999;
    s.wid = 999;
    QFuture<void> f = tickets().switchTicket(std::nullopt);
    // The flag has to be set before the call returns, so it is checked ahead of await().
    EXPECT_TRUE(s.loading) << "only the progress shows while it works";
    await(f);
    const std::vector<db::HeldInvoice> rows = held();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(HeldTicket::parse(rows[0].json)["cid"], usd.cid);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_FALSE(s.ticketId);
    EXPECT_EQ(s.cur->cid, mainCur.cid);
    EXPECT_EQ(s.payId, defaultPay);
    EXPECT_EQ(s.wid, defaultStore);
    EXPECT_FALSE(s.loading);
    EXPECT_EQ(doneLoadings, 1);
}

// Goes back and forth between two tickets. Each switch must write the cart being left into its own
// row before the other one replaces it on screen.
TEST_F(InvoiceTicketsTest, SwitchingKeepsTheTicketLeftAndOpensTheOtherOne)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 9, 5);
    const qint64 other = hold(HeldTicket::encode(tickets()._toJson()), QStringLiteral("Table 4"));
    resetToDefaults();
    addLine(box, 2, 5);
    await(tickets().switchTicket(other));
    EXPECT_EQ(s.ticketId, other);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].qty, 9.0);
    std::vector<db::HeldInvoice> rows = held();
    ASSERT_EQ(rows.size(), 2u);
    // The second row is the unbound cart of 2 pieces, which got its ticket during the switch. Its
    // id is needed to go back to it.
    const qint64 left = rows[1].hid;
    EXPECT_EQ(HeldTicket::parse(rows[1].json)["lines"][0]["qty"].dump(), "2.0");

    // Changed only in the state. Finding 10.0 in the row afterwards proves that the switch wrote
    // it, and the label has to outlast that write although the cart has no party.
    s.lines[0].qty = 10;
    await(tickets().switchTicket(left));
    EXPECT_EQ(s.ticketId, left);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].qty, 2.0);
    EXPECT_EQ(HeldTicket::parse(await(database->posting().heldById(other))->json)["lines"][0]["qty"].dump(),
        "10.0");
    EXPECT_EQ(await(database->posting().heldById(other))->label, QStringLiteral("Table 4"));

    // A ticket gone meanwhile: an empty new ticket bound to its id.
    await(database->posting().deleteHeld(other));
    await(tickets().switchTicket(other));
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.ticketId, other);
    EXPECT_FALSE(s.loading);

    // Nothing while a save writes.
    addLine(box, 1, 5);
    // A switch during a save would replace the lines being saved, so it must return with the
    // binding and the line unchanged.
    s.saving = true;
    await(tickets().switchTicket(left));
    EXPECT_EQ(s.ticketId, other);
    EXPECT_EQ(s.lines.size(), 1u);
}

// Tells apart deleting a ticket that is merely listed, which must not touch the document, and
// deleting the one on screen, which must also reset it.
TEST_F(InvoiceTicketsTest, DeletingTheShownTicketLeavesAnEmptyNewSale)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 1, 5);
    const qint64 otherHid = hold(HeldTicket::encode(tickets()._toJson()));
    // Added after the first cart was stored, so the ticket on screen has two lines and the other
    // ticket one. The count of two below then shows that the cart on screen was not touched.
    addLine(box, 3, 5);
    s.setCurrency(usd);
    await(tickets()._persistTicket());
    const qint64 shown = *s.ticketId;

    // Another ticket: only the table changes.
    const db::HeldInvoice other = *await(database->posting().heldById(otherHid));
    QFuture<void> f = tickets().deleteTicket(other);
    QDialog* question = waitDialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(question, nullptr);
    press(question, QStringLiteral("okButton"));
    await(f);
    EXPECT_FALSE(await(database->posting().heldById(otherHid)));
    EXPECT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.ticketId, shown);

    // Declined: nothing.
    const db::HeldInvoice row = *await(database->posting().heldById(shown));
    f = tickets().deleteTicket(row);
    question = waitDialog(QStringLiteral("confirmDialog"));
    press(question, QStringLiteral("cancelButton"));
    await(f);
    EXPECT_TRUE(await(database->posting().heldById(shown)));
    EXPECT_EQ(s.lines.size(), 2u);

    const int runs = defaultsRuns;
    f = tickets().deleteTicket(row);
    question = waitDialog(QStringLiteral("confirmDialog"));
    press(question, QStringLiteral("okButton"));
    await(f);
    EXPECT_FALSE(await(database->posting().heldById(shown)));
    EXPECT_TRUE(s.lines.empty());
    EXPECT_FALSE(s.ticketId);
    EXPECT_EQ(s.cur->cid, mainCur.cid);
    // Exactly one reset, and the currency is back to the main one although the deleted cart was in
    // USD.
    EXPECT_EQ(defaultsRuns, runs + 1);
    EXPECT_FALSE(s.loading);
    EXPECT_TRUE(held().empty()) << "the deleted ticket is not written again";
}

// A write or a reset that fails is shown; the document is left usable (never loading, never marked
// parked), nothing bound to it can overwrite a ticket, and the operation's future still completes.
TEST_F(InvoiceTicketsTest, AFailedWriteOrResetIsShownAndLeavesTheDocumentUsable)
{
    const db::ItemView box = boxItem();
    // Renaming the table makes statements on it fail with a real database error. Renaming it back
    // leaves its rows as they were, so they can be counted afterwards.
    auto failWrites = [this](bool fail) {
        await(database->run([fail](db::DbContext& c) {
            c.execute(fail ? QStringLiteral("ALTER TABLE tblTavloHeld RENAME TO tblTavloHeldAway")
                           : QStringLiteral("ALTER TABLE tblTavloHeldAway RENAME TO tblTavloHeld"));
        }));
    };
    struct Case {
        const char* name;
        bool writeFails;
        bool resetFails;
        bool bound; // the document is in a ticket before
        std::function<QFuture<void>()> act;
        size_t lines;
        size_t tickets;
    };
    // The last two numbers are the lines left in the document and the tickets left in the table.
    // If the write fails, the cart exists only on screen, so its line must stay: 1 and 0. If the
    // reset fails after the write, the cart is already stored and must leave the screen: 0 and 1.
    // After a delete both are gone.
    const Case cases[] = {
        { "a switch whose write fails keeps the document", true, false, false,
            [this] { return tickets().switchTicket(std::nullopt); }, 1, 0 },
        { "a switch whose reset fails drops what it left, unbound", false, true, false,
            [this] { return tickets().switchTicket(std::nullopt); }, 0, 1 },
        { "deleting the shown ticket with a failing reset leaves no lines", false, true, true,
            [this] {
                QFuture<void> f
                    = tickets().deleteTicket(*await(database->posting().heldById(*state->ticketId)));
                press(waitDialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
                return f;
            },
            0, 0 },
        { "a hold whose write fails stays open", true, false, false,
            [this] {
                QFuture<void> f = tickets().holdTicket();
                press(waitDialog(QStringLiteral("holdDialog")), QStringLiteral("holdButton"));
                return f;
            },
            1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const db::HeldInvoice& row : held())
            await(database->posting().deleteHeld(row.hid));
        InvoiceState& s = openNew();
        // Messages and dialogs of the round before are cleared, so a round cannot pass on an old
        // message or answer an old dialog.
        snackBar->hide();
        host.dialogs.clear();
        // fails is copied because each round needs its own value, while box outlives the loop and
        // is taken by reference. The leftover line checks that a failed reset does not leave a
        // half-filled cart behind.
        tickets().defaults = [this, &box, fails = c.resetFails] {
            resetToDefaults();
            if (!fails)
                return QtFuture::makeReadyFuture();
            addLine(box, 1, 5); // what the reset left behind
            return QtFuture::makeExceptionalFuture(
                std::make_exception_ptr(std::runtime_error("no defaults")));
        };
        addLine(box, 2, 5);
        if (c.bound)
            await(tickets()._persistTicket());
        // The table is broken only after the bound case has written its ticket, and it is restored
        // before held() counts the rows.
        if (c.writeFails)
            failWrites(true);
        QFuture<void> f = c.act();
        // The failure has to reach the user as a message. The future itself must finish without an
        // exception, whichever step failed.
        EXPECT_NO_THROW(await(f));
        if (c.writeFails)
            failWrites(false);
        EXPECT_FALSE(s.loading);
        EXPECT_FALSE(s.parked) << "leaving the page parks the document";
        EXPECT_FALSE(snack().isEmpty());
        EXPECT_EQ(s.lines.size(), c.lines);
        EXPECT_FALSE(s.ticketId) << "nothing bound can overwrite a ticket";
        EXPECT_EQ(held().size(), c.tickets);
        EXPECT_EQ(closes, 0);
    }
}

// A load that finishes after its screen was deleted must not write into the state, which lives
// longer than the screen.
TEST_F(InvoiceTicketsTest, NothingHappensOnceTheScreenIsGone)
{
    const db::ItemView box = boxItem();
    InvoiceState& s = openNew();
    addLine(box, 4, 5);
    const qint64 hid = hold(HeldTicket::encode(tickets()._toJson()));
    resetToDefaults();
    s.ticketId = hid;
    // Holding the worker keeps the load's query waiting until the screen is gone, so the answer is
    // certain to arrive too late.
    holdWorker();
    QFuture<void> loading = tickets().loadTicket(hid);
    closeScreen();
    releaseWorker();
    spinUntil([&loading] { return loading.isFinished(); });
    // Gives callbacks still in the event loop time to run, so that a late change to the lines
    // would show up in the checks below.
    spinFor(20);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.ticketId, hid);
}

} // namespace
} // namespace tavlo::test
