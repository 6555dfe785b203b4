/*
 * Types and clicks through the invoice totals panel as a user would, then checks the amounts,
 * labels, colours and button states it shows. sale() fills the document state and panel() builds
 * one panel over that state on first use, so a test calls sale() first. Typed text lands in the
 * state as the raw string, and the rows are worked out from there. A test that changes the state
 * behind a built panel calls refresh() when the display has to follow. Saving and switching the
 * discount mode are requested by signals, which the tests catch.
 */
#include "invoice_fixture.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/fit_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/invoice/amount_row.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tavlo::test {
namespace {

class TotalsPanelTest : public InvoiceTest {
protected:
    // Main currency "ل.س" (id 1) and, unless `single`, "$" (id 2) at 15,000.
    InvoiceState& sale(double lineTotal, bool single = false, int type = 22)
    {
        InvoiceState& s = open(type);
        s.currencies.push_back(currency(1, QStringLiteral("ل.س"), 1, true));
        if (!single)
            s.currencies.push_back(currency(2, QStringLiteral("$"), 15000));
        s.setCurrency(s.currencies.front());
        // One line of quantity 1 at price lineTotal, so the subtotal equals the argument and the
        // expected sums can be worked out by hand.
        s.lines.emplace_back(handItem(1, QStringLiteral("أرز"), lineTotal), 1, 1.0, 1, QStringLiteral("قطعة"),
            1.0, lineTotal, 0.0);
        // Comes after the currency is chosen. The tests count on it to leave exactly one paid row
        // with nothing paid in it.
        s.resetPaid();
        return s;
    }

    // Built on the first call and reused after that, so the state must be complete by then. Tests
    // that change settings such as the locale or the tax switch do so before this call. Each
    // `changed` signal is counted in `changes`.
    InvoiceTotalsPanel* panel()
    {
        if (!_panel) {
            _panel = new InvoiceTotalsPanel(*state, &ContextX::l(root()), root());
            _panel->resize(420, 600);
            QObject::connect(_panel, &InvoiceTotalsPanel::changed, [this] { ++changes; });
            _panel->show();
        }
        return _panel;
    }

    static void retype(NumField* field, const QString& text)
    {
        field->input()->setFocus();
        field->input()->selectAll();
        // Typing an empty string would send no key and leave the old text selected but in place,
        // so clearing the field needs a Backspace.
        if (text.isEmpty())
            QTest::keyClick(field->input(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->input(), text);
    }

    // Picks a currency in a compact picker as the user would, by its symbol.
    static void pick(CurrencyDropdown* picker, const QString& code)
    {
        QComboBox* combo = picker->combo();
        const int target = combo->findText(code);
        // A failed assertion here leaves only this helper; the calling test runs on and fails at
        // its next check.
        ASSERT_GE(target, 0) << code.toStdString();
        combo->setFocus();
        // Steps one entry per key press towards the target, down or up by index, so it works from
        // any starting entry.
        while (combo->currentIndex() != target)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        // The arrow keys may move the combo without the picker taking the choice. If the picker
        // still shows another currency id, the activation is sent by hand, as a click on the entry
        // would send it.
        if (combo->currentIndex() == target && picker->shownCid() != combo->itemData(target).toLongLong())
            emit combo->activated(target);
    }

    PaidRowsBlock* paid() { return panel()->paidRows(); }

private:
    // Not deleted here: the panel is built under root() and belongs to that widget tree.
    InvoiceTotalsPanel* _panel = nullptr;
};

TEST_F(TotalsPanelTest, PaidInTwoCurrenciesGivesTheChangeInTheChosenCurrency)
{
    InvoiceState& s = sale(200000);
    EXPECT_EQ(panel()->netRow()->amount()->text(), QStringLiteral("200,000.00"));
    ASSERT_EQ(paid()->rows().size(), 1);
    EXPECT_EQ(paid()->changeRow(), nullptr) << "nothing paid yet";
    ASSERT_NE(paid()->rows()[0].picker, nullptr);
    ASSERT_NE(paid()->rows()[0].addOrRemove, nullptr);
    EXPECT_EQ(paid()->rows()[0].addOrRemove->text(), QStringLiteral("Add a currency"));

    // 200,000 net less 50,000 paid leaves 150,000 due. The change row exists only once something
    // is typed, so it is checked for null before its amount is read.
    retype(paid()->rows()[0].amount, QStringLiteral("50000"));
    EXPECT_EQ(s.paidRows[0].amtCtl, QStringLiteral("50000"));
    ASSERT_NE(paid()->changeRow(), nullptr);
    EXPECT_EQ(paid()->changeLabel()->text(), QStringLiteral("Still due"));
    EXPECT_EQ(paid()->changeRow()->amount()->text(), QStringLiteral("150,000.00"));

    // The button on the first row adds a row, while the button on a later row removes that row.
    // rows() is read again after each click because the set of rows has changed.
    QTest::mouseClick(paid()->rows()[0].addOrRemove, Qt::LeftButton);
    ASSERT_EQ(s.paidRows.size(), 2u);
    EXPECT_EQ(s.paidRows[1].cid, 1) << "a new row starts in the main currency";
    ASSERT_EQ(paid()->rows().size(), 2);
    EXPECT_EQ(paid()->rows()[1].addOrRemove->objectName(), QStringLiteral("removeCurrency"));
    // If this rate survived the switch to "$", 10 dollars would count as 140,000 and 10,000 would
    // still be due. Picking a currency has to clear it so that the currency's own 15,000 applies.
    s.paidRows[1].rate = 14000; // a fixed rate goes with a new currency
    pick(paid()->rows()[1].picker, QStringLiteral("$"));
    EXPECT_EQ(s.paidRows[1].cid, 2);
    EXPECT_FALSE(s.paidRows[1].rate);
    // 10 x 15,000 = 150,000 covers the rest exactly, and a difference of zero reads as change, not
    // as a debt.
    retype(paid()->rows()[1].amount, QStringLiteral("10"));
    EXPECT_EQ(paid()->changeLabel()->text(), QStringLiteral("Change"));
    EXPECT_EQ(paid()->changeRow()->amount()->text(), QStringLiteral("0.00"));

    // 50,000 + 11 x 15,000 = 215,000, which is 15,000 over the net. Picking "$" for the change
    // then divides by 15,000 and gives 1.00.
    retype(paid()->rows()[1].amount, QStringLiteral("11"));
    EXPECT_EQ(paid()->changeRow()->amount()->text(), QStringLiteral("15,000.00"));
    ASSERT_TRUE(paid()->changePicker()->isVisibleTo(panel()));
    EXPECT_FALSE(paid()->changeSymbol()->isVisibleTo(panel()));
    pick(paid()->changePicker(), QStringLiteral("$"));
    EXPECT_EQ(s.changeCid, 2);
    EXPECT_EQ(paid()->changeRow()->amount()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(paid()->changeRow()->amount()->style().colour, quv::tavloTheme().scheme.primary);

    // The second row goes again; the first one has no remove button.
    QTest::mouseClick(paid()->rows()[1].addOrRemove, Qt::LeftButton);
    ASSERT_EQ(s.paidRows.size(), 1u);
    EXPECT_EQ(paid()->rows()[0].addOrRemove->objectName(), QStringLiteral("addCurrency"));
    // A lower bound, since one typed amount may signal once per key. The test makes seven edits:
    // three typed amounts, two picks, one row added and one removed.
    EXPECT_GE(changes, 6);
}

TEST_F(TotalsPanelTest, OneCentShortIsStillDueWithoutASignAndAnExactPaymentIsChange)
{
    struct Case {
        QString paid;
        QString label;
        QString amount;
        bool due;
    };
    // All three cases run on the same panel, so the second one also proves that the label and both
    // colours go back from the error look once the debt is gone.
    const Case cases[] = {
        { QStringLiteral("99.99"), QStringLiteral("Still due"), QStringLiteral("0.01"), true },
        { QStringLiteral("100"), QStringLiteral("Change"), QStringLiteral("0.00"), false },
        { QStringLiteral("120"), QStringLiteral("Change"), QStringLiteral("20.00"), false },
    };
    InvoiceState& s = sale(100, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid.toStdString());
        retype(paid()->rows()[0].amount, c.paid);
        EXPECT_EQ(s.paidRows[0].amtCtl, c.paid);
        ASSERT_NE(paid()->changeRow(), nullptr);
        EXPECT_EQ(paid()->changeLabel()->text(), c.label);
        // The label tells which way the difference goes, so the amount carries no minus: 100 -
        // 99.99 is shown as 0.01.
        EXPECT_EQ(paid()->changeRow()->amount()->text(), c.amount);
        const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
        EXPECT_EQ(paid()->changeRow()->amount()->style().colour, c.due ? scheme.error : scheme.primary);
        EXPECT_EQ(paid()->changeLabel()->palette().color(QPalette::WindowText),
            c.due ? scheme.error : scheme.onSurface);
    }
    // With one currency: no picker, no add button, the symbol as text.
    EXPECT_EQ(paid()->rows()[0].picker, nullptr);
    EXPECT_EQ(paid()->rows()[0].addOrRemove, nullptr);
    EXPECT_FALSE(paid()->changePicker()->isVisibleTo(panel()));
    EXPECT_EQ(paid()->changeSymbol()->text(), QStringLiteral("ل.س"));
    EXPECT_FALSE(panel()->netInRow()->isVisibleTo(panel()));
    EXPECT_EQ(panel()->discountField()->findChild<ConvertButton*>(), nullptr);
}

TEST_F(TotalsPanelTest, PaidRowsShowOnlyOnACashSale)
{
    struct Case {
        int type;
        int howBill;
        bool shown;
    };
    // Both values must fit: type 22 with howBill 2 hides the rows, and so does howBill 1 with any
    // of the other three types.
    for (const Case& c : { Case { 22, 1, true }, Case { 22, 2, false }, Case { 23, 1, false },
             Case { 20, 1, false }, Case { 21, 1, false } }) {
        SCOPED_TRACE(c.type);
        InvoiceState& s = sale(100, false, c.type);
        s.howBill = c.howBill;
        // Built directly and not through panel(), which would hand back the first case's panel for
        // every later case. howBill is set before this, so no refresh is needed.
        auto* shown = new InvoiceTotalsPanel(s, &ContextX::l(root()), root());
        shown->show();
        EXPECT_EQ(shown->paidRows()->isVisibleTo(shown), c.shown);
        // Deleted within the pass, so that no panel is left holding this document's state when the
        // next sale() opens another.
        delete shown;
    }
}

TEST_F(TotalsPanelTest, TheNetInAnotherCurrencyFollowsTheDocumentCurrency)
{
    InvoiceState& s = sale(300000);
    ASSERT_TRUE(panel()->netInRow()->isVisibleTo(panel()));
    EXPECT_EQ(panel()->netInLabel()->text(), QStringLiteral("Net in"));
    EXPECT_EQ(panel()->netInPicker()->shownCid(), 2);
    // 300,000 / 15,000 = 20.00. The picker starts on id 2 because id 1 is the currency of the
    // document itself.
    EXPECT_EQ(panel()->netInRow()->amount()->text(), QStringLiteral("20.00"));
    ASSERT_NE(panel()->discountField()->findChild<ConvertButton*>(), nullptr);

    // A sale in dollars at 15,000 shows its net in the main currency.
    s.setCurrency(s.currencies[1]);
    // The price becomes 20 dollars, so the net converts the other way: 20 x 15,000 = 300,000 in
    // the main currency.
    s.lines[0].price = 20;
    panel()->refresh();
    EXPECT_EQ(panel()->netInPicker()->shownCid(), 1);
    EXPECT_EQ(panel()->netInRow()->amount()->text(), QStringLiteral("300,000.00"));
    // The document currency itself is no target.
    s.netInCid = 2;
    // Id 2 is now the document's own currency, so the refresh has to pass over the stored choice
    // and keep the picker on 1.
    panel()->refresh();
    EXPECT_EQ(panel()->netInPicker()->shownCid(), 1);
}

TEST_F(TotalsPanelTest, TheHeaderDiscountIsCheckedInItsMode)
{
    struct Case {
        bool percent;
        QString text;
        QString error;
    };
    // Subtotal 50.00, no tax.
    const Case cases[] = {
        { true, QStringLiteral("101"), QStringLiteral("A percentage cannot be over 100") },
        { true, QStringLiteral("100"), QString() },
        { false, QStringLiteral("50.004"), QString() },
        { false, QStringLiteral("50.006"), QStringLiteral("The discount is more than the amount") },
    };
    InvoiceState& s = sale(50);
    // The toggle only asks for a mode. This handler stands in for the owner of the state: it
    // stores the mode and refreshes. Without it a click would change nothing and the mode check in
    // the loop would stop the test.
    QObject::connect(panel(), &InvoiceTotalsPanel::disModeRequested, [&](bool pct) {
        s.invDisPct = pct;
        panel()->refresh();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (s.invDisPct != c.percent)
            QTest::mouseClick(
                c.percent ? panel()->modeToggle()->percentSegment() : panel()->modeToggle()->amountSegment(),
                Qt::LeftButton);
        ASSERT_EQ(s.invDisPct, c.percent);
        // The limit holds at two decimals: 50.004 comes to 50.00, equal to the subtotal, and
        // passes, while 50.006 comes to 50.01 and is refused.
        retype(panel()->discountField(), c.text);
        EXPECT_EQ(s.invDisCtl, c.text);
        // The static check and the field's error line must agree. No problem is turned into an
        // empty string, so one expected text serves both.
        EXPECT_EQ(InvoiceTotalsPanel::discountProblem(s, &ContextX::l(root())).value_or(QString()), c.error);
        EXPECT_EQ(panel()->discountField()->errorLine(), c.error);
        EXPECT_EQ(panel()->netRow()->amount()->text(), Fmt::money(s.total()));
    }
    // A percent shows its amount beside the toggle.
    QTest::mouseClick(panel()->modeToggle()->percentSegment(), Qt::LeftButton);
    // 10 percent of 50.00 is 5.00, which leaves a net of 45.00.
    retype(panel()->discountField(), QStringLiteral("10"));
    EXPECT_TRUE(panel()->discountAmount()->isVisibleTo(panel()));
    EXPECT_EQ(panel()->discountAmount()->text(), QStringLiteral("5.00"));
    EXPECT_EQ(panel()->netRow()->amount()->text(), QStringLiteral("45.00"));
    EXPECT_EQ(panel()->discountField()->findChild<ConvertButton*>(), nullptr) << "no conversion of a percent";
}

TEST_F(TotalsPanelTest, TheTotalsFoldIsRememberedForTheNextEditor)
{
    settings->setTaxEnabled(true);
    InvoiceState& s = sale(100);
    s.lines[0].taxRate = 15;
    s.deliveryFeeCtl = QStringLiteral("5");
    panel()->refresh();
    EXPECT_TRUE(panel()->totalsBox()->isVisibleTo(panel()));
    EXPECT_EQ(panel()->subtotalRow()->amount()->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(panel()->taxRow()->isVisibleTo(panel()));
    EXPECT_EQ(panel()->taxRow()->amount()->text(), QStringLiteral("15.00"));
    EXPECT_EQ(panel()->deliveryRow()->amount()->text(), QStringLiteral("5.00"));
    // 100.00 + 15 percent tax + 5.00 delivery = 120.00. The tax row needs the setting switched on
    // as well as a rate on the line.
    EXPECT_EQ(panel()->netRow()->amount()->text(), QStringLiteral("120.00"));

    // The net row is the handle of the fold. The click is aimed near its left edge, at half
    // height, instead of the default centre.
    QTest::mouseClick(
        panel()->netRow(), Qt::LeftButton, Qt::NoModifier, QPoint(20, panel()->netRow()->height() / 2));
    EXPECT_FALSE(s._totalsOpen);
    EXPECT_FALSE(panel()->totalsBox()->isVisibleTo(panel()));
    EXPECT_EQ(settings->foldOpen(QStringLiteral("invoice.totals")), false);
    EXPECT_EQ(panel()->netRow()->amount()->text(), QStringLiteral("120.00")) << "the net stays";
    QTest::mouseClick(
        panel()->netRow(), Qt::LeftButton, Qt::NoModifier, QPoint(20, panel()->netRow()->height() / 2));
    EXPECT_TRUE(s._totalsOpen);
    EXPECT_EQ(settings->foldOpen(QStringLiteral("invoice.totals")), true);
}

TEST_F(TotalsPanelTest, TheSaveButtonsAskForASaveAndWaitWhileOneRuns)
{
    InvoiceState& s = sale(100);
    QSignalSpy saves(panel(), &InvoiceTotalsPanel::saveRequested);
    EXPECT_EQ(panel()->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(panel()->savePrintButton()->text(), QStringLiteral("Save + Print"));
    // Neither click starts a save, as the panel only emits the request, so `saving` stays false
    // and the second button is still enabled. The signal's argument tells whether to print.
    QTest::mouseClick(panel()->saveButton(), Qt::LeftButton);
    QTest::mouseClick(panel()->savePrintButton(), Qt::LeftButton);
    ASSERT_EQ(saves.size(), 2);
    EXPECT_FALSE(saves[0][0].toBool());
    EXPECT_TRUE(saves[1][0].toBool());
    s.saving = true;
    panel()->refresh();
    EXPECT_FALSE(panel()->saveButton()->isEnabled());
    EXPECT_FALSE(panel()->savePrintButton()->isEnabled());
}

TEST_F(TotalsPanelTest, ArabicTextsShow)
{
    settings->setLocale(QStringLiteral("ar"));
    sale(100);
    // 90 of 100 leaves a debt, so the label to expect is the one for an amount still due.
    retype(paid()->rows()[0].amount, QStringLiteral("90"));
    EXPECT_EQ(paid()->changeLabel()->text(), QStringLiteral("المتبقي"));
    EXPECT_EQ(panel()->netInLabel()->text(), QStringLiteral("الصافي بـ"));
    EXPECT_EQ(panel()->savePrintButton()->text(), QStringLiteral("حفظ + طباعة"));
    EXPECT_EQ(paid()->rows()[0].addOrRemove->text(), QStringLiteral("إضافة عملة"));
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("netLabel"))->text(), QStringLiteral("الصافي ل.س"));
}

} // namespace
} // namespace tavlo::test
