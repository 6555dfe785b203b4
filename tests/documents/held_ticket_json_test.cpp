/*
 * Checks how held tickets are read from JSON text and written back. `HeldTicket` validates the
 * text and reads single values and dates; `TouchTicket::read` builds cart lines in base units and
 * keeps the remaining keys in `extra`; `touchTicketJson` merges kept keys with a cart;
 * `touchCurrencyChanged` converts both to another rate. Results are compared as dumped text, so
 * the order of keys and the form of numbers, such as 5.0 against 5, are part of what is checked.
 */
#include "tavlo/documents/held_ticket_json.h"
#include "tavlo/documents/touch_ticket.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// `lines`, when present and not null, must be an array of objects, each with a numeric `mid`,
// `qty` and `price`. One bad line refuses the whole ticket, as in the last case, whose first line
// is good; a partly loaded cart would lose goods unnoticed.
TEST(HeldTicketJsonTest, DamagedTicketsAreRefusedWhole)
{
    const char* damaged[] = {
        "not json",
        "",
        "[1,2]",
        "42",
        R"({"lines":{}})",
        R"({"lines":[5]})",
        R"({"lines":[{"qty":1,"price":2}]})",
        R"({"lines":[{"mid":1,"price":2}]})",
        R"({"lines":[{"mid":1,"qty":2}]})",
        R"({"lines":[{"mid":"1","qty":2,"price":2}]})",
        R"({"lines":[{"mid":1,"qty":"2","price":2}]})",
        R"({"lines":[{"mid":1,"qty":2,"price":null}]})",
        R"({"lines":[{"mid":1e300,"qty":2,"price":2}]})",
        R"({"lines":[{"mid":1,"qty":2,"price":2},{"mid":2}]})",
    };
    for (const char* text : damaged) {
        // Both readers must refuse the same texts with the same error type, so a caller needs only
        // one handler.
        EXPECT_THROW(HeldTicket::parse(QString::fromUtf8(text)), DamagedTicketError) << text;
        EXPECT_THROW(TouchTicket::read(QString::fromUtf8(text)), DamagedTicketError) << text;
    }
    // Far too deep for the recursive parser: refused before it runs.
    const QString deep = QStringLiteral("{\"x\":") + QString(100000, u'[') + QString(100000, u']') + u'}';
    EXPECT_THROW(HeldTicket::parse(deep), DamagedTicketError);

    // Missing, null and empty `lines` are accepted as a ticket without goods. Parsing checks
    // types, not sense: a `mid` of 3.9 and a quantity of -1 get through.
    for (const char* text :
        { "{}", R"({"lines":null})", R"({"lines":[]})", R"({"lines":[{"mid":3.9,"qty":-1,"price":0}]})" })
        EXPECT_NO_THROW(HeldTicket::parse(QString::fromUtf8(text))) << text;
}

TEST(HeldTicketJsonTest, WholeNumbersAreCutTowardZero)
{
    const TicketJson o = TicketJson::parse(
        R"({"a":2.9,"b":-3.7,"c":5,"d":"5","e":null,"f":true,"g":1e30,"h":18446744073709551615})");
    EXPECT_EQ(HeldTicket::whole(o, "a"), 2);
    EXPECT_EQ(HeldTicket::whole(o, "b"), -3);
    EXPECT_EQ(HeldTicket::whole(o, "c"), 5);
    // Text, null, true and an absent key are no numbers. 1e30 and 18446744073709551615 are, but
    // exceed a signed 64-bit integer, and give no value instead of a wrapped one.
    for (const char* key : { "d", "e", "f", "g", "h", "missing" })
        EXPECT_FALSE(HeldTicket::whole(o, key)) << key;
    EXPECT_TRUE(HeldTicket::isTrue(o, "f"));
    EXPECT_FALSE(HeldTicket::isTrue(o, "c")) << "only the value true";
    EXPECT_EQ(HeldTicket::text(o, "d"), QStringLiteral("5"));
    EXPECT_EQ(HeldTicket::text(o, "c"), QStringLiteral("5")) << "a number as its JSON text";
    EXPECT_FALSE(HeldTicket::text(o, "e"));
}

TEST(HeldTicketJsonTest, DatesAreLocalIsoTextWithUpToSixFractionDigits)
{
    // 45 milliseconds must be written as ".045"; without the padding, ".45" would read back as
    // 450.
    const QDateTime at(QDate(2026, 3, 4), QTime(10, 20, 30, 45), Qt::LocalTime);
    EXPECT_EQ(HeldTicket::dateText(at), QStringLiteral("2026-03-04T10:20:30.045"));
    EXPECT_EQ(HeldTicket::parseDate(HeldTicket::dateText(at)), at);

    struct Case {
        const char* text;
        // Empty when the text must be refused.
        std::optional<QTime> time;
    };
    // One to six fraction digits are accepted and cut to milliseconds, not rounded: .999999 gives
    // 999 and does not carry into the next second. Surrounding spaces are ignored, but seven
    // digits, a bare dot, a space in place of the T, missing seconds and an impossible day or hour
    // are refused.
    const Case cases[] = {
        { "2026-03-04T10:20:30", QTime(10, 20, 30) },
        { "2026-03-04T10:20:30.5", QTime(10, 20, 30, 500) },
        { "2026-03-04T10:20:30.12", QTime(10, 20, 30, 120) },
        { "2026-03-04T10:20:30.123456", QTime(10, 20, 30, 123) },
        { " 2026-03-04T10:20:30.999999 ", QTime(10, 20, 30, 999) },
        { "2026-03-04T10:20:30.1234567", std::nullopt },
        { "2026-03-04T10:20:30.", std::nullopt },
        { "2026-03-04 10:20:30", std::nullopt },
        { "2026-03-04T10:20", std::nullopt },
        { "2026-02-30T10:20:30", std::nullopt },
        { "2026-03-04T25:20:30", std::nullopt },
        { "04/03/2026", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = HeldTicket::parseDate(QString::fromUtf8(c.text));
        if (!c.time) {
            EXPECT_FALSE(read) << c.text;
            continue;
        }
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(*read, QDateTime(QDate(2026, 3, 4), *c.time, Qt::LocalTime)) << c.text;
    }
    // A zone designator is honoured and the time shown in local time.
    const std::optional<QDateTime> utc = HeldTicket::parseDate(QStringLiteral("2026-03-04T10:20:30Z"));
    ASSERT_TRUE(utc);
    // Moments are compared in UTC so the check holds in whatever zone the machine runs; the local
    // time spec is checked separately below.
    EXPECT_EQ(utc->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(utc->timeSpec(), Qt::LocalTime);
    const std::optional<QDateTime> east = HeldTicket::parseDate(QStringLiteral("2026-03-04T10:20:30+03:00"));
    ASSERT_TRUE(east);
    // 10:20:30 at three hours east of UTC is 07:20:30 in UTC.
    EXPECT_EQ(east->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(7, 20, 30), Qt::UTC));
}

// Sets only the two ids; the other columns keep their defaults, which is why the written lines
// below have an empty `unitName`.
db::ItemView touchItem(qint64 mid, qint64 uid)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.uid = uid;
    return item;
}

TEST(TouchTicketTest, ReadsLinesInBaseUnitsAndKeepsEveryOtherKey)
{
    // `cu` is the number of base units in the unit sold. The first line's 2 at 30.0 with a factor
    // of 6 becomes 12 at 5.0, the same 60 in total. Its discount of 3.0 belongs to the whole line
    // and is not divided.
    const TouchTicket t = TouchTicket::read(QString::fromUtf8(
        R"({"note":"x","cid":2.7,"rate":5.0,"wid":3,"custom":{"a":[1]},"lines":[)"
        R"({"mid":7,"unitNo":2,"cu":6.0,"uid":9,"unitName":"box","qty":2.0,"price":30.0,"dis":3.0,"disPct":null,"taxRate":15.0,"xcenter":"[]"},)"
        R"({"mid":8,"cu":0,"qty":1.5,"price":4},)"
        R"({"mid":9,"cu":-2,"qty":1,"price":4,"disPct":10,"dis":0.4}]})"));
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].mid, 7);
    EXPECT_EQ(t.lines[0].qty, 12.0);
    EXPECT_EQ(t.lines[0].price, 5.0);
    EXPECT_EQ(t.lines[0].disAmt, 3.0);
    EXPECT_FALSE(t.lines[0].disPct);
    EXPECT_EQ(t.lines[0].xcenter, QStringLiteral("[]"));
    EXPECT_EQ(t.lines[1].qty, 1.5) << "a factor of 0 counts as 1";
    EXPECT_EQ(t.lines[1].price, 4.0);
    EXPECT_FALSE(t.lines[1].xcenter);
    EXPECT_EQ(t.lines[2].qty, 1.0) << "a negative factor counts as 1";
    EXPECT_EQ(t.lines[2].disPct, 10.0);
    // Cut to 2 for use, while `extra` below still holds the original 2.7.
    EXPECT_EQ(t.cid(), 2);
    EXPECT_EQ(t.rate(), 5.0);
    EXPECT_EQ(t.wid(), 3);
    // Only `lines` is taken out; the other keys keep their order and their numbers as written.
    EXPECT_EQ(t.extra.dump(), R"({"note":"x","cid":2.7,"rate":5.0,"wid":3,"custom":{"a":[1]}})");
}

TEST(TouchTicketTest, WritesKeptKeysFirstAndOnlyItsOwnKeysAnew)
{
    db::Currency usd;
    usd.cid = 2;
    TouchCartLine plain { touchItem(7, 11), 12, 5, 0, std::nullopt, std::nullopt };
    // Has a discount of 10 percent and no amount; the written `dis` is worked out as 5 x 10.0 x 10
    // / 100 = 5.0.
    TouchCartLine percent { touchItem(8, 12), 5, 10, 0, 10.0,
        QStringLiteral(R"([{"Id":1,"Type":1,"Text":"L","Row":0}])") };
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 0), Qt::LocalTime);

    const TicketJson kept
        = TicketJson::parse(R"({"note":"n","cid":1,"rate":1.0,"date":"2025-01-01T00:00:00.000"})");
    // `cid` and `rate` are replaced in their old places, while the kept date wins over `now`.
    // `howBill` is added because the kept keys lack it. Each line is written in base units with a
    // factor of 1, and `xcenter` appears only on the line that has one.
    EXPECT_EQ(QString::fromStdString(touchTicketJson(kept, usd, 5, { plain, percent }, now).dump()),
        QStringLiteral(
            R"({"note":"n","cid":2,"rate":5.0,"date":"2025-01-01T00:00:00.000","howBill":1,"lines":[)"
            R"({"mid":7,"unitNo":1,"cu":1,"uid":11,"unitName":"","qty":12.0,"price":5.0,"dis":0.0,"disPct":null,"taxRate":0},)"
            R"({"mid":8,"unitNo":1,"cu":1,"uid":12,"unitName":"","qty":5.0,"price":10.0,"dis":5.0,"disPct":10.0,"taxRate":0,)"
            R"("xcenter":"[{\"Id\":1,\"Type\":1,\"Text\":\"L\",\"Row\":0}]"}]})"));

    // A new cart: the present time, cash, no currency.
    EXPECT_EQ(QString::fromStdString(touchTicketJson(TicketJson::object(), std::nullopt, 1, {}, now).dump()),
        QStringLiteral(R"({"date":"2026-03-04T09:00:00.000","howBill":1,"cid":null,"rate":1.0,"lines":[]})"));
}

TEST(TouchTicketTest, CurrencyChangeRepricesAndConvertsKeptAmountTexts)
{
    std::vector<TouchCartLine> cart { { touchItem(7, 1), 2, 100, 10, std::nullopt, std::nullopt } };
    TicketJson extra = TicketJson::parse(
        R"({"invDis":"10","deliveryFee":"7.5","paid":[{"cid":1,"amt":"100"}],"curManual":false})");
    // Amounts are multiplied by the old rate over the new one, here 1/5: price 100 becomes 20, the
    // line discount 10 becomes 2 and the fee "7.5" becomes "1.5". Payments in `paid` stay, since
    // each names its own currency.
    touchCurrencyChanged(cart, extra, 1, 5);
    EXPECT_EQ(cart[0].price, 20.0);
    EXPECT_EQ(cart[0].disAmt, 2.0);
    EXPECT_EQ(extra.dump(),
        R"({"invDis":"2","deliveryFee":"1.5","paid":[{"cid":1,"amt":"100"}],"curManual":true})");
    touchCurrencyChanged(cart, extra, 5, 1);
    EXPECT_EQ(cart[0].price, 100.0);
    // The way back restores the text as "10" and not "10.0", so switching there and back leaves
    // the kept amount unchanged.
    EXPECT_EQ(extra["invDis"], "10");

    // A percent header discount, a zero and an unreadable text stay; a missing one is not made.
    TicketJson pct = TicketJson::parse(R"({"invDis":"10","invDisPct":true,"deliveryFee":"0"})");
    // `invDis` is a percentage here, which does not depend on the currency; `curManual` is set
    // even though no kept amount changed.
    touchCurrencyChanged(cart, pct, 1, 4);
    EXPECT_EQ(pct.dump(), R"({"invDis":"10","invDisPct":true,"deliveryFee":"0","curManual":true})");
    TicketJson odd = TicketJson::parse(R"({"invDis":"abc"})");
    touchCurrencyChanged(cart, odd, 1, 4);
    EXPECT_EQ(odd.dump(), R"({"invDis":"abc","curManual":true})");
}

} // namespace
} // namespace tavlo
