/*
 * Saves invoices through the real editor against a test database and judges each save by what it
 * leaves behind. A test opens an editor, fills the shared `state`, awaits `save()` and then reads
 * the last message, the close results, the next free number and the stored rows. Where a dialog is
 * expected, the returned future is held back, the dialog answered, and the future awaited after
 * that. Opening another editor goes with deleting the previous `page`, while the database, the
 * settings, `closes` and the host's dialog list carry over, so loops clear or count them from a
 * starting value.
 */
#include "editor_fixture.h"

#include "devices/device_fakes.h"
#include "support/frozen_scheduler.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/paid_info.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_service.h"

#include <QLineEdit>

#include <functional>

namespace tavlo::test {
namespace {

// Adds items with known prices and stock behaviour to the editor fixture. `soap()` and `service()`
// are saved on first use and then reused, so repeated calls within a test mean the same item.
// `pen()` and `box()` save new rows on every call, so a test that needs the same one twice must
// keep the returned view.
class InvoiceSaveTest : public EditorTest {
public:
    // Saved without stock. A test that wants some in store posts a kind 20 document first; without
    // one, selling a single piece already raises the stock question.
    db::ItemView soap()
    {
        if (!_soap)
            _soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
        return *_soap;
    }
    // An item without stock, so that no stock question comes up.
    db::ItemView service()
    {
        if (!_service) {
            db::MatsCompanion row;
            row.aNa = QStringLiteral("خدمة");
            row.code = QStringLiteral("srv");
            row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
            // `pen()` sets the same value, which keeps its lines out of the stock check too.
            // `box()` leaves the field alone and is counted.
            row.isMat = 11;
            _service = saveItem(std::move(row), 10);
        }
        return *_service;
    }
    // An item with one required attribute.
    db::ItemView pen()
    {
        db::XCentersCompanion attribute;
        attribute.guid = db::newGuid();
        attribute.aNa = QStringLiteral("اللون");
        attribute.type = 2;
        attribute.required = 1;
        // The attribute is saved before the item because the item refers to it by the id the
        // database hands out here.
        const qint64 id = await(database->catalogue().saveXCenter(std::move(attribute), {}));
        db::MatsCompanion row;
        row.aNa = QStringLiteral("قلم");
        row.code = QStringLiteral("pen");
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        row.isMat = 11;
        // The item lists its attributes as a JSON array of ids: an id of 7 becomes [{"Id":7}].
        row.xCenterList = QStringLiteral(R"([{"Id":%1}])").arg(id);
        // Kept so that a test can answer the attribute. A second `pen()` overwrites it, after
        // which answers built from it fit the newer pen.
        _colour = id;
        return saveItem(std::move(row), 10);
    }
    // A box of 12 pieces to the carton, `stock` pieces in the main store bought at `cost`.
    db::ItemView box(double price = 1, double cartonPrice = 12, double stock = 13, double cost = 1)
    {
        db::MatsCompanion row;
        row.aNa = QStringLiteral("علبة");
        row.code = QStringLiteral("box");
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        row.uid2 = await(database->catalogue().unitIdByName(QStringLiteral("كرتونة")));
        // The second unit holds 12 of the first, so stock and stored quantities of a carton line
        // are 12 times what the line shows.
        row.cu2 = 12;
        const db::ItemView item = saveItem(std::move(row), price, 0, cartonPrice);
        // Posted after the item is saved, since the stock comes from a document line that refers
        // to it.
        post(20, item, stock, cost);
        return item;
    }
    // How many rows the table holds.
    qint64 rowsOf(const QString& table)
    {
        return await(database->run([table](db::DbContext& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        }));
    }

    std::optional<db::ItemView> _soap;
    std::optional<db::ItemView> _service;
    // The required attribute of the last pen().
    qint64 _colour = 0;
};

// One refused save: `arrange` spoils a freshly opened document and `message` gives the text
// expected for a language. The text is a function because it differs by language and some of it is
// formatted with `Fmt` when asked for.
struct CheckCase {
    const char* name;
    std::function<void(InvoiceSaveTest&, InvoiceState&)> arrange;
    std::function<QString(const QString& lang)> message;
};

// Every language other than "en" gets the Arabic text; the tests pass "en" and "ar".
QString both(const QString& lang, const QString& en, const QString& ar)
{
    return lang == u"en" ? en : ar;
}

// Runs the whole table once per language on one database. Since no pass may write, the next number
// must still be 1 after every one of them, and a single leaked sale would fail all the passes that
// follow.
TEST_F(InvoiceSaveTest, EachCheckRefusesWithItsMessageInTheUiLanguageAndWritesNothing)
{
    const std::vector<CheckCase> cases = {
        { "no lines", [](InvoiceSaveTest&, InvoiceState&) {},
            [](const QString& l) { return both(l, "Add at least one line", "أضف سطراً واحداً على الأقل"); } },
        { "credit without party",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.howBill = 2;
            },
            [](const QString& l) {
                return both(l, "A credit invoice needs a customer or supplier",
                    "الفاتورة الآجلة تحتاج زبوناً أو مورداً");
            } },
        { "quantity zero", [](InvoiceSaveTest& t, InvoiceState&) { t.addLine(t.service(), 0, 10); },
            [](const QString& l) {
                return both(l, "line 1 (خدمة): the quantity must be more than zero",
                    "السطر 1 (خدمة): الكمية يجب أن تكون أكبر من صفر");
            } },
        { "barcode in the quantity of line 2",
            [](InvoiceSaveTest& t, InvoiceState&) {
                // The first line is valid, so the message has to find and number the second one.
                t.addLine(t.service(), 1, 10);
                t.addLine(t.service(), 6281000123, 10);
            },
            [](const QString& l) {
                const QString q = Fmt::qty(6281000123);
                return both(l, "line 2 (خدمة): quantity " + q + " too large (barcode scanned in?)",
                    "السطر 2 (خدمة): الكمية " + q + " كبيرة جداً (باركود في خانة الكمية؟)");
            } },
        { "each line through all three before the next",
            [](InvoiceSaveTest& t, InvoiceState&) {
                t.addLine(t.service(), 1, -1);
                t.addLine(t.service(), 0, 10);
            },
            [](const QString& l) {
                const QString p = Fmt::qty(-1);
                return both(l, "line 1 (خدمة): the price " + p + " is not acceptable",
                    "السطر 1 (خدمة): السعر " + p + " غير مقبول");
            } },
        { "rate zero",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.rate = 0;
            },
            [](const QString& l) {
                return both(l, "The rate must be above zero", "سعر الصرف يجب أن يكون أكبر من صفر");
            } },
        { "line discount over the gross",
            [](InvoiceSaveTest& t, InvoiceState&) { t.addLine(t.service(), 1, 10, 10.006); },
            [](const QString& l) {
                return both(l, "Discount on خدمة exceeds the line", "الخصم على خدمة أكبر من قيمة السطر");
            } },
        { "percent over 100",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.invDisPct = true;
                s.invDisCtl = "100.5";
            },
            [](const QString& l) {
                return both(l, "A percentage cannot be over 100", "لا يمكن أن تتجاوز النسبة 100");
            } },
        { "amount over the base",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.invDisPct = false;
                // One cent over the base of 10. The flag is set to false explicitly so that the
                // text is read as an amount and not as 10.01 percent.
                s.invDisCtl = "10.01";
            },
            [](const QString& l) {
                return both(l, "The discount is more than the amount", "الخصم أكبر من المبلغ");
            } },
        { "paid a cent short",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                // 10 is due, so this is 0.01 short and refused. 9.996, which is 0.004 short,
                // passes in the test of the limits.
                s.paidRows.at(0).amtCtl = "9.99";
            },
            [](const QString& l) {
                return both(l, "Paid is less than the net.", "المدفوع أقل من الصافي.");
            } },
        { "required attribute without answer",
            [](InvoiceSaveTest& t, InvoiceState&) { t.addLine(t.pen(), 1, 10); },
            [](const QString& l) { return both(l, "قلم: اللون (Required)", "قلم: اللون (إلزامي)"); } },
        { "credit limit",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.howBill = 2;
                // A new customer with a limit of 5 is made in each language pass, so the balance
                // in the message is this sale's 10 alone.
                s.party = t.partyRow(t.party(QStringLiteral("زبون"), 5));
            },
            [](const QString& l) {
                const QString x = Fmt::money(10);
                const QString y = Fmt::money(5);
                return both(l, "زبون: balance " + x + " over the credit limit " + y,
                    "زبون: الرصيد " + x + " يتجاوز سقف الدين " + y);
            } },
    };
    for (const QString& lang : { QStringLiteral("en"), QStringLiteral("ar") }) {
        // Set before the editor opens and before `message` is called, so that the editor's text
        // and the expected text use the same language.
        settings->setLocale(lang);
        for (const CheckCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + lang.toStdString());
            InvoiceEditor& e = openEditor(22);
            c.arrange(*this, *state);
            await(e.save());
            EXPECT_EQ(snack(), c.message(lang));
            EXPECT_FALSE(e.saveRunning());
            EXPECT_FALSE(state->saving);
            // A head appears in the state once a sale is stored, so its absence shows that the
            // editor still holds an unsaved document.
            EXPECT_FALSE(state->head);
            EXPECT_TRUE(closes.empty());
            EXPECT_EQ(nextNumber(22), 1) << "nothing was written";
            // The page goes before the next pass opens its own editor. Nothing may use `e` or
            // `state` after this until `openEditor` has run again.
            delete page;
        }
    }
}

// One editor is refused three times. Before each further save the earlier fault is repaired and
// the fold is shut, so an open fold can have come from the save just made and from nothing else.
TEST_F(InvoiceSaveTest, FoldsOpenForTheChecksThatNameThem)
{
    InvoiceEditor& e = openEditor(22);
    addLine(service(), 1, 10);
    state->howBill = 2;
    await(e.save());
    EXPECT_TRUE(state->headerOpen);
    state->howBill = 1;
    state->headerOpen = false;
    // NaN is neither above nor below zero, so a plain test for a rate of zero or less would let it
    // through. It has to be refused like a rate of zero.
    state->rate = std::nan("");
    await(e.save());
    EXPECT_TRUE(state->headerOpen);
    state->rate = 1;
    state->_totalsOpen = false;
    // Read as an amount, 11 is more than the 10 of the single line, so the discount check refuses
    // and opens the totals.
    state->invDisCtl = "11";
    await(e.save());
    EXPECT_TRUE(state->_totalsOpen);
}

// The counterpart to the refusals: values lying on or just inside a limit must be saved. The edges
// share a database and each one posts a sale, so the numbers run 1, 2, 3 and so on through the
// loop.
TEST_F(InvoiceSaveTest, LimitsOfTheChecksLetTheSaveThrough)
{
    struct Edge {
        const char* name;
        std::function<void(InvoiceSaveTest&, InvoiceState&)> arrange;
        // Compared for emptiness and not for content: "" expects no stored payment breakdown, and
        // any other text expects that there is one.
        QString paidJson;
    };
    const std::vector<Edge> edges = {
        { "price of exactly 1e12", [](InvoiceSaveTest& t, InvoiceState&) { t.addLine(t.service(), 1, 1e12); },
            "" },
        // A second line keeps the header discount's base above zero.
        { "line discount of the gross plus half a cent",
            [](InvoiceSaveTest& t, InvoiceState&) {
                t.addLine(t.service(), 1, 10, 10 + 0.005);
                t.addLine(t.service(), 1, 10);
            },
            "" },
        { "header discount of 100 percent",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                s.invDisPct = true;
                // The whole base of 10 is taken off, leaving a net of zero, and that is still a
                // sale that can be saved.
                s.invDisCtl = "100";
            },
            "" },
        { "paid 0.004 short",
            [](InvoiceSaveTest& t, InvoiceState& s) {
                t.addLine(t.service(), 1, 10);
                // 0.004 below the 10 due counts as paid. The typed amount still differs from the
                // net, and the head is expected to carry a breakdown.
                s.paidRows.at(0).amtCtl = "9.996";
            },
            "x" },
    };
    qint64 number = 1;
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        // `closes` gathers results across editors, so without this the second edge would find two
        // entries.
        closes.clear();
        InvoiceEditor& e = openEditor(22);
        edge.arrange(*this, *state);
        await(e.save());
        // An assertion and not an expectation, because the lines after it dereference the head.
        ASSERT_TRUE(state->head);
        EXPECT_EQ(state->head->iNum, number++);
        EXPECT_EQ(closes, std::vector<bool> { true });
        EXPECT_EQ(snack(), "Saved");
        const db::InvoiceHead stored = *await(database->posting().invoiceByGuid(state->head->guid));
        EXPECT_EQ(stored.paidJson.isEmpty(), edge.paidJson.isEmpty()) << stored.paidJson.toStdString();
        delete page;
    }
}

// Follows one credit sale from the editor's units into the stored rows and back. The line is
// entered in cartons and stored in pieces, and a second save after reopening must find the same
// head and line by their guids.
TEST_F(InvoiceSaveTest, WritesTheHeadAndLinesInBaseUnitsAndReopensTheSame)
{
    settings->setTaxEnabled(true);
    settings->setSaleTaxRate(15);
    const db::ItemView box = this->box(10, 120, 100, 5);
    const qint64 customer = party(QStringLiteral("زبون"));

    InvoiceEditor& e = openEditor(22);
    // Two cartons of 12 at 120 each with a 10 percent line discount. In pieces that is 2 × 12 = 24
    // at 120 / 12 = 10.
    state->lines.emplace_back(box, 2, 12, std::nullopt, QStringLiteral("كرتونة"), 2, 120, 15, 0, 10.0);
    state->lines.back().answers = {};
    state->howBill = 2;
    state->party = partyRow(customer);
    // The surrounding spaces are dropped on saving; the head is expected to hold "note".
    state->noteCtl = "  note  ";
    state->invDisPct = true;
    state->invDisCtl = "5";
    await(e.save());
    ASSERT_TRUE(state->head);
    const db::InvoiceHead h = *await(database->posting().invoiceByGuid(state->head->guid));
    EXPECT_EQ(h.howBill, 2);
    EXPECT_EQ(h.payId, 0) << "a credit document has no cash box";
    EXPECT_EQ(h.csId, customer);
    EXPECT_EQ(h.iDoc, "note");
    EXPECT_EQ(h.disPct, 5.0);
    EXPECT_EQ(h.taxRate, 15.0);
    EXPECT_EQ(h.paidJson, "") << "only a cash sale carries a breakdown";
    // The stored total must agree with what the editor shows, with line discount, header discount
    // and tax all worked in.
    EXPECT_DOUBLE_EQ(h.total, state->total());
    const std::vector<db::MatMove> lines = await(database->posting().linesOf(h.guid));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].quant, 24.0);
    EXPECT_EQ(lines[0].price, 10.0);
    EXPECT_EQ(lines[0].unit, 2);
    EXPECT_EQ(lines[0].cu, 12.0);
    EXPECT_EQ(lines[0].disPct, 10.0);
    // The percentage is stored along with the amount it comes to: 10 percent of 2 × 120 = 240 is
    // 24. The header's 5 percent is kept in the head and is not spread into this figure.
    EXPECT_EQ(lines[0].dis, 24.0);
    EXPECT_EQ(lines[0].mode, -1);
    EXPECT_FALSE(lines[0].xCenter);

    // Saved again from a reopened editor: the same invoice and line, not a second one.
    const QString lnGuid = lines[0].lnGuid;
    delete page;
    openEditor(22, h.guid);
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].lnGuid, lnGuid);
    await(editor->save());
    // Two saves have used one number, so the second one updated the invoice in place.
    EXPECT_EQ(nextNumber(22), 2);
    const std::vector<db::MatMove> again = await(database->posting().linesOf(h.guid));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].lnGuid, lnGuid);
}

TEST_F(InvoiceSaveTest, ResavingACreditSaleDoesNotCountItsOwnAmountTwice)
{
    const qint64 customer = party(QStringLiteral("زبون"), 100);
    InvoiceEditor& first = openEditor(22);
    // 8 × 10 = 80, within the limit of 100, so the first sale is stored and becomes the customer's
    // balance.
    addLine(service(), 8, 10);
    state->howBill = 2;
    state->party = partyRow(customer);
    await(first.save());
    ASSERT_EQ(closes, std::vector<bool> { true });
    ASSERT_EQ(await(database->ledger().partyBalance(customer)), 80.0);
    // Taken out of the state before the page is deleted, because the next editor is opened by this
    // guid.
    const QString guid = state->head->guid;
    delete page;

    closes.clear();
    InvoiceEditor& again = openEditor(22, guid);
    // The balance of 80 already contains this sale. Adding its 80 again would give 160 and a
    // refusal, so the check has to leave out what the stored version put on the account.
    await(again.save());
    EXPECT_EQ(closes, std::vector<bool> { true }) << snack().toStdString();

    // A second sale on the same account still counts what the first one owes.
    delete page;
    closes.clear();
    InvoiceEditor& second = openEditor(22);
    // 3 × 10 = 30 on top of the 80 owed makes 110, over the limit of 100. This time the 80 belongs
    // to another invoice and must count.
    addLine(service(), 3, 10);
    state->howBill = 2;
    state->party = partyRow(customer);
    await(second.save());
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(snack(), "زبون: balance " + Fmt::money(110) + " over the credit limit " + Fmt::money(100));
}

// Covers requests that arrive while a save is suspended in its question. They must return at once
// without queuing, asking, printing or posting, and leave the first save to finish normally.
TEST_F(InvoiceSaveTest, ASecondSaveWhileTheFirstWaitsInADialogPostsNothing)
{
    post(20, soap(), 3, 5);
    InvoiceEditor& e = openEditor(22);
    addLine(soap(), 5, 10);
    // Not awaited here: with 3 in store and 5 on the line this save stops at the stock question,
    // and waiting for it before the answer would block the test.
    QFuture<void> first = e.save();
    QDialog* question = waitDialog("stockWarningDialog");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(e.saveRunning());
    // The two calls differ in the print flag, so it is also shown that a refused save does not
    // pass its print request on to the running one.
    QFuture<void> second = e.save();
    QFuture<void> third = e.save(true);
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(host.dialogs.size(), 1) << "the second request asks nothing";
    press(question, "continueButton");
    await(first);
    EXPECT_EQ(nextNumber(22), 2) << "one invoice";
    EXPECT_EQ(closes, std::vector<bool> { true });
    EXPECT_TRUE(printed.empty()) << "the refused request's print is not done";
    EXPECT_FALSE(e.saveRunning());
    EXPECT_FALSE(state->saving);
}

// Walks one editor through a refusal, a cancelled question, a failed write and finally a good
// save. A guard left set on any of these ways would make the next `save()` return without doing
// anything.
TEST_F(InvoiceSaveTest, TheGuardIsLiftedOnEveryWayOut)
{
    post(20, soap(), 3, 5);
    InvoiceEditor& e = openEditor(22);
    // A refused check.
    await(e.save());
    EXPECT_FALSE(e.saveRunning());
    // The stock question cancelled.
    addLine(soap(), 5, 10);
    QFuture<void> asked = e.save();
    press(waitDialog("stockWarningDialog"), "cancelButton");
    await(asked);
    EXPECT_FALSE(e.saveRunning());
    EXPECT_EQ(nextNumber(22), 1);
    // A failing write: the database refuses the head of a deleted invoice.
    state->lines.clear();
    addLine(service(), 1, 10);
    // A separate sale is posted and deleted so that its head can be planted in the open editor.
    // The editor was opened on a new document and so is not read-only, which lets the save reach
    // the database before it is refused.
    db::InvoiceHead gone = post(22, service(), 1, 10);
    await(database->posting().deleteInvoice(gone.guid));
    state->head = *await(database->posting().invoiceByGuid(gone.guid));
    await(e.save());
    EXPECT_FALSE(e.saveRunning());
    EXPECT_FALSE(state->saving);
    EXPECT_TRUE(closes.empty());
    // And the next save goes through.
    state->head.reset();
    await(e.save());
    // `closes` was not cleared during the test, so the single entry also shows that none of the
    // three failed attempts closed the editor.
    EXPECT_EQ(closes, std::vector<bool> { true });
}

// Stock is summed per item over all lines in base units. The two box lines pass one by one, as 2
// and 12 of 13, and fall short together at 14. Soap uses up exactly its 5 and is not named, since
// zero is not negative.
TEST_F(InvoiceSaveTest, StockIsCheckedInBaseUnitsWithoutWhatTheStoredSaleTook)
{
    const db::ItemView box = this->box(10, 120, 13, 5);
    post(20, soap(), 5, 5);

    // 2 pieces and a carton of 12 are 14 of the 13 in store; the service never counts.
    InvoiceEditor& e = openEditor(22);
    addLine(box, 2, 10);
    state->lines.emplace_back(box, 2, 12, std::nullopt, QStringLiteral("كرتونة"), 1, 120, 0);
    addLine(service(), 100, 10);
    addLine(soap(), 5, 10);
    QFuture<void> saving = e.save();
    QDialog* question = waitDialog("stockWarningDialog");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>("stockWarningText")->text(), "Stock will go negative for: علبة");
    press(question, "continueButton");
    await(saving);
    ASSERT_EQ(closes, std::vector<bool> { true });
    const QString guid = state->head->guid;
    delete page;

    // The stored sale took the soap already: saving it again asks nothing.
    closes.clear();
    // The host keeps answered dialogs in its list, so the second save is measured against this
    // count and not against zero.
    const int asked = host.dialogs.size();
    InvoiceEditor& again = openEditor(22, guid);
    // Removes both box lines and leaves the service and the soap. The store now holds 0 soap, and
    // without giving back the 5 this sale took, the line would look like 5 too many.
    state->lines.erase(state->lines.begin(), state->lines.begin() + 2);
    await(again.save());
    EXPECT_EQ(host.dialogs.size(), asked);
    EXPECT_EQ(closes, std::vector<bool> { true });
}

// Neither item has been bought, so one piece of each goes below zero and both are named, in the
// order of their lines.
TEST_F(InvoiceSaveTest, TheStockQuestionInArabicJoinsNamesWithAnArabicComma)
{
    settings->setLocale("ar");
    const db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("222"), 10);
    InvoiceEditor& e = openEditor(22);
    addLine(soap(), 1, 10);
    addLine(cheese, 1, 10);
    QFuture<void> saving = e.save();
    QDialog* question = waitDialog("stockWarningDialog");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(
        question->findChild<QLabel*>("stockWarningText")->text(), "سيصبح المخزون سالباً للمواد: صابون، جبنة");
    EXPECT_EQ(question->findChild<QPushButton*>("continueButton")->text(), "متابعة على أي حال");
    // Dismissing the dialog without a button counts as cancelling: nothing is posted and the
    // number stays at 1.
    question->reject();
    await(saving);
    EXPECT_EQ(nextNumber(22), 1);
}

TEST_F(InvoiceSaveTest, OnlyANewCashSaleOpensTheDrawerAndTellsTheDisplay)
{
    settings->setDrawerMode("serial");
    settings->setCustDispEnabled(true);
    // The display is one instance for the whole process and its count may include other tests, so
    // the checks below look at the difference.
    const int doneBefore = CustDisplay::instance().salesDone();

    InvoiceEditor& e = openEditor(22);
    addLine(service(), 1, 10);
    // Pays 15 on a sale of 10, so the customer is due change and the drawer has a reason to open.
    state->paidRows.at(0).amtCtl = "15";
    await(e.save());
    EXPECT_EQ(kicks, 1);
    EXPECT_EQ(CustDisplay::instance().salesDone(), doneBefore + 1);
    const QString guid = state->head->guid;
    delete page;

    // The same cash sale saved again: no drawer, no "sale done".
    openEditor(22, guid);
    await(editor->save());
    // The results add up over the editors of this test: two here, four at the end, one for each
    // save that went through.
    EXPECT_EQ(closes, (std::vector<bool> { true, true }));
    EXPECT_EQ(kicks, 1);
    EXPECT_EQ(CustDisplay::instance().salesDone(), doneBefore + 1);
    delete page;

    // A credit sale never opens it; with "drawerOnCashSale" off a cash sale does not either.
    openEditor(22);
    addLine(service(), 1, 10);
    state->howBill = 2;
    state->party = partyRow(party(QStringLiteral("زبون")));
    await(editor->save());
    delete page;
    settings->setDrawerOnCashSale(false);
    openEditor(22);
    addLine(service(), 1, 10);
    await(editor->save());
    // Still the one pulse of the first sale after the resave, the credit sale and the cash sale
    // with the setting off.
    EXPECT_EQ(kicks, 1);
    EXPECT_EQ(closes.size(), 4u);
}

// The pulse comes after the sale is stored, so its failure is a message and nothing more: the
// number is used, the receipt is printed and the editor closes as saved.
TEST_F(InvoiceSaveTest, ADrawerFailureIsShownAndTheSaveStillCounts)
{
    settings->setDrawerMode("serial");
    drawerFails = true;
    InvoiceEditor& e = openEditor(22);
    addLine(service(), 1, 10);
    await(e.save(true));
    // The fake counts the attempt even though it then fails.
    EXPECT_EQ(kicks, 1);
    EXPECT_TRUE(snack().startsWith("Could not open the drawer: ")) << snack().toStdString();
    EXPECT_EQ(closes, std::vector<bool> { true });
    ASSERT_EQ(printed.size(), 1u) << "save and print";
    EXPECT_EQ(printed[0].paper, "thermal");
    EXPECT_EQ(printed[0].number, 1);
}

TEST_F(InvoiceSaveTest, ASaleSavedWhileTheSchedulerIsFrozenStaysSavedAndTheEditorGoesOn)
{
    // A print scheduler that stopped answering held the save-and-print, and with it the editor,
    // for as long as it slept. The direct print now fails in its time with the reason.
    test::FrozenScheduler frozen;
    // The printer is set up as address and name. The failure message below quotes the name, so the
    // user sees the printer as it is called in the settings.
    settings->set(QStringLiteral("receiptPrinterUrl"), QStringLiteral("TavloTest"));
    settings->set(QStringLiteral("receiptPrinterName"), QStringLiteral("Counter printer"));
    InvoiceEditor& e = openEditor(22);
    const QString scheduler = frozen.path();
    // Replaces the fixture's roll output with the real print path, pointed at the frozen scheduler
    // and given 500 milliseconds to get an answer. The path is captured by value, so the callback
    // does not depend on the local string.
    e.output.roll = [scheduler](const Settings& s, const ReceiptDoc& doc, int copies, bool rtl) {
        auto printer = std::make_shared<SystemPrintService>(
            nullptr, nullptr, PrintSystem { scheduler, std::chrono::milliseconds(500) });
        return PdfService(s, std::move(printer)).printRoll(doc, copies, rtl);
    };
    addLine(service(), 2, 10);
    await(e.save(true), 120000);
    // The sale is written before printing starts, so a print that fails cannot take it back.
    EXPECT_EQ(nextNumber(22), 2) << "the sale is saved";
    EXPECT_EQ(snack(),
        R"~(Printing failed: The print system did not answer in time; the job for "Counter printer" was not sent)~");
    EXPECT_EQ(closes, std::vector<bool> { true }) << "the save ran to its end";
}

TEST_F(InvoiceSaveTest, TheDrawerOnDemandAsksForThePasswordWhenOneIsSet)
{
    InvoiceEditor& e = openEditor(22);
    // With no password set the pulse is sent straight away and no dialog opens.
    await(e.openDrawer());
    EXPECT_EQ(kicks, 1);
    EXPECT_EQ(snack(), "Drawer pulse sent");

    settings->setPassword("1234");
    QFuture<void> wrong = e.openDrawer();
    QDialog* prompt = waitDialog("passwordDialog");
    ASSERT_NE(prompt, nullptr);
    fill(prompt, "passwordInput", "9999");
    press(prompt, "okButton");
    await(wrong);
    EXPECT_EQ(kicks, 1);

    QFuture<void> right = e.openDrawer();
    prompt = waitDialog("passwordDialog");
    // The first prompt has the same object name and stays in the host's list, so a search by name
    // may return that one. Waiting for a second entry and taking the last one gets the new prompt.
    spinUntil([&] { return host.dialogs.size() == 2; });
    prompt = host.last();
    fill(prompt, "passwordInput", "1234");
    press(prompt, "okButton");
    await(right);
    EXPECT_EQ(kicks, 2);

    // The password is right this time, so the message comes from the drawer itself. The locale is
    // changed with the editor already open and must apply to the next message.
    drawerFails = true;
    settings->setLocale("ar");
    QFuture<void> failing = e.openDrawer();
    spinUntil([&] { return host.dialogs.size() == 3; });
    fill(host.last(), "passwordInput", "1234");
    press(host.last(), "okButton");
    await(failing);
    EXPECT_TRUE(snack().startsWith("تعذّر فتح الدرج: ")) << snack().toStdString();
}

// Saving and deleting are both turned away in the editor, before any question or write, while
// printing still works with the stored number.
TEST_F(InvoiceSaveTest, ADeletedInvoiceOpensForViewingAndPrintingOnly)
{
    const db::InvoiceHead stored = post(22, service(), 2, 10);
    await(database->posting().deleteInvoice(stored.guid));

    InvoiceEditor& e = openEditor(22, stored.guid);
    EXPECT_TRUE(e.readOnly());
    ASSERT_TRUE(state->head);
    EXPECT_EQ(state->head->isDelete, 1);
    EXPECT_EQ(snack(), "This invoice is deleted: it can be viewed and printed, not changed");

    await(e.save());
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(snack(), "This invoice is deleted: it can be viewed and printed, not changed");
    await(e.deleteRow());
    EXPECT_EQ(host.dialogs.size(), 0) << "no delete question";
    // The deleted invoice was number 1 and keeps it; a number is not given out again after a
    // deletion.
    EXPECT_EQ(nextNumber(22), 2);

    await(e.print(QStringLiteral("a4")));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].paper, "a4");
    EXPECT_EQ(printed[0].number, stored.iNum);

    settings->setLocale("ar");
    // The same open editor refuses again, now in Arabic, so the message is composed at the time of
    // the call and not when the editor opened.
    await(e.save());
    EXPECT_EQ(snack(), "هذه الفاتورة محذوفة: يمكن عرضها وطباعتها دون تعديلها");
}

TEST_F(InvoiceSaveTest, DeleteAsksAndClosesWithoutResult)
{
    const db::InvoiceHead stored = post(22, service(), 2, 10);
    InvoiceEditor& e = openEditor(22, stored.guid);
    EXPECT_FALSE(e.readOnly());
    QFuture<void> no = e.deleteRow();
    QDialog* question = waitDialog("confirmDialog");
    ASSERT_NE(question, nullptr);
    press(question, "cancelButton");
    await(no);
    // Cancelling must leave the stored row as it was, not just keep the editor open.
    EXPECT_FALSE(await(database->posting().invoiceByGuid(stored.guid))->isDelete);

    QFuture<void> yes = e.deleteRow();
    spinUntil([&] { return host.dialogs.size() == 2; });
    press(host.last(), "okButton");
    await(yes);
    EXPECT_EQ(await(database->posting().invoiceByGuid(stored.guid))->isDelete, 1);
    // Closed with false, which tells the caller that no saved invoice came out of it. The
    // cancelled attempt added no entry.
    EXPECT_EQ(closes, std::vector<bool> { false });
}

// The list holds a rate of 2 and the document a typed 2.5, and the difference brings up the offer.
// Accepting it updates the list, and the invoice is saved with 2.5 in the same run.
TEST_F(InvoiceSaveTest, ATypedRateIsOfferedAsTheListRateAndTheSaveGoesOn)
{
    const qint64 usd = addCurrency("USD", 2);
    InvoiceEditor& e = openEditor(22);
    state->currencies = await(database->ledger().currencies());
    e.changeCurrency(*await(database->ledger().currencyById(usd)));
    addLine(service(), 1, 10);
    // Goes through the editor's own handler and not through `state->rate`, because the offer
    // depends on the rate having been typed.
    e.rateTyped(2.5);
    QFuture<void> saving = e.save();
    QDialog* question = waitDialog("confirmDialog");
    ASSERT_NE(question, nullptr);
    press(question, "okButton");
    await(saving);
    EXPECT_EQ(closes, std::vector<bool> { true });
    EXPECT_EQ(await(database->ledger().currencyById(usd))->price, 2.5);
    EXPECT_EQ(state->cur->price, 2.5) << "the document currency is read again";
    EXPECT_EQ(await(database->posting().invoiceByGuid(state->head->guid))->rate, 2.5);
}

// A held ticket opened in the editor stays bound to it by id. Saving the sale uses the ticket up,
// so both the binding and the held row must be gone.
TEST_F(InvoiceSaveTest, ABoundTicketIsDeletedByTheSave)
{
    const qint64 hid = await(database->posting().holdInvoice(22, QStringLiteral("1"), QStringLiteral("{}")));
    InvoiceEditor& e = openEditor(22, std::nullopt, hid);
    EXPECT_EQ(state->ticketId, hid);
    addLine(service(), 1, 10);
    await(e.save());
    EXPECT_FALSE(state->ticketId);
    EXPECT_FALSE(await(database->posting().heldById(hid)));
}

// The checks that read the file ask in their order: the required answers, then the credit limit,
// then the stock in base units. A refusal or the stock question cancelled writes nothing; a sale
// that passes all three is posted without a question.
TEST_F(InvoiceSaveTest, TheChecksThatReadTheFileAskInTheirOrder)
{
    struct Case {
        const char* name;
        // The three flags spoil the document independently, and `outcome` names the first check
        // that should stop it. Rows with several flags set prove the order; rows with one flag
        // prove that each check works alone.
        bool unanswered;
        bool overLimit;
        bool shortOfStock;
        enum { Required, Credit, Stock, Saved } outcome;
    };
    const std::vector<Case> cases = {
        { "an answer missing, over the limit and short", true, true, true, Case::Required },
        { "an answer missing only", true, false, false, Case::Required },
        { "over the limit and short", false, true, true, Case::Credit },
        { "over the limit only", false, true, false, Case::Credit },
        { "a carton and two pieces are 14 of the 13 in store", false, false, true, Case::Stock },
        // Last: it writes the sale, which takes stock and puts the amount on the account.
        { "a carton of 12, within the limit, every answer given", false, false, false, Case::Saved },
    };
    const db::ItemView boxes = box();
    const db::ItemView needsColour = pen();
    // One customer with a limit of 100 serves all cases. The balance stays at zero until the last
    // case, because none of the others writes.
    const qint64 customer = party(QStringLiteral("زبون"), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closes.clear();
        const int asked = host.dialogs.size();
        InvoiceEditor& e = openEditor(22);
        state->howBill = 2;
        state->party = partyRow(customer);
        // Every case starts with a carton of 12 at 12, which the 13 pieces in store can cover.
        state->lines.emplace_back(boxes, 2, 12, std::nullopt, QStringLiteral("كرتونة"), 1, 12, 0);
        if (c.shortOfStock)
            addLine(boxes, 2, 1);
        addLine(needsColour, 1, 1);
        // This must follow the pen line directly, since `back()` is the line being answered; the
        // service line for the credit case is added after it.
        if (!c.unanswered)
            state->lines.back().answers = { db::XAnswer { _colour, 2, QStringLiteral("أزرق"), 0 } };
        // 200 alone is over the limit of 100. Without it the document comes to 12 + 1 = 13, or 15
        // with the two loose pieces, well within the limit.
        if (c.overLimit)
            addLine(service(), 1, 200);
        // Held and not awaited, because in the stock case the future finishes only after the
        // question below has been answered.
        QFuture<void> saving = e.save();
        switch (c.outcome) {
        case Case::Required:
            await(saving);
            EXPECT_EQ(snack(), "قلم: اللون (Required)");
            break;
        case Case::Credit:
            await(saving);
            EXPECT_EQ(snack(),
                "زبون: balance " + Fmt::money(state->total()) + " over the credit limit " + Fmt::money(100));
            break;
        case Case::Stock: {
            QDialog* question = waitDialog("stockWarningDialog");
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(
                question->findChild<QLabel*>("stockWarningText")->text(), "Stock will go negative for: علبة");
            press(question, "cancelButton");
            await(saving);
            break;
        }
        case Case::Saved:
            await(saving);
            EXPECT_EQ(snack(), "Saved");
            break;
        }
        EXPECT_EQ(host.dialogs.size(), asked + (c.outcome == Case::Stock ? 1 : 0));
        EXPECT_FALSE(e.saveRunning());
        if (c.outcome == Case::Saved) {
            EXPECT_EQ(closes, std::vector<bool> { true });
            EXPECT_EQ(nextNumber(22), 2);
            // The account now holds exactly this sale, 12 + 1 = 13, counted once.
            EXPECT_EQ(await(database->ledger().partyBalance(customer)), state->total());
        } else {
            EXPECT_TRUE(closes.empty());
            EXPECT_FALSE(state->head);
            EXPECT_EQ(nextNumber(22), 1) << "nothing was written";
        }
        delete page;
    }
}

// A sale that nothing can refuse or ask about is judged and written, with its number and the
// deletion of the ticket it came from, by the one job its Save starts: a read queued right behind
// that job already finds it. A refusal, the stock question and the list-rate offer leave nothing
// written there; after "continue" or the offer the sale is written.
TEST_F(InvoiceSaveTest, OnlyASaleWithNothingToAskIsWrittenByTheJobItsSaveStarts)
{
    struct Case {
        const char* name;
        std::function<void(InvoiceEditor&)> arrange;
        // `AtOnce` expects the sale to be stored by the first job. The two question cases expect
        // it after the answer, and `Refused` not at all.
        enum { AtOnce, StockQuestion, RateOffer, Refused } outcome;
        // Set for refused cases and empty in the others, where it must not be called: calling an
        // empty `std::function` throws.
        std::function<QString()> refusal;
    };
    // The first case sells 2 of these 5 and leaves 3. The second then asks for 50, so it falls
    // short whatever the first one took.
    post(20, soap(), 5, 5);
    const db::ItemView needsColour = pen();
    const qint64 customer = party(QStringLiteral("زبون"), 100);
    const qint64 usd = addCurrency("USD", 2);
    const std::vector<Case> cases = {
        { "a cash sale of what the store holds", [this](InvoiceEditor&) { addLine(soap(), 2, 10); },
            Case::AtOnce, {} },
        { "more than the store holds", [this](InvoiceEditor&) { addLine(soap(), 50, 10); },
            Case::StockQuestion, {} },
        { "a typed rate to offer as the list rate",
            [this, usd](InvoiceEditor& e) {
                state->currencies = await(database->ledger().currencies());
                e.changeCurrency(*await(database->ledger().currencyById(usd)));
                addLine(service(), 1, 10);
                e.rateTyped(2.5);
            },
            Case::RateOffer, {} },
        { "a required answer missing", [this, &needsColour](InvoiceEditor&) { addLine(needsColour, 1, 1); },
            Case::Refused, [] { return QStringLiteral("قلم: اللون (Required)"); } },
        { "over the credit limit",
            [this, customer](InvoiceEditor&) {
                state->howBill = 2;
                state->party = partyRow(customer);
                addLine(service(), 1, 200);
            },
            Case::Refused,
            [] { return "زبون: balance " + Fmt::money(200) + " over the credit limit " + Fmt::money(100); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closes.clear();
        // A new ticket for each case, because a sale that is written deletes the one it was opened
        // from.
        const qint64 hid
            = await(database->posting().holdInvoice(22, QStringLiteral("1"), QStringLiteral("{}")));
        // Cases that write use up a number each, so the expected number is read anew and not
        // fixed.
        const qint64 number = nextNumber(22);
        InvoiceEditor& e = openEditor(22, std::nullopt, hid);
        c.arrange(e);
        const int asked = host.dialogs.size();
        QFuture<void> saving = e.save();
        // The worker runs its jobs in the order they came.
        QFuture<qint64> numberThen = database->posting().nextInvoiceNumber(22);
        QFuture<std::optional<db::HeldInvoice>> ticketThen = database->posting().heldById(hid);
        const bool atOnce = c.outcome == Case::AtOnce;
        EXPECT_EQ(await(numberThen), atOnce ? number + 1 : number);
        // The ticket must be missing exactly when the number has moved, which shows that both
        // changes belong to the same job.
        EXPECT_EQ(await(ticketThen).has_value(), !atOnce);
        if (c.outcome == Case::StockQuestion) {
            QDialog* question = waitDialog("stockWarningDialog");
            ASSERT_NE(question, nullptr);
            EXPECT_FALSE(state->saving) << "the question waits with the document editable";
            EXPECT_EQ(nextNumber(22), number) << "nothing is written before the answer";
            press(question, "continueButton");
        } else if (c.outcome == Case::RateOffer) {
            QDialog* offer = waitDialog("confirmDialog");
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(nextNumber(22), number) << "nothing is written before the answer";
            press(offer, "okButton");
        }
        await(saving);
        EXPECT_FALSE(e.saveRunning());
        EXPECT_FALSE(state->saving);
        // One dialog for the stock question or the rate offer, none for a sale written at once or
        // refused.
        EXPECT_EQ(host.dialogs.size() - asked, atOnce || c.outcome == Case::Refused ? 0 : 1);
        if (c.outcome == Case::Refused) {
            EXPECT_EQ(snack(), c.refusal());
            EXPECT_TRUE(closes.empty());
            EXPECT_FALSE(state->head);
            // A refused document stays bound to its ticket, so a later save from the same editor
            // can still clear it.
            EXPECT_EQ(state->ticketId, hid);
            EXPECT_TRUE(await(database->posting().heldById(hid))) << "the ticket stays";
            EXPECT_EQ(nextNumber(22), number) << "nothing was written";
        } else {
            EXPECT_EQ(snack(), "Saved");
            EXPECT_EQ(closes, std::vector<bool> { true });
            ASSERT_TRUE(state->head);
            EXPECT_EQ(state->head->iNum, number);
            EXPECT_FALSE(state->ticketId);
            EXPECT_FALSE(await(database->posting().heldById(hid)));
            EXPECT_EQ(nextNumber(22), number + 1);
            EXPECT_EQ(await(database->posting().linesOf(state->head->guid)).size(), state->lines.size());
        }
        delete page;
    }
}

// The sale, its number and the deletion of the ticket it came from are one write: when any step
// fails (the head, a line midway, the ticket) nothing of the sale is left, the ticket stays bound,
// and the next try goes through.
TEST_F(InvoiceSaveTest, AWriteThatFailsAtAnyStepLeavesTheTicketAndNoSale)
{
    // Each entry is the condition of a trigger that makes one step of the write fail: the first
    // insert, an insert in the middle, and the final deletion. `Ord` counts from 0, so 1 is the
    // second line.
    const std::vector<std::pair<const char*, QString>> steps = {
        { "the head", QStringLiteral("BEFORE INSERT ON tblSaleInvoice") },
        { "the second line", QStringLiteral("BEFORE INSERT ON tblMatMoves WHEN NEW.Ord = 1") },
        { "the ticket", QStringLiteral("BEFORE DELETE ON tblTavloHeld") },
    };
    for (const auto& [step, when] : steps) {
        SCOPED_TRACE(step);
        closes.clear();
        const qint64 hid
            = await(database->posting().holdInvoice(22, QStringLiteral("1"), QStringLiteral("{}")));
        // The table also holds what earlier passes stored, two lines each, so the check compares
        // with this count.
        const qint64 movesBefore = rowsOf(QStringLiteral("tblMatMoves"));
        const qint64 number = nextNumber(22);
        // The trigger is created after the ticket is held and the number is read, so the setup
        // itself cannot run into it. The init capture copies the text out of the structured
        // binding, which a plain capture may not name in C++17.
        await(database->run([when = when](db::DbContext& c) {
            c.executeScript(
                QStringLiteral("CREATE TRIGGER failing %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(when));
        }));
        InvoiceEditor& e = openEditor(22, std::nullopt, hid);
        addLine(service(), 1, 10);
        addLine(service(), 2, 10);
        await(e.save());
        EXPECT_FALSE(state->head);
        EXPECT_EQ(state->ticketId, hid);
        EXPECT_TRUE(await(database->posting().heldById(hid)));
        EXPECT_EQ(nextNumber(22), number) << "nothing was posted";
        EXPECT_EQ(rowsOf(QStringLiteral("tblMatMoves")), movesBefore);
        EXPECT_TRUE(closes.empty());
        EXPECT_FALSE(e.saveRunning());
        EXPECT_FALSE(state->saving);

        // Removed before the retry, and also so that the next pass can create a trigger of the
        // same name.
        await(
            database->run([](db::DbContext& c) { c.executeScript(QStringLiteral("DROP TRIGGER failing")); }));
        // The same editor tries again with its two lines and its ticket untouched. The failed
        // attempt used no number, so this sale gets the one read at the start of the pass.
        await(e.save());
        EXPECT_EQ(closes, std::vector<bool> { true });
        EXPECT_EQ(nextNumber(22), number + 1);
        EXPECT_EQ(rowsOf(QStringLiteral("tblMatMoves")), movesBefore + 2);
        EXPECT_FALSE(await(database->posting().heldById(hid)));
        delete page;
    }
}

} // namespace
} // namespace tavlo::test
