/*
 * Checks the page for receipt vouchers (type 7) and payment vouchers (type 8): what it accepts,
 * what it writes and what it prints. A test prepares parties, currencies or stored vouchers
 * through the database and opens the page with openVoucher. It then changes the page's state or
 * calls its underscored methods, and compares the snack text, the stored row or the recorded
 * prints. The print outputs are replaced by recorders that live in the fixture and outlast a
 * single page, so loops that count documents empty them between rounds.
 */
#include "ui/invoice/editor_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/documents/voucher_state.h"
#include "tavlo/ui/controls/expense_sheet.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tavlo::test {
namespace {

// Opens voucher pages with recorded output and can also write vouchers without a page. vp points
// to the page opened last; tests that open one per round delete it at the end of the round.
class VoucherPageTest : public EditorTest {
protected:
    // The page of a new voucher (or the stored one), loaded, with its prints recorded.
    VoucherPage* openVoucher(
        int type, std::optional<QString> guid = std::nullopt, std::optional<db::Party> preset = std::nullopt)
    {
        vp = add<VoucherPage>(type, std::move(guid), std::move(preset));
        // Both outputs are replaced by recorders that return a finished future, so that a save
        // with printing can complete without a printer. Which of the two ran is told by the paper
        // name.
        vp->output.roll = [this](const Settings&, const ReceiptDoc& doc, int, bool) {
            docs.push_back(doc);
            papers.push_back(QStringLiteral("thermal"));
            return QtFuture::makeReadyFuture();
        };
        vp->output.a4 = [this](const Settings&, const ReceiptDoc& doc, int, bool) {
            docs.push_back(doc);
            papers.push_back(QStringLiteral("a4"));
            return QtFuture::makeReadyFuture();
        };
        QObject::connect(vp, &VoucherPage::finished, [this](bool saved) { finishes.push_back(saved); });
        vp->resize(800, 900);
        vp->show();
        // Loading goes on after show(), so the page is handed out once it has ended; tests read
        // and change the state right away.
        EXPECT_TRUE(spinUntil([this] { return !vp->state().loading; }));
        return vp;
    }

    // A voucher written straight through the database.
    QString storeVoucher(
        int type, qint64 number, std::optional<qint64> party, double total, qint64 cid = 0, double rate = 1)
    {
        // With the default currency 0 and rate 1 the row names no currency of its own, and the
        // page then opens it in the main one.
        db::TakePaymentsCompanion row;
        const QString guid = db::newGuid();
        row.guid = guid;
        row.pType = type;
        row.pNum = number;
        row.pDate = QDateTime::currentDateTime();
        // A number and nullptr have no common type for the conditional, so both sides are wrapped
        // in a Field; nullptr writes the reference as an explicit null.
        row.csId = party ? db::Field<qint64>(*party) : db::Field<qint64>(nullptr);
        row.cid = cid;
        row.rate = rate;
        row.total = total;
        await(database->posting().saveVoucher(row));
        return guid;
    }

    // Creates an expense kind with the given name and returns its id, the value a voucher refers
    // to in expId.
    qint64 kind(const QString& name)
    {
        db::ExpensesCompanion row;
        row.aNa = name;
        return await(database->ledger().saveExpense(row));
    }

    // Reads the row past the page, deleted vouchers included. The result is dereferenced
    // unchecked, so the GUID must belong to a stored voucher.
    db::Voucher stored(const QString& guid) { return *await(database->posting().voucherByGuid(guid)); }

    VoucherPage* vp = nullptr;
    // Filled together with papers, one entry each per print, so the same index in both belongs to
    // the same print.
    std::vector<ReceiptDoc> docs;
    QStringList papers;
    // One entry per finished signal, holding the saved flag it carried; it stays empty as long as
    // the page has not closed itself.
    std::vector<bool> finishes;
};

// The counterparty is checked before the amount: the second case lacks both and gets the message
// about the party. A refused save must also leave the page open and no save running.
TEST_F(VoucherPageTest, SaveChecksRunInOrderWithTheirMessagesInBothLanguages)
{
    const qint64 customer = party(QStringLiteral("سامر"));
    const qint64 rent = kind(QStringLiteral("إيجار"));
    struct Case {
        const char* name;
        int type;
        VoucherTarget target;
        bool withCounterparty;
        QString amount;
        double rate;
        const char* en;
        const char* ar;
    };
    // An empty, blank, zero, negative or unreadable amount gets one shared message. A rate of zero
    // or less is refused separately, as the value in the main currency is the amount times the
    // rate.
    const std::vector<Case> cases = {
        { "expense without a kind", 8, VoucherTarget::expense, false, "5", 1, "Expense", "مصروف" },
        { "no party, and no amount either", 7, VoucherTarget::customer, false, "", 1,
            "Select a customer or supplier", "اختر زبوناً أو مورداً" },
        { "supplier not chosen", 8, VoucherTarget::supplier, false, "5", 1, "Select a customer or supplier",
            "اختر زبوناً أو مورداً" },
        { "empty amount", 7, VoucherTarget::customer, true, "", 1, "Enter an amount greater than zero",
            "أدخل مبلغاً أكبر من صفر" },
        { "blank amount", 7, VoucherTarget::customer, true, "   ", 1, "Enter an amount greater than zero",
            "أدخل مبلغاً أكبر من صفر" },
        { "zero amount", 8, VoucherTarget::expense, true, "0", 1, "Enter an amount greater than zero",
            "أدخل مبلغاً أكبر من صفر" },
        { "not a number", 7, VoucherTarget::customer, true, "1.2.3", 1, "Enter an amount greater than zero",
            "أدخل مبلغاً أكبر من صفر" },
        { "negative amount", 7, VoucherTarget::customer, true, "-4", 1, "Enter an amount greater than zero",
            "أدخل مبلغاً أكبر من صفر" },
        { "rate of zero", 7, VoucherTarget::customer, true, "5", 0, "Invalid number", "رقم غير صحيح" },
        { "negative rate", 8, VoucherTarget::supplier, true, "5", -2, "Invalid number", "رقم غير صحيح" },
    };
    for (const char* locale : { "en", "ar" }) {
        settings->setLocale(QString::fromLatin1(locale));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.name);
            openVoucher(c.type);
            VoucherState& s = vp->state();
            // The kind is set before the counterparty, because switching the kind clears a party
            // already chosen.
            vp->_setTarget(c.target);
            if (c.withCounterparty && c.target == VoucherTarget::expense)
                s.expenseKind = *await(database->ledger().expenseById(rent));
            else if (c.withCounterparty)
                s.party = partyRow(customer);
            s.amountCtl = c.amount;
            s.rate = c.rate;
            // Puts away the message of loading or of an earlier round before the save shows its
            // own.
            snackBar->hide();
            await(vp->_save());
            EXPECT_EQ(snack(), QString::fromUtf8(std::string(locale) == "en" ? c.en : c.ar));
            EXPECT_TRUE(finishes.empty());
            EXPECT_FALSE(vp->saveRunning());
            delete vp;
        }
    }
    // Nothing was written by any of them.
    EXPECT_EQ(await(database->posting().nextVoucherNumber(7)), 1);
    EXPECT_EQ(await(database->posting().nextVoucherNumber(8)), 1);
}

// A preset party decides the start kind; without one, a receipt starts at customer and a payment
// at supplier. The expense button is visible on payments and hidden on receipts.
TEST_F(VoucherPageTest, TargetsOfferedAndTheirStartValues)
{
    const db::Party customer = partyRow(party(QStringLiteral("زبون")));
    // The last argument makes this party a supplier; the one above, without it, is a customer. The
    // preset cases depend on that difference.
    const db::Party supplier = partyRow(party(QStringLiteral("مورد"), 0, 0, 2));
    struct Case {
        const char* name;
        int type;
        std::optional<db::Party> preset;
        VoucherTarget expected;
        bool expenseOffered;
    };
    const std::vector<Case> cases = {
        { "receipt", 7, std::nullopt, VoucherTarget::customer, false },
        { "payment", 8, std::nullopt, VoucherTarget::supplier, true },
        { "payment to a preset customer", 8, customer, VoucherTarget::customer, true },
        { "receipt from a preset supplier", 7, supplier, VoucherTarget::supplier, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openVoucher(c.type, std::nullopt, c.preset);
        EXPECT_EQ(vp->state().target, c.expected);
        EXPECT_EQ(
            vp->findChild<QPushButton*>(QStringLiteral("voucherExpense"))->isVisible(), c.expenseOffered);
        EXPECT_EQ(vp->state().party.has_value(), c.preset.has_value());
        // The start kind is the segment shown chosen, and the segments look chosen when they are.
        const QString shown = c.expected == VoucherTarget::customer ? QStringLiteral("voucherCustomer")
                                                                    : QStringLiteral("voucherSupplier");
        // Walks through all three segments, so that a second one checked by mistake is noticed as
        // well.
        for (const char* name : { "voucherCustomer", "voucherSupplier", "voucherExpense" }) {
            auto* segment = vp->findChild<QPushButton*>(QLatin1String(name));
            EXPECT_EQ(segment->isChecked(), shown == QLatin1String(name)) << name;
            EXPECT_EQ(segment->property("quvKind").toString(), QStringLiteral("segment")) << name;
        }
        // Save is the filled button, Save + Print the outlined one, as on the invoice editor.
        EXPECT_EQ(vp->findChild<QPushButton*>(QStringLiteral("voucherSave"))->property("quvKind").toString(),
            QStringLiteral("filled"));
        EXPECT_EQ(
            vp->findChild<QPushButton*>(QStringLiteral("voucherSavePrint"))->property("quvKind").toString(),
            QStringLiteral("outlined"));
        // A receipt never takes the expense kind.
        vp->_setTarget(VoucherTarget::expense);
        // One comparison serves both types: on a payment the switch takes effect, on a receipt the
        // target must be something else.
        EXPECT_EQ(vp->state().target == VoucherTarget::expense, c.expenseOffered);
        delete vp;
    }
}

// An invoice belongs to one party, so a change of kind has to drop the party and the link
// together. A link left behind would tie the voucher to an invoice of somebody else.
TEST_F(VoucherPageTest, SwitchingTheKindClearsPartyAndLinkedInvoice)
{
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("s1"), 10);
    const qint64 customer = party(QStringLiteral("سامر"));
    const db::InvoiceHead sale = post(22, soap, 3, 10, customer, 2);
    openVoucher(7);
    vp->_setParty(partyRow(customer));
    // Setting the GUID by hand goes past the picker, so rebuild() is needed to make the page take
    // notice. The text of the link arrives a little later, hence the wait.
    vp->state().invGuid = sale.guid;
    vp->rebuild();
    EXPECT_TRUE(spinUntil([&] { return vp->linkText() != QStringLiteral("None"); }));
    EXPECT_TRUE(vp->linkText().startsWith(QStringLiteral("#1  ·  ")));
    vp->findChild<QPushButton*>(QStringLiteral("voucherSupplier"))->click();
    EXPECT_EQ(vp->state().target, VoucherTarget::supplier);
    EXPECT_FALSE(vp->state().party);
    EXPECT_FALSE(vp->state().invGuid);
    EXPECT_EQ(vp->linkText(), QStringLiteral("None"));
}

// Payments and receipts are numbered separately, each continuing after the highest number used.
// Payment 41 is deleted but still counts, so the next one is 42 and not 41.
TEST_F(VoucherPageTest, NumbersFollowEachTypeDeletedOnesIncluded)
{
    const qint64 supplier = party(QStringLiteral("مورد"), 0, 0, 2);
    for (qint64 n = 1; n <= 41; ++n) {
        const QString guid = storeVoucher(8, n, supplier, 1);
        if (n == 41)
            await(database->posting().deleteVoucher(guid));
    }
    storeVoucher(7, 1, supplier, 1);
    storeVoucher(7, 2, supplier, 1);

    struct Case {
        int type;
        qint64 expected;
    };
    // The third case returns to payments and gets 43, after the 42 saved in the first round; the
    // receipt saved in between does not disturb the count.
    for (const Case& c : { Case { 8, 42 }, Case { 7, 3 }, Case { 8, 43 } }) {
        SCOPED_TRACE(c.type);
        openVoucher(c.type);
        vp->_setTarget(VoucherTarget::supplier);
        vp->_setParty(partyRow(supplier));
        vp->state().amountCtl = QStringLiteral("12.5");
        await(vp->_save());
        ASSERT_TRUE(vp->state().voucher);
        EXPECT_EQ(vp->state().voucher->pNum, c.expected);
        EXPECT_EQ(vp->state().voucher->pType, c.type);
        EXPECT_EQ(snack(), QStringLiteral("Saved"));
        EXPECT_EQ(finishes.back(), true);
        delete vp;
    }
}

// A stored voucher keeps its own rate: it was written at 2400 while the currency stands at 2500,
// and the page must show 4 × 2400 = 9,600 and not 10,000.
TEST_F(VoucherPageTest, AStoredVoucherOpensAsItWasAndKeepsGuidAndNumberOnSave)
{
    const qint64 usd = addCurrency(QStringLiteral("USD"), 2500);
    const qint64 customer = party(QStringLiteral("سامر"));
    const QString guid = storeVoucher(7, 9, customer, 4, usd, 2400);
    openVoucher(7, guid);
    const VoucherState& s = vp->state();
    ASSERT_TRUE(s.voucher);
    EXPECT_EQ(s.target, VoucherTarget::customer);
    ASSERT_TRUE(s.party);
    EXPECT_EQ(s.party->mid, customer);
    ASSERT_TRUE(s.cur);
    EXPECT_EQ(s.cur->cid, usd);
    EXPECT_DOUBLE_EQ(s.rate, 2400);
    // Marks the stored currency as chosen, so that picking a party with another currency does not
    // replace it.
    EXPECT_TRUE(s.curManual);
    EXPECT_EQ(s.amountCtl, QStringLiteral("4"));
    EXPECT_EQ(vp->appBar()->title(), QStringLiteral("Receipt Voucher  #9"));
    EXPECT_EQ(vp->appBar()->findChild<QToolButton*>(QStringLiteral("voucher.print"))->isVisible(), true);
    // The amount sits between a left-to-right mark with an isolate (U+200E, U+2066) and the
    // closing mark (U+2069), so its digits and signs keep their order inside right-to-left text.
    EXPECT_EQ(vp->findChild<QLabel*>(QStringLiteral("voucherMainAmount"))->text(),
        QString(QChar(0x200E)) + QChar(0x2066) + QStringLiteral("= 9,600.00 ل.س") + QChar(0x2069));

    vp->state().amountCtl = QStringLiteral("5");
    vp->state().noteCtl = QStringLiteral("  دفعة  ");
    await(vp->_save());
    const db::Voucher after = stored(guid);
    // The same row id and number show that the save updated the voucher instead of adding one. A
    // second voucher would have taken number 10 and moved the next number below to 11.
    EXPECT_EQ(after.pid, s.voucher->pid);
    EXPECT_EQ(after.pNum, 9);
    EXPECT_DOUBLE_EQ(after.total, 5);
    // The value in the main currency is worked out anew from the changed amount at the kept rate:
    // 5 × 2400 = 12,000.
    EXPECT_DOUBLE_EQ(after.lTotal, 12000);
    // The spaces around the note are trimmed on saving.
    EXPECT_EQ(after.pDoc, QStringLiteral("دفعة"));
    EXPECT_EQ(await(database->posting().nextVoucherNumber(7)), 10);
}

// A voucher found by its GUID brings its own target and counterparty, counts its currency as
// chosen and offers deletion. A GUID without a voucher leaves the page as a new payment, starting
// at supplier with no party.
TEST_F(VoucherPageTest, OpeningByGuidTakesTheStoredCounterpartyAndCurrency)
{
    const qint64 rent = kind(QStringLiteral("إيجار"));
    const qint64 supplier = party(QStringLiteral("مورد"), 0, 0, 2);
    const std::optional<db::Currency> main = await(database->ledger().mainCurrency());
    ASSERT_TRUE(main);
    db::TakePaymentsCompanion toRent;
    toRent.guid = db::newGuid();
    toRent.pType = 8;
    toRent.pNum = 1;
    toRent.pDate = QDateTime::currentDateTime();
    // An expense payment has a kind in place of a party: the party is an explicit null and expId
    // is set.
    toRent.csId = nullptr;
    toRent.expId = rent;
    toRent.total = 30;
    await(database->posting().saveVoucher(toRent));
    struct Case {
        const char* name;
        QString guid;
        bool found;
        VoucherTarget target;
    };
    const std::vector<Case> cases = {
        { "an expense payment", toRent.guid.value(), true, VoucherTarget::expense },
        // No currency stored: the main one, at the stored rate.
        { "a payment to a supplier", storeVoucher(8, 2, supplier, 12), true, VoucherTarget::supplier },
        { "an unknown GUID stays a new voucher", QStringLiteral("no-such-guid"), false,
            VoucherTarget::supplier },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openVoucher(8, c.guid);
        const VoucherState& s = vp->state();
        EXPECT_EQ(s.voucher.has_value(), c.found);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.curManual, c.found);
        ASSERT_TRUE(s.cur);
        // None of the three cases names a currency, so each one ends up with the main currency.
        EXPECT_EQ(s.cur->cid, main->cid);
        EXPECT_EQ(s.expenseKind.has_value(), c.target == VoucherTarget::expense && c.found);
        EXPECT_EQ(s.party.has_value(), c.target == VoucherTarget::supplier && c.found);
        EXPECT_EQ(vp->appBar()->title(),
            c.found ? QStringLiteral("Payment Voucher  #") + QString::number(s.voucher->pNum)
                    : QStringLiteral("Payment Voucher"));
        EXPECT_EQ(vp->findChild<QToolButton*>(QStringLiteral("voucher.delete"))->isVisible(), c.found);
        delete vp;
    }
}

// The kind is picked through the real sheet, and the saved row must hold nothing but that kind as
// its counterparty.
TEST_F(VoucherPageTest, AnExpensePaymentStoresTheKindAndNoPartyOrInvoice)
{
    const qint64 rent = kind(QStringLiteral("إيجار"));
    openVoucher(8);
    vp->_setTarget(VoucherTarget::expense);
    // This future ends after a choice in the sheet, so it is awaited below, once choose() has been
    // called.
    QFuture<void> picked = vp->_pickExpense();
    auto* sheet = qobject_cast<ExpenseSheet*>(waitDialog(QStringLiteral("expenseSheet")));
    ASSERT_NE(sheet, nullptr);
    // The seeded kinds come too: tap the one made here.
    int row = -1;
    for (size_t i = 0; i < sheet->kinds().size(); ++i) {
        if (sheet->kinds()[i].expId == rent)
            row = int(i);
    }
    // A row still at -1 would mean that the sheet does not list the new kind; stopping here keeps
    // choose() from getting an invalid row.
    ASSERT_GE(row, 0);
    sheet->choose(row);
    await(picked);
    ASSERT_TRUE(vp->state().expenseKind);
    // A link that is still in the state must not reach an expense payment: saving leaves it out,
    // as the empty invGuid below shows.
    vp->state().invGuid = QStringLiteral("left-over");
    vp->state().amountCtl = QStringLiteral("300");
    await(vp->_save());
    ASSERT_TRUE(vp->state().voucher);
    const db::Voucher v = *vp->state().voucher;
    EXPECT_EQ(v.expId, std::optional<qint64>(rent));
    EXPECT_FALSE(v.csId);
    EXPECT_FALSE(v.invGuid);
}

// Linking an invoice fills in the amount when the field is empty: it becomes 15 × 10 = 150. A
// typed 40 stays, so a part of the invoice can be paid.
TEST_F(VoucherPageTest, AReceiptAgainstALinkedInvoiceTakesItsTotalOnlyWhenNoAmountIsTyped)
{
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("s1"), 10);
    const qint64 customer = party(QStringLiteral("سامر"));
    const qint64 other = party(QStringLiteral("رامي"));
    // A sale to somebody else, there to prove that the dialog leaves it out. If it were offered,
    // the dialog would hold three buttons instead of two.
    post(22, soap, 2, 10, other, 2);
    const db::InvoiceHead sale = post(22, soap, 15, 10, customer, 2);
    for (const QString& typed : { QString(), QStringLiteral("40") }) {
        SCOPED_TRACE(typed.toStdString());
        openVoucher(7);
        vp->_setParty(partyRow(customer));
        vp->state().amountCtl = typed;
        QFuture<void> picking = vp->_pickInvoice();
        QDialog* dialog = waitDialog(QStringLiteral("voucherLinkDialog"));
        ASSERT_NE(dialog, nullptr);
        // "None", then only this customer's sale.
        EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 2);
        EXPECT_TRUE(
            dialog->findChild<QPushButton*>(QStringLiteral("linkOption1"))->text().contains(Fmt::money(150)));
        // The picker waits for an answer, so the option is pressed before its future is awaited.
        press(dialog, QStringLiteral("linkOption1"));
        await(picking);
        EXPECT_EQ(vp->state().invGuid, std::optional<QString>(sale.guid));
        EXPECT_EQ(vp->state().amountCtl, typed.isEmpty() ? QStringLiteral("150") : typed);
        await(vp->_save());
        ASSERT_TRUE(vp->state().voucher);
        EXPECT_EQ(vp->state().voucher->invGuid, std::optional<QString>(sale.guid));
        EXPECT_DOUBLE_EQ(vp->state().voucher->total, typed.isEmpty() ? 150 : 40);
        delete vp;
    }
}

// A receipt lowers the balance of the customer by its amount, and a payment raises that of the
// supplier. The change is compared with the balance read before, so the starting figures do not
// matter.
TEST_F(VoucherPageTest, SavedVouchersMoveThePartyBalance)
{
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("s1"), 10);
    const qint64 customer = party(QStringLiteral("سامر"));
    const qint64 supplier = party(QStringLiteral("مورد"), 0, 0, 2);
    post(22, soap, 10, 10, customer, 2);
    post(20, soap, 20, 10, supplier, 2);
    struct Case {
        const char* name;
        int type;
        qint64 mid;
        double sign; // what the voucher does to the balance
    };
    for (const Case& c : { Case { "receipt from the customer", 7, customer, -1 },
             Case { "payment to the supplier", 8, supplier, +1 } }) {
        SCOPED_TRACE(c.name);
        const double before = await(database->ledger().partyBalance(c.mid));
        openVoucher(c.type);
        // No _setTarget is needed: a receipt starts at customer and a payment at supplier, which
        // already fits these parties.
        vp->_setParty(partyRow(c.mid));
        vp->state().amountCtl = QStringLiteral("40");
        await(vp->_save());
        EXPECT_DOUBLE_EQ(await(database->ledger().partyBalance(c.mid)), before + c.sign * 40);
        delete vp;
    }
    // The sale of 10 × 10 = 100 less the receipt of 40 leaves 60.
    EXPECT_DOUBLE_EQ(await(database->ledger().partyBalance(customer)), 60);
}

// A deleted voucher says so on opening and again when a save is tried, in both languages. Printing
// stays possible; editing, saving and deleting do not.
TEST_F(VoucherPageTest, ADeletedVoucherOpensReadOnlyAndPrintsButIsNeverWrittenAgain)
{
    const qint64 customer = party(QStringLiteral("سامر"));
    const QString guid = storeVoucher(7, 3, customer, 70);
    await(database->posting().deleteVoucher(guid));
    const db::Voucher before = stored(guid);
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        settings->setLocale(QString::fromLatin1(locale));
        const QString message = std::string(locale) == "en"
            ? QStringLiteral("This voucher is deleted: it can be viewed and printed, not changed")
            : QStringLiteral("هذا السند محذوف: يمكن عرضه وطباعته دون تعديله");
        openVoucher(7, guid);
        EXPECT_TRUE(vp->readOnly());
        EXPECT_EQ(snack(), message);
        EXPECT_FALSE(vp->findChild<QPushButton*>(QStringLiteral("voucherSave"))->isEnabled());
        EXPECT_FALSE(vp->findChild<QPushButton*>(QStringLiteral("voucherSavePrint"))->isEnabled());
        EXPECT_FALSE(vp->findChild<NumField*>(QStringLiteral("voucherAmount"))->isEnabled());
        EXPECT_FALSE(vp->findChild<QPushButton*>(QStringLiteral("voucherParty"))->isEnabled());
        EXPECT_FALSE(vp->appBar()->findChild<QToolButton*>(QStringLiteral("voucher.delete"))->isVisible());
        EXPECT_TRUE(vp->appBar()->findChild<QToolButton*>(QStringLiteral("voucher.print"))->isVisible());

        // The amount is changed so that a row written by mistake would differ from the one read
        // before, which the comparison further down would then notice.
        vp->state().amountCtl = QStringLiteral("99");
        snackBar->hide();
        // The save is asked to print as well: the refusal has to come before the printing, so no
        // document may be recorded.
        await(vp->_save(true));
        EXPECT_EQ(snack(), message);
        // Nobody answers a dialog here, so _delete() has to return by itself for a voucher that is
        // already deleted.
        await(vp->_delete());
        EXPECT_TRUE(finishes.empty());
        EXPECT_TRUE(docs.empty());
        EXPECT_EQ(stored(guid), before);

        await(vp->_print());
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].number(), 3);
        // The round for the next language expects exactly one document again.
        docs.clear();
        delete vp;
    }
}

// A failed read must not be taken for an unknown GUID, which opens as a new voucher. If it were,
// saving would write a second voucher beside the one that could not be read.
TEST_F(VoucherPageTest, AStoredVoucherThatCouldNotBeReadIsNeverSavedAsANewOne)
{
    const qint64 customer = party(QStringLiteral("سامر"));
    const QString guid = storeVoucher(7, 1, customer, 10);
    // The voucher table is gone from under the page: its read fails.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("ALTER TABLE tblTakePayment RENAME TO tblTakePaymentAway"));
    }));
    openVoucher(7, guid);
    EXPECT_TRUE(vp->readOnly());
    EXPECT_FALSE(vp->state().voucher);
    // Some message has to appear on opening; its wording is not pinned here.
    EXPECT_FALSE(snack().isEmpty());
    // Party and amount are filled in so that the ordinary checks would pass and the refusal comes
    // from the failed load.
    vp->_setParty(partyRow(customer));
    vp->state().amountCtl = QStringLiteral("10");
    await(vp->_save());
    EXPECT_EQ(snack(), QStringLiteral("The voucher did not open completely: it cannot be saved"));
    EXPECT_TRUE(finishes.empty());
    EXPECT_FALSE(vp->findChild<QPushButton*>(QStringLiteral("voucherSave"))->isEnabled());
}

// The first save is held up so that the other presses fall into its middle. They must all end
// without writing or printing anything of their own.
TEST_F(VoucherPageTest, SavePressedAgainWhileTheFirstWaitsWritesOneVoucher)
{
    const qint64 customer = party(QStringLiteral("سامر"));
    openVoucher(7);
    vp->_setParty(partyRow(customer));
    vp->state().amountCtl = QStringLiteral("25");
    // Stalls the worker before the first save. It has to be released before the futures are
    // awaited, or the wait for that save could not end.
    holdWorker();
    QFuture<void> first = vp->_save(true);
    EXPECT_TRUE(vp->saveRunning());
    EXPECT_FALSE(vp->findChild<QPushButton*>(QStringLiteral("voucherSave"))->isEnabled());
    QFuture<void> second = vp->_save();
    // The button is enabled by force to get a click through, so the test reaches the guard inside
    // the save and not just the disabled button.
    vp->findChild<QPushButton*>(QStringLiteral("voucherSavePrint"))->setEnabled(true);
    vp->findChild<QPushButton*>(QStringLiteral("voucherSavePrint"))->click();
    QFuture<void> third = vp->_save(true);
    releaseWorker();
    await(first);
    await(second);
    await(third);
    // The next number is 2, so a single voucher was written; each further one would have raised
    // it.
    EXPECT_EQ(await(database->posting().nextVoucherNumber(7)), 2);
    EXPECT_EQ(finishes, std::vector<bool> { true });
    // Saved and printed once, with the number the save gave.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].number(), 1);
}

// The row with the main currency needs both a foreign currency and the setting turned on: 2 × 2500
// gives 5,000.00. The head rows follow the currency alone and appear even with the setting off.
TEST_F(VoucherPageTest, PrintedVoucherCarriesTheVoucherCaptionsAndTheMainEquivalent)
{
    const qint64 usd = addCurrency(QStringLiteral("USD"), 2500);
    const qint64 supplier = party(QStringLiteral("مورد"), 0, 0, 2);
    struct Case {
        const char* name;
        bool foreign;
        bool printMain;
        QString paper;
        int extraRows;
    };
    const std::vector<Case> cases = {
        { "main currency", false, true, QStringLiteral("thermal"), 0 },
        { "foreign currency", true, true, QStringLiteral("a4"), 1 },
        { "foreign, equivalent turned off", true, false, QStringLiteral("thermal"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setPrintMainEquivalent(c.printMain);
        // The paper setting decides which of the two recorders is called, and the entry in papers
        // shows which one it was.
        settings->setPrintPaper(c.paper);
        openVoucher(8);
        vp->_setParty(partyRow(supplier));
        if (c.foreign)
            vp->_setCurrency(vp->state().currencyById(usd));
        vp->state().amountCtl = QStringLiteral("2");
        await(vp->_save(true));
        ASSERT_EQ(docs.size(), 1u);
        const ReceiptDoc& doc = docs[0];
        EXPECT_EQ(papers.value(0), c.paper);
        EXPECT_EQ(doc.title(), QStringLiteral("Payment Voucher"));
        EXPECT_EQ(doc.party(), QStringLiteral("مورد"));
        EXPECT_EQ(doc.labels().net, QStringLiteral("Amount"));
        // A voucher moves no goods, so the item caption and the lines are empty, and the amount is
        // printed as the total under the net caption.
        EXPECT_TRUE(doc.labels().item.isEmpty());
        EXPECT_TRUE(doc.lines().isEmpty());
        EXPECT_DOUBLE_EQ(doc.total(), 2);
        // Printing comes after the save, so the document already carries the number given to the
        // new voucher.
        EXPECT_GT(doc.number(), 0);
        ASSERT_EQ(doc.extraRows().size(), c.extraRows);
        if (c.extraRows) {
            EXPECT_EQ(
                doc.extraRows()[0], ReceiptRow(QStringLiteral("Amount ل.س"), QStringLiteral("5,000.00")));
        }
        EXPECT_EQ(doc.headRows().isEmpty(), !c.foreign);
        docs.clear();
        papers.clear();
        delete vp;
    }
}

// Choosing a party brings its own currency and that currency's rate, here 2500, as long as none
// was chosen on the page. After a choice the currency stays and a message says so.
TEST_F(VoucherPageTest, APartyInAnotherCurrencySwitchesItUnlessItWasChosen)
{
    const qint64 usd = addCurrency(QStringLiteral("USD"), 2500);
    const qint64 eur = addCurrency(QStringLiteral("EUR"), 2700);
    const qint64 dollarCustomer = party(QStringLiteral("سامر"), 0, usd);
    openVoucher(7);
    vp->_setParty(partyRow(dollarCustomer));
    ASSERT_TRUE(vp->state().cur);
    EXPECT_EQ(vp->state().cur->cid, usd);
    EXPECT_DOUBLE_EQ(vp->state().rate, 2500);

    vp->state().party.reset();
    vp->_setCurrency(vp->state().currencyById(eur));
    // This flag tells a chosen currency from one that was merely taken over; here it is set by
    // hand instead of through the picker.
    vp->state().curManual = true;
    vp->_setParty(partyRow(dollarCustomer));
    EXPECT_EQ(vp->state().cur->cid, eur);
    EXPECT_EQ(snack(), QStringLiteral("Currency kept as chosen (EUR)."));
}

// When the database refuses the row, the problem is reported once and the page goes back to its
// state before the press: nothing running, the button enabled and the typed amount kept. The
// voucher stays unset, so another try is again a first save.
TEST_F(VoucherPageTest, AFailedWriteIsReportedAndThePageStaysOpenWithWhatWasTyped)
{
    openVoucher(7);
    // A party that is not in the database: the row's reference to it is refused.
    db::Party ghost = partyRow(party(QStringLiteral("سامر")));
    // The rest of the row comes from a real party, so the checks of the page accept it and the
    // failure happens at the write itself.
    ghost.mid = 9999;
    vp->_setParty(ghost);
    vp->state().amountCtl = QStringLiteral("8");
    await(vp->_save());
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_TRUE(finishes.empty());
    EXPECT_FALSE(vp->saveRunning());
    EXPECT_FALSE(vp->state().saving);
    EXPECT_TRUE(vp->findChild<QPushButton*>(QStringLiteral("voucherSave"))->isEnabled());
    EXPECT_EQ(vp->state().amountCtl, QStringLiteral("8"));
    EXPECT_FALSE(vp->state().voucher);
}

// In Arabic the page is mirrored, while the amount field and the main equivalent, 3 × 2500 =
// 7,500, keep running left to right.
TEST_F(VoucherPageTest, ArabicRunsRightToLeftWithTheAmountsLeftToRight)
{
    settings->setLocale(QStringLiteral("ar"));
    const qint64 usd = addCurrency(QStringLiteral("USD"), 2500);
    const qint64 customer = party(QStringLiteral("سامر"));
    openVoucher(7, storeVoucher(7, 4, customer, 3, usd, 2500));
    EXPECT_EQ(vp->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(vp->appBar()->title(), QStringLiteral("سند قبض  #4"));
    EXPECT_EQ(vp->findChild<NumField*>(QStringLiteral("voucherAmount"))->input()->layoutDirection(),
        Qt::LeftToRight);
    auto* mainLine = vp->findChild<QLabel*>(QStringLiteral("voucherMainAmount"));
    EXPECT_EQ(mainLine->text(),
        QString(QChar(0x200E)) + QChar(0x2066) + QStringLiteral("= 7,500.00 ل.س") + QChar(0x2069));
    await(vp->_print());
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].title(), QStringLiteral("سند قبض"));
    EXPECT_EQ(docs[0].labels().net, QStringLiteral("المبلغ"));
    EXPECT_EQ(docs[0].labels().discount, QStringLiteral("الحسم"));
    EXPECT_TRUE(docs[0].labels().note.isEmpty());
    EXPECT_EQ(docs[0].footer().value(0), QStringLiteral("شكراً لكم"));
    // The voucher is in a foreign currency, so its print has an extra row whose caption ends with
    // the sign of the main currency.
    EXPECT_EQ(docs[0].extraRows().value(0).first, QStringLiteral("المبلغ ل.س"));
    EXPECT_EQ(vp->findChild<QPushButton*>(QStringLiteral("voucherSavePrint"))->text(),
        QStringLiteral("حفظ + طباعة"));
}

// Uses the static open() with a navigator of its own instead of openVoucher. Deleting marks the
// row and closes the page, and the closing is what ends the future that open() returned.
TEST_F(VoucherPageTest, OpenPushesThePageAndDeleteClosesIt)
{
    const qint64 customer = party(QStringLiteral("سامر"));
    const QString guid = storeVoucher(7, 1, customer, 10);
    auto* home = new QWidget;
    auto* nav = new Navigator(home, root());
    nav->show();
    // open() is given the home widget and not the navigator, so it has to find the navigator from
    // there; depth 2 shows that it did.
    QFuture<void> gone = VoucherPage::open(home, 7, guid);
    ASSERT_EQ(nav->depth(), 2);
    auto* page = qobject_cast<VoucherPage*>(nav->top());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(spinUntil([&] { return !page->state().loading; }));
    EXPECT_EQ(page->appBar()->findChild<QToolButton*>(QStringLiteral("voucher.delete"))->isVisible(), true);
    QFuture<void> deleting = page->_delete();
    // The deletion waits for this confirmation. The order that follows matters as well: first the
    // deletion ends, then the future of the closed page.
    press(waitDialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    await(deleting);
    await(gone);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(stored(guid).isDelete, 1);
}

} // namespace
} // namespace tavlo::test
