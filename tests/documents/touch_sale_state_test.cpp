/*
 * Checks the touch sale cart without a screen or database: its totals and display snapshot, then
 * the currency rate, converted prices, stock and the store of a ticket. Cart lines are added
 * through addLine or placed directly when they need a discount, and the totals are read again
 * after each change.
 */
#include "tavlo/documents/touch_sale_state.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

// The digits are set for each item but show only on weighed ones: a quantity of 2 stays "2", while
// 1.5 of a weighed item becomes "1.500".
db::ItemView touchItem(qint64 mid, const QString& name, double price4, bool weighed = false)
{
    db::ItemView v;
    v.mat.mid = mid;
    v.mat.aNa = name;
    v.mat.eNa = name + QStringLiteral(" en");
    v.mat.code = QStringLiteral("c%1").arg(mid);
    v.mat.unit = QStringLiteral("قطعة");
    v.mat.scaleItem = weighed ? 1 : 0;
    v.mat.scaleDigits = 3;
    v.price.mid = mid;
    v.price.price4 = price4;
    return v;
}

TEST(TouchSaleStateTest, SummaryAndDisplaySnapshotOfTheCart)
{
    TouchSaleState s;
    s.addLine(touchItem(1, QStringLiteral("أرز"), 500), 2, 500);
    s.addLine(touchItem(2, QStringLiteral("تفاح"), 100, true), 1.5, 100);
    TouchCartLine discounted;
    discounted.item = touchItem(3, QStringLiteral("شاي"), 120);
    discounted.qty = 1;
    discounted.price = 120;
    discounted.disPct = 25; // from a ticket of the editor
    s.cart.push_back(discounted);
    // A quantity of 0 adds no line and leaves the existing line of the same item alone, so the
    // cart stays at three.
    s.addLine(touchItem(1, QStringLiteral("أرز"), 500), 0, 500);
    ASSERT_EQ(s.cart.size(), 3u);
    // 2 x 500 + 1.5 x 100 + 120 less 25 percent = 1000 + 150 + 90.
    EXPECT_DOUBLE_EQ(s._total(), 1240);

    s.cart[2].disPct.reset();
    s.cart[2].price = 130;
    EXPECT_DOUBLE_EQ(s._total(), 1280);
    // From here the subtotal stays 1,280 and the discount of 30 brings the net to 1,250.
    s.cart[2].disAmt = 30;
    // A no-break space joins the amount and the currency, so the two cannot be split across lines.
    EXPECT_EQ(s.summaryText(LEn(), QStringLiteral("USD")),
        QStringLiteral("Cart: 3  ·  1,250.00") + QChar(0xA0) + QStringLiteral("USD"));
    EXPECT_EQ(s.summaryText(LAr(), QStringLiteral("USD")),
        QStringLiteral("السلة: 3  ·  1,250.00") + QChar(0xA0) + QStringLiteral("USD"));

    const CartSnapshot snap = s.snapshot(QStringLiteral("USD"));
    ASSERT_EQ(snap.lines.size(), 3u);
    EXPECT_EQ(snap.sub, QStringLiteral("1,280.00"));
    EXPECT_EQ(snap.dis, QStringLiteral("30.00"));
    EXPECT_EQ(snap.tax, QStringLiteral("0.00"));
    EXPECT_EQ(snap.net, QStringLiteral("1,250.00"));
    EXPECT_EQ(snap.currency, QStringLiteral("USD"));
    EXPECT_TRUE(snap.delivery.isEmpty() && snap.paid.isEmpty() && snap.change.isEmpty());
    EXPECT_EQ(snap.lines[0].name, QStringLiteral("أرز"));
    EXPECT_EQ(snap.lines[0].nameEn, QStringLiteral("أرز en"));
    EXPECT_EQ(snap.lines[0].unit, QStringLiteral("قطعة"));
    EXPECT_EQ(snap.lines[0].qty, QStringLiteral("2"));
    EXPECT_TRUE(snap.lines[0].dis.isEmpty());
    EXPECT_EQ(snap.lines[1].qty, QStringLiteral("1.500"));
    EXPECT_EQ(snap.lines[2].dis, QStringLiteral("30.00"));
    EXPECT_EQ(snap.lines[2].total, QStringLiteral("100.00"));
    EXPECT_EQ(snap.lines[2].totalInc, QStringLiteral("100.00"));
}

TEST(TouchSaleStateTest, RatesPricesAndStock)
{
    TouchSaleState s;
    db::Currency usd;
    usd.cid = 2;
    usd.code = QStringLiteral("USD");
    usd.price = 5;
    db::Currency unrated = usd;
    unrated.price = 0;
    struct Case {
        const char* name;
        std::optional<db::Currency> currency;
        std::optional<double> given;
        double rate;
    };
    const Case cases[] = {
        { "the given rate", usd, 4, 4 },
        { "a given 0 falls back to the list rate", usd, 0, 5 },
        { "no list rate", unrated, std::nullopt, 1 },
        { "no currency", std::nullopt, 7, 7 },
        { "no currency, no rate", std::nullopt, std::nullopt, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setCurrency(c.currency, c.given);
        EXPECT_DOUBLE_EQ(s.rate, c.rate);
    }
    // The last case left no currency and a rate of 1, so the currency is set again; with no given
    // rate it takes the list rate of 5.
    s.setCurrency(usd);
    const db::ItemView rice = touchItem(1, QStringLiteral("أرز"), 101);
    // The item price is divided by the rate: 101 / 5 = 20.2.
    EXPECT_DOUBLE_EQ(s.basePrice(rice), 20.2);

    db::ItemView service = touchItem(2, QStringLiteral("توصيل"), 5);
    // With this value stockOf gives nothing at all, which differs from a stock of 0.
    service.mat.isMat = 11;
    db::ItemView stocked = rice;
    stocked.stock = 9;
    EXPECT_FALSE(s.stockOf(service));
    EXPECT_EQ(s.stockOf(stocked), 9.0) << "one store: the stock of all stores";
    db::Store a;
    a.wid = 1;
    db::Store b;
    b.wid = 2;
    s.stores = { a, b };
    EXPECT_FALSE(s.stockOf(stocked)) << "two stores, not read yet";
    s.stock = QMap<qint64, double> { { 1, 4.0 } };
    EXPECT_EQ(s.stockOf(stocked), 4.0);
    // Once the stock has been read, an item absent from it counts as 0 and not as unknown.
    EXPECT_EQ(s.stockOf(touchItem(3, QStringLiteral("ملح"), 1)), 0.0);
    // The stored id counts only if it belongs to a listed store: 2 is found, 9 gives nothing.
    s.extra["wid"] = 2;
    EXPECT_EQ(s.ticketStore(s.stores), 2);
    s.extra["wid"] = 9;
    EXPECT_FALSE(s.ticketStore(s.stores));
}

} // namespace
} // namespace tavlo::test
