/*
 * Checks the arithmetic of an open invoice and the forms in which it leaves the state: payment
 * breakdown, display snapshot and line JSON. Tests fill the state's lines and typed fields
 * directly and then read the computed values, so the settings for tax must be in place before the
 * reading. Expected amounts are written out by hand rather than computed, so a change in the order
 * of rounding shows up as a failed case.
 */
#include "documents/invoice_state_fixture.h"

#include "tavlo/core/format.h"

#include <nlohmann/json.hpp>

namespace tavlo::test {
namespace {

// Filled by position in braces. An empty disPct means the discount is the amount in disAmt.
struct TotalsLine {
    double qty;
    double price;
    double disAmt = 0;
    std::optional<double> disPct = std::nullopt;
    double taxRate = 0;
};

// The header discount and the delivery are text because the state keeps them as typed. In the
// expected part matTotal is without tax even when prices include it, disBase is matTotal plus
// taxTotal, and total is disBase less the discount plus the delivery, rounded to two places.
struct TotalsCase {
    const char* name;
    int type;
    bool taxOn;
    bool inclusive;
    std::vector<TotalsLine> lines;
    QString invDis;
    bool invDisPct;
    QString delivery;
    double rate;
    // Expected.
    double matTotal;
    double taxTotal;
    double disBase;
    double dis;
    double delivered;
    double total;
    double netMain;
};

class InvoiceTotalsTest : public InvoiceTest {
protected:
    // Appends without clearing, so it relies on a state fresh from open(). Item ids count up from
    // 1.
    void fill(InvoiceState& s, const std::vector<TotalsLine>& given)
    {
        qint64 mid = 1;
        for (const TotalsLine& l : given) {
            // The constructor takes the tax rate before the two discounts, while TotalsLine has it
            // last.
            s.lines.emplace_back(handItem(mid++, QStringLiteral("مادة"), l.price), 1, 1.0, std::nullopt,
                QStringLiteral("قطعة"), l.qty, l.price, l.taxRate, l.disAmt, l.disPct);
        }
    }
};

TEST_F(InvoiceTotalsTest, LineAmountsRoundGrossThenTheAmountAfterDiscount)
{
    InvoiceState& s = open(22);
    fill(s, { { 3, 1.115, 0, 10.0 } });
    const InvoiceLine& line = s.lines.front();
    // 3 x 1.115 x 100 is exactly 334.5 as a double and rounds up.
    EXPECT_DOUBLE_EQ(line.gross(), 3.35);
    // Ten percent of 3.35 is 0.335, shown as 0.34. The discount and the amount after it must add
    // up to the gross again: 0.34 + 3.01 = 3.35.
    EXPECT_DOUBLE_EQ(line.dis(), 0.34);
    EXPECT_DOUBLE_EQ(line.afterDis(), 3.01);

    // An amount discount is taken as typed.
    InvoiceLine amount = line;
    // The percent is cleared so that the amount alone applies: 3.35 - 0.5 = 2.85.
    amount.disPct.reset();
    amount.disAmt = 0.5;
    EXPECT_DOUBLE_EQ(amount.dis(), 0.5);
    EXPECT_DOUBLE_EQ(amount.afterDis(), 2.85);
}

TEST_F(InvoiceTotalsTest, TotalsFollowTheOrderOfTaxDiscountAndDelivery)
{
    // Some rows worked out. Inclusive 10 at 15 percent: 10 / 1.15 = 8.70 net, leaving 1.30 tax.
    // Header discount of 10 percent: taken from 115, not 100, so 11.5; a delivery of 5 is added
    // afterwards and is not discounted. Typed discount of 7.255: it stays unrounded and only the
    // total is rounded, 107.745 to 107.75. Text that is no number counts as 0. At a rate of 13000
    // the net is 16.25 x 13000 = 211250.
    const std::vector<TotalsCase> cases = {
        { "tax off ignores the rate", 22, false, false, { { 1, 100, 0, {}, 15 } }, "", false, "", 1, 100, 0,
            100, 0, 0, 100, 100 },
        { "exclusive", 22, true, false, { { 1, 100, 0, {}, 15 } }, "", false, "", 1, 100, 15, 115, 0, 0, 115,
            115 },
        { "inclusive 115", 22, true, true, { { 1, 115, 0, {}, 15 } }, "", false, "", 1, 100, 15, 115, 0, 0,
            115, 115 },
        { "inclusive 10", 22, true, true, { { 1, 10, 0, {}, 15 } }, "", false, "", 1, 8.7, 1.3, 10, 0, 0, 10,
            10 },
        // Each line is split by itself: two lines of 10 are 17.40 + 2.60, not 17.39 + 2.61.
        { "inclusive per line", 22, true, true, { { 1, 10, 0, {}, 15 }, { 1, 10, 0, {}, 15 } }, "", false, "",
            1, 17.4, 2.6, 20, 0, 0, 20, 20 },
        { "a zero rate has no tax", 22, true, false, { { 2, 5, 0, {}, 0 } }, "", false, "", 1, 10, 0, 10, 0,
            0, 10, 10 },
        { "percent header discount after tax", 22, true, false, { { 1, 100, 0, {}, 15 } }, "10", true, "", 1,
            100, 15, 115, 11.5, 0, 103.5, 103.5 },
        { "delivery after the discount", 22, true, false, { { 1, 100, 0, {}, 15 } }, "10", true, "5", 1, 100,
            15, 115, 11.5, 5, 108.5, 108.5 },
        { "amount header discount as typed", 22, true, false, { { 1, 100, 0, {}, 15 } }, "7.255", false, "",
            1, 100, 15, 115, 7.255, 0, 107.75, 107.75 },
        { "a header discount that is no number", 22, false, false, { { 1, 100 } }, "abc", true, "x", 1, 100,
            0, 100, 0, 0, 100, 100 },
        { "delivery on a purchase is ignored", 20, true, false, { { 1, 100, 0, {}, 15 } }, "", false, "5", 1,
            100, 15, 115, 0, 0, 115, 115 },
        { "delivery on a sale return counts", 23, false, false, { { 1, 100 } }, "", false, "5", 1, 100, 0,
            100, 0, 5, 105, 105 },
        { "line discounts before tax", 22, true, false, { { 3, 1.115, 0, 10.0, 10 } }, "", false, "", 1, 3.01,
            0.3, 3.31, 0, 0, 3.31, 3.31 },
        { "nets summed then rounded once", 22, false, false, { { 1, 0.1 }, { 1, 0.1 }, { 1, 0.1 } }, "",
            false, "", 1, 0.3, 0, 0.3, 0, 0, 0.3, 0.3 },
        { "net in the main currency at the rate", 22, true, false, { { 2, 7.5, 0, {}, 15 } }, "1", false, "",
            13000, 15, 2.25, 17.25, 1, 0, 16.25, 211250 },
        { "net in main currency rounds last", 22, false, false, { { 1, 0.1 } }, "", false, "", 1.005, 0.1, 0,
            0.1, 0, 0, 0.1, 0.1 },
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set in each case because the settings object lives through the whole
        // loop.
        settings->setTaxEnabled(c.taxOn);
        settings->setPricesIncludeTax(c.inclusive);
        // Replaces the state of the case before, so no line, discount or rate carries over.
        InvoiceState& s = open(c.type);
        fill(s, c.lines);
        s.invDisCtl = c.invDis;
        s.invDisPct = c.invDisPct;
        s.deliveryFeeCtl = c.delivery;
        s.rate = c.rate;
        EXPECT_DOUBLE_EQ(s.matTotal(), c.matTotal);
        EXPECT_DOUBLE_EQ(s.taxTotal(), c.taxTotal);
        EXPECT_DOUBLE_EQ(s.disBase(), c.disBase);
        EXPECT_DOUBLE_EQ(s.discount(), c.dis);
        EXPECT_DOUBLE_EQ(s.deliveryAmount(), c.delivered);
        EXPECT_DOUBLE_EQ(s.total(), c.total);
        EXPECT_DOUBLE_EQ(s.paidInfo().netMain, c.netMain);
    }
}

// A payment row finds its rate in steps: one fixed on the row, the document's rate if the row is
// in the document currency, the list rate, and 1 when there is none to use.
TEST_F(InvoiceTotalsTest, PaymentBreakdownTakesEachRowsRate)
{
    InvoiceState& s = open(22);
    s.currencies = { currency(1, QStringLiteral("ل.س"), 1, true), currency(2, QStringLiteral("$"), 13000),
        currency(3, QStringLiteral("€"), 0) };
    s.cur = s.currencies[1];
    s.rate = 12500; // typed by hand, so not the list rate
    s.lines.emplace_back(handItem(1, QStringLiteral("مادة"), 10), 1, 1.0, std::nullopt, QString(), 2, 10, 0);
    // Six rows for six paths, in the order of the checks below. The amounts are text, so "1,000"
    // must be read with its grouping comma.
    s.paidRows = { PaidRow(2, QStringLiteral("10")), PaidRow(3, QStringLiteral("5")),
        PaidRow(1, QStringLiteral("1,000")), PaidRow(2, QStringLiteral("1"), 13100),
        PaidRow(9, QStringLiteral("2")), PaidRow(1, QString()) };
    const PaidInfo info = s.paidInfo();
    ASSERT_EQ(info.parts.size(), 6u);
    EXPECT_EQ(info.parts[0], (PaidPart { 2, QStringLiteral("$"), 10, 12500 })) << "the document's own rate";
    EXPECT_EQ(info.parts[1], (PaidPart { 3, QStringLiteral("€"), 5, 1 })) << "a list rate of 0 counts as 1";
    EXPECT_EQ(info.parts[2], (PaidPart { 1, QStringLiteral("ل.س"), 1000, 1 }));
    EXPECT_EQ(info.parts[3], (PaidPart { 2, QStringLiteral("$"), 1, 13100 })) << "a rate fixed for the row";
    // The row keeps its id 9 but takes the symbol of the main currency and a rate of 1.
    EXPECT_EQ(info.parts[4], (PaidPart { 9, QStringLiteral("ل.س"), 2, 1 })) << "an unknown currency";
    // An empty amount counts as 0 and still gets its part, so parts and rows stay matched by
    // index.
    EXPECT_EQ(info.parts[5].amt, 0.0);
    EXPECT_EQ(info.changeCid, 1);
    EXPECT_EQ(info.changeSym, QStringLiteral("ل.س"));
    EXPECT_EQ(info.changeRate, 1.0);
    // 2 x 10 = 20 in the document currency, times the typed 12500. The list rate would give
    // 260000.
    EXPECT_EQ(info.netMain, 250000.0);

    // Change in the document currency takes the document's rate; an unknown id the main currency.
    s.changeCid = 2;
    EXPECT_EQ(s.paidInfo().changeRate, 12500.0);
    s.changeCid = 77;
    EXPECT_EQ(s.paidInfo().changeCid, 1);
    // With no currencies at all there is no main one to fall back to: the id becomes 0 and the
    // symbol is still filled.
    s.currencies.clear();
    EXPECT_EQ(s.paidInfo().changeCid, 0);
    EXPECT_EQ(s.paidInfo().changeSym, QStringLiteral("ل.س"));
}

TEST_F(InvoiceTotalsTest, SnapshotShowsTheCartAsTheDisplayDoes)
{
    settings->setTaxEnabled(true);
    InvoiceState& s = open(22);
    s.currencies = { currency(1, QStringLiteral("ل.س"), 1, true) };
    db::ItemView soap = handItem(1, QStringLiteral("صابون"), 10);
    db::ItemView cheese = handItem(2, QStringLiteral("جبنة"), 2500);
    cheese.mat.scaleItem = 1;
    cheese.mat.scaleDigits = 3;
    s.lines.emplace_back(soap, 1, 1.0, std::nullopt, QStringLiteral("قطعة"), 3, 10, 15, 0, 10.0);
    // The middle answer has no text and must leave neither a gap nor a second slash in the name.
    s.lines.back().answers = { { 5, 1, QStringLiteral("أحمر"), 0 }, { 6, 1, QString(), 0 },
        { 7, 1, QStringLiteral("كبير"), 0 } };
    s.lines.emplace_back(cheese, 1, 1.0, std::nullopt, QStringLiteral("كغ"), 1.5, 2500, 0);
    s.invDisCtl = QStringLiteral("1");
    s.deliveryFeeCtl = QStringLiteral("2");

    CartSnapshot snap = s.snapshot(QStringLiteral("ل.س"));
    ASSERT_EQ(snap.lines.size(), 2u);
    // 3 x 10 = 30, less 10 percent is 27.00, plus 15 percent tax of 4.05 gives 31.05.
    EXPECT_EQ(snap.lines[0],
        (CartLineSnap { QStringLiteral("صابون - أحمر / كبير"), QStringLiteral("صابون en"),
            QStringLiteral("c1"), QStringLiteral("قطعة"), QStringLiteral("3"), QStringLiteral("10.00"),
            QStringLiteral("3.00"), QStringLiteral("4.05"), QStringLiteral("27.00"),
            QStringLiteral("31.05") }));
    // The quantity has three decimals because the item is weighed with scaleDigits 3. No discount
    // gives an empty text, while a zero tax shows as 0.00 as long as tax is on.
    EXPECT_EQ(snap.lines[1],
        (CartLineSnap { QStringLiteral("جبنة"), QStringLiteral("جبنة en"), QStringLiteral("c2"),
            QStringLiteral("كغ"), QStringLiteral("1.500"), QStringLiteral("2,500.00"), QString(),
            QStringLiteral("0.00"), QStringLiteral("3,750.00"), QStringLiteral("3,750.00") }));
    // The subtotal is taken before discounts: 30 + 3,750. The discount joins line and header, 3 +
    // 1. The net is then 3,780 - 4 + 4.05 + 2 = 3,782.05.
    EXPECT_EQ(snap.sub, QStringLiteral("3,780.00"));
    EXPECT_EQ(snap.dis, QStringLiteral("4.00"));
    EXPECT_EQ(snap.tax, QStringLiteral("4.05"));
    EXPECT_EQ(snap.net, QStringLiteral("3,782.05"));
    EXPECT_EQ(snap.delivery, QStringLiteral("2.00"));
    EXPECT_EQ(snap.currency, QStringLiteral("ل.س"));
    EXPECT_EQ(snap.paid, QString()) << "a cash sale with no amount typed";
    EXPECT_EQ(snap.change, QString());

    // Exact payment shows a change of 0.00; rows of 0 are left out.
    s.paidRows = { PaidRow(1, QStringLiteral("3,000")), PaidRow(1, QStringLiteral("0")),
        PaidRow(1, QStringLiteral("782.05")) };
    snap = s.snapshot(QStringLiteral("ل.س"));
    EXPECT_EQ(snap.paid, QStringLiteral("3,000.00 ل.س + 782.05 ل.س"));
    EXPECT_EQ(snap.change, QStringLiteral("0.00 ل.س"));
    // Still owing: paid shown, no change.
    s.paidRows = { PaidRow(1, QStringLiteral("100")) };
    snap = s.snapshot(QStringLiteral("ل.س"));
    EXPECT_EQ(snap.paid, QStringLiteral("100.00 ل.س"));
    EXPECT_EQ(snap.change, QString());
    // A credit sale shows neither.
    s.howBill = 2;
    snap = s.snapshot(QStringLiteral("ل.س"));
    EXPECT_EQ(snap.paid, QString());
    EXPECT_EQ(snap.change, QString());

    // With tax off the line tax is not shown; without delivery the delivery is empty; a purchase
    // never shows a payment.
    settings->setTaxEnabled(false);
    // This replaces the state, so the lines, currencies and payments of the sale above are gone.
    // The line still carries a rate of 15, yet the net stays 10.00 with tax off.
    InvoiceState& p = open(20);
    p.lines.emplace_back(soap, 1, 1.0, std::nullopt, QStringLiteral("قطعة"), 1, 10, 15);
    p.paidRows = { PaidRow(1, QStringLiteral("10")) };
    p.deliveryFeeCtl = QStringLiteral("4");
    snap = p.snapshot(QStringLiteral("$"));
    EXPECT_EQ(snap.lines[0].tax, QString());
    EXPECT_EQ(snap.lines[0].dis, QString());
    EXPECT_EQ(snap.lines[0].name, QStringLiteral("صابون"));
    EXPECT_EQ(snap.delivery, QString());
    EXPECT_EQ(snap.paid, QString());
    EXPECT_EQ(snap.net, QStringLiteral("10.00"));
    EXPECT_EQ(snap.currency, QStringLiteral("$"));

    // In the JSON the row count is a number, but amounts remain the formatted texts.
    const auto json = nlohmann::json::parse(snap.toJsonText().toStdString());
    EXPECT_EQ(json["type"], "cart");
    EXPECT_EQ(json["rows"], 1);
    EXPECT_EQ(json["lines"][0]["total"], "10.00");
}

TEST_F(InvoiceTotalsTest, LineJsonCarriesTheDiscountAmountAndTheAnswers)
{
    InvoiceState& s = open(22);
    s.lines.emplace_back(handItem(4, QStringLiteral("مادة"), 10), 2, 12.0, 3, QStringLiteral("كرتونة"), 2,
        100, 5, 0, 10.0, QStringLiteral("ln-1"),
        std::vector<db::XAnswer> { { 5, 2, QStringLiteral("أحمر"), 9 } });
    s.lines.emplace_back(
        handItem(5, QStringLiteral("مادة"), 10), 1, 1.0, std::nullopt, QString(), 1, 10, 0, 1.5);
    const auto pct = s.lines[0].toJson();
    // Comparing the whole text also fixes the order of the keys and the written form of the
    // numbers. The discount is worked out from the percent, 2 x 100 x 10 percent = 20, although
    // disAmt is 0. The answers are JSON packed into a string, hence the escaped quotes.
    EXPECT_EQ(pct.dump(),
        R"({"mid":4,"unitNo":2,"cu":12.0,"uid":3,"unitName":"كرتونة","qty":2.0,"price":100.0,"dis":20.0,)"
        R"("disPct":10.0,"taxRate":5.0,"xcenter":"[{\"Id\":5,\"Type\":2,\"Text\":\"أحمر\",\"Row\":9}]"})");
    const auto amount = s.lines[1].toJson();
    // Missing values are written as null and not left out; a line without answers holds the text
    // "[]".
    EXPECT_TRUE(amount["uid"].is_null());
    EXPECT_TRUE(amount["disPct"].is_null());
    EXPECT_EQ(amount["dis"], 1.5);
    EXPECT_EQ(amount["xcenter"], "[]");
}

TEST_F(InvoiceTotalsTest, CurrencyRateFallsBackToTheListRateThenOne)
{
    InvoiceState& s = open(22);
    // Set by hand once, before the loop. The first setCurrency has to clear it and the later ones
    // must leave it cleared.
    s.rateByHand = true;
    const db::Currency usd = currency(2, QStringLiteral("USD"), 13000);
    db::Currency unpriced = currency(3, QStringLiteral("EUR"), 0);
    struct Case {
        std::optional<db::Currency> cur;
        std::optional<double> given;
        double rate;
    };
    // A given rate wins only when it is above 0, so 0 and -3 both give way to the list rate of
    // 13000. A list rate of 0, or no currency, ends at 1.
    for (const Case& c : std::vector<Case> { { usd, 12500, 12500 }, { usd, 0, 13000 }, { usd, -3, 13000 },
             { usd, std::nullopt, 13000 }, { unpriced, std::nullopt, 1 },
             { std::nullopt, std::nullopt, 1 } }) {
        s.setCurrency(c.cur, c.given);
        EXPECT_DOUBLE_EQ(s.rate, c.rate);
        EXPECT_FALSE(s.rateByHand);
    }
}

TEST_F(InvoiceTotalsTest, ResetPaidGivesOneEmptyRowInTheDocumentCurrency)
{
    InvoiceState& s = open(22);
    s.currencies = { currency(1, QStringLiteral("SYP"), 1, true), currency(2, QStringLiteral("USD"), 13000) };
    s.setCurrency(s.currencies[1]);
    // The new row has no rate of its own, and the change goes to the main currency even though the
    // document is in the other one.
    s.resetPaid();
    ASSERT_EQ(s.paidRows.size(), 1u);
    EXPECT_EQ(s.paidRows[0].cid, 2);
    EXPECT_TRUE(s.paidRows[0].amtCtl.isEmpty());
    EXPECT_FALSE(s.paidRows[0].rate);
    EXPECT_EQ(s.changeCid, 1);

    // Given parts replace the earlier row, and each keeps its rate fixed on the row. The second
    // argument becomes the change currency.
    s.resetPaid({ PaidPart { 2, "$", 10, 13000 }, PaidPart { 1, "", 2500.5, 1 } }, 2);
    ASSERT_EQ(s.paidRows.size(), 2u);
    EXPECT_EQ(s.paidRows[0].amtCtl, Fmt::qty(10));
    EXPECT_EQ(s.paidRows[1].amtCtl, Fmt::qty(2500.5));
    EXPECT_EQ(s.paidRows[0].rate, 13000);
    EXPECT_EQ(s.changeCid, 2);
}

} // namespace
} // namespace tavlo::test
