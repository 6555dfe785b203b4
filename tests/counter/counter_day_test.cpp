// A day at the counter, driven only through the program's screens: widgets found by their object
// names, clicks and typed keys through QtTest. The program starts over a fresh support folder in the
// language of the run (TAVLO_COUNTER_LANG, "ar" or "en").
#include "counter_drive.h"
#include "shot_steps.h"

#include "tavlo/devices/cash_drawer.h"
#include "tavlo/ui/fold/fold_section.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

namespace tavlo::counter {

using Rows = std::vector<std::string>;

TEST_F(CounterDay, ADayAtTheCounter)
{
    start();
    shot(QStringLiteral("home"));

    // The morning's purchase brings both items in; each is created on the item card the editor
    // offers for a code it does not know.
    tap(QStringLiteral("dash.tile.purchase"));
    tap(QStringLiteral("docListAdd"));
    createItem(QStringLiteral("1001"), sugar(), QStringLiteral("5"), QStringLiteral("4"), false);
    editLine(0, QStringLiteral("10"));
    createItem(QStringLiteral("20001"), cheese(), QStringLiteral("20"), QStringLiteral("12"), true);
    // A weighed item asks for its weight as it is added.
    type(QStringLiteral("weightField"), QStringLiteral("5"));
    tap(QStringLiteral("okButton"));
    shot(QStringLiteral("purchase"));
    tap(QStringLiteral("saveButton"));
    ASSERT_NE(shown(QStringLiteral("docListPage")), nullptr);
    backHome();

    // A second currency, one dollar for 100 of the shop's own.
    tap(QStringLiteral("dash.tile.settings"));
    // The lists section opens by a tap on its heading.
    ASSERT_TRUE(shots::waitShown(QStringLiteral("fold:lists")));
    auto* lists = qobject_cast<FoldSection*>(shots::findShown(QStringLiteral("fold:lists")));
    ASSERT_NE(lists, nullptr);
    QTest::mouseClick(lists->header(), Qt::LeftButton, {}, lists->header()->rect().center());
    ASSERT_TRUE(lists->shownOpen());
    settle(300);
    tap(QStringLiteral("settings.currencies"));
    tap(QStringLiteral("currencies.add"));
    ASSERT_NE(shown(QStringLiteral("currencyDialog")), nullptr);
    type(QStringLiteral("currency.aNa"), arabic() ? QStringLiteral("دولار") : QStringLiteral("US dollar"));
    type(QStringLiteral("currency.code"), QStringLiteral("USD"));
    type(QStringLiteral("currency.rate"), QStringLiteral("100"));
    shot(QStringLiteral("currency"));
    tap(QStringLiteral("currency.save"));
    settle(300);
    shot(QStringLiteral("currencies"));
    backHome();

    // The first customer at the touch screen: two bags by their tile; at the checkout one more by
    // its barcode and the cheese by its scale label (1.250 kg), both through the scanner.
    tap(QStringLiteral("dash.tile.touchSale"));
    ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
    settle(400);
    tapTile(sugar());
    tapTile(sugar());
    shot(QStringLiteral("touch-sale"));
    tap(QStringLiteral("touchCheckout"));
    ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
    settle(300);
    type(QStringLiteral("invoiceCode"), QStringLiteral("1001"), true);
    type(QStringLiteral("invoiceCode"), QStringLiteral("2120001012500"), true);
    ASSERT_GE(lineCards(2).size(), 2);
    // 40.00 due: 20 in the shop's money and half a dollar (50), so 30 comes back.
    tap(QStringLiteral("addCurrency"));
    settle(300);
    pay(0, QStringLiteral("20"));
    pay(1, QStringLiteral("0.5"), QStringLiteral("USD"));
    shot(QStringLiteral("checkout"));
    tap(QStringLiteral("savePrintButton"));
    ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
    const QString receipt = printedText(1);
    EXPECT_TRUE(receipt.contains(sugar())) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(cheese())) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("40.00"))) << receipt.toStdString();
    EXPECT_EQ(drawer->receive(int(CashDrawer::pulse(0).size())), CashDrawer::pulse(0))
        << "one pulse for the cash sale";
    shot(QStringLiteral("sold"));
    backHome();

    // A bag comes back, paid out in cash: no drawer pulse for a return.
    tap(QStringLiteral("dash.tile.saleReturn"));
    tap(QStringLiteral("docListAdd"));
    ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
    type(QStringLiteral("invoiceCode"), QStringLiteral("1001"), true);
    ASSERT_GE(lineCards(1).size(), 1);
    shot(QStringLiteral("return"));
    tap(QStringLiteral("saveButton"));
    ASSERT_NE(shown(QStringLiteral("docListPage")), nullptr);
    settle(300);
    EXPECT_TRUE(drawer->drain().isEmpty()) << "a return opens no drawer";
    EXPECT_TRUE(dayTotal().contains(QStringLiteral("5.00"))) << dayTotal().toStdString();
    EXPECT_EQ(dayCount(), 1);
    shot(QStringLiteral("returns"));
    backHome();
    tap(QStringLiteral("dash.tile.sale"));
    EXPECT_TRUE(dayTotal().contains(QStringLiteral("40.00"))) << dayTotal().toStdString();
    EXPECT_EQ(dayCount(), 1);
    shot(QStringLiteral("sales"));
    backHome();

    // A regular customer who buys on credit up to 30.
    tap(QStringLiteral("dash.tile.parties"));
    tap(QStringLiteral("parties.add"));
    ASSERT_NE(shown(QStringLiteral("partyEditPage")), nullptr);
    type(QStringLiteral("party.aNa"), customer());
    type(QStringLiteral("party.limit"), QStringLiteral("30"));
    shot(QStringLiteral("customer"));
    tap(QStringLiteral("party.save"));
    ASSERT_NE(shown(QStringLiteral("partiesPage")), nullptr);
    backHome();

    // On credit: three bags and the cheese (40.00) are over the limit and refused; without the
    // cheese (15.00) the sale goes through, and no drawer opens for it.
    tap(QStringLiteral("dash.tile.touchSale"));
    ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
    settle(300);
    tapTile(sugar());
    tapTile(sugar());
    tapTile(sugar());
    tap(QStringLiteral("touchCheckout"));
    ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
    type(QStringLiteral("invoiceCode"), QStringLiteral("2120001012500"), true);
    ASSERT_GE(lineCards(2).size(), 2);
    // The header folds into its summary strip on the touch checkout: a tap opens it.
    click(shown(QStringLiteral("invoiceStrip")));
    tap(QStringLiteral("invoiceCredit"));
    tap(QStringLiteral("invoiceParty"));
    pickInSheet(customer());
    tap(QStringLiteral("saveButton"));
    settle(300);
    EXPECT_TRUE(snack().contains(arabic() ? QStringLiteral("سقف الدين") : QStringLiteral("credit limit")))
        << snack().toStdString();
    shot(QStringLiteral("over-limit"));
    ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr) << "the refused sale stays open";
    removeLine(1);
    tap(QStringLiteral("saveButton"));
    ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
    settle(300);
    EXPECT_TRUE(drawer->drain().isEmpty()) << "a credit sale opens no drawer";
    backHome();

    // The customer pays 10 of it back.
    tap(QStringLiteral("dash.tile.receipt"));
    tap(QStringLiteral("docListAdd"));
    ASSERT_NE(shown(QStringLiteral("voucherPage")), nullptr);
    tap(QStringLiteral("voucherParty"));
    pickInSheet(customer());
    type(QStringLiteral("voucherAmount"), QStringLiteral("10"));
    shot(QStringLiteral("receipt-voucher"));
    tap(QStringLiteral("voucherSave"));
    ASSERT_NE(shown(QStringLiteral("docListPage")), nullptr);
    EXPECT_TRUE(dayTotal().contains(QStringLiteral("10.00"))) << dayTotal().toStdString();
    backHome();

    // What the day wrote.
    EXPECT_EQ(rows(QStringLiteral("SELECT IType, Total, HowBill FROM tblBayInvoice WHERE IsDelete = 0")),
        Rows({ "20|100.0|1" }));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT IType, Total, HowBill FROM tblSaleInvoice WHERE IsDelete = 0 ORDER BY IID")),
        Rows({ "22|40.0|1", "23|5.0|1", "22|15.0|2" }));
    // Stock per store and the FIFO cost each sale line took.
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT m.Code, s.WID, SUM(s.Quant * s.Mode) FROM tblMatMoves s JOIN tblMats m ON m.MID = s.MID "
            "WHERE s.IsDelete = 0 GROUP BY m.Code, s.WID ORDER BY m.Code")),
        Rows({ "1001|1|5.0", "20001|1|3.75" }));
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT m.Code, s.Quant, s.Price, s.Price1 FROM tblMatMoves s JOIN tblMats m ON m.MID = s.MID "
            "WHERE s.IType = 22 ORDER BY s.VID")),
        Rows({ "1001|3.0|5.0|4.0", "20001|1.25|20.0|12.0", "1001|3.0|5.0|4.0" }));
    // The customer: 15 on credit less the 10 paid back.
    const QString mid = cell(QStringLiteral("SELECT MID FROM tblCustSupp WHERE ANa = '%1'").arg(customer()));
    ASSERT_FALSE(mid.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT Ptype, Total FROM tblTakePayment WHERE CSid = %1").arg(mid)),
        Rows({ "7|10.0" }));
    EXPECT_DOUBLE_EQ(partyBalance(mid.toLongLong()), 5.0);
}

} // namespace tavlo::counter
