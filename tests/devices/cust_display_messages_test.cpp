// The display records and their JSON texts: the exact texts the display reads, and what it makes
// of texts written by other hands.
#include "tavlo/core/app_error.h"
#include "tavlo/devices/cust_disp_style.h"
#include "tavlo/devices/display_screen.h"
#include "tavlo/devices/live_weigh.h"
#include "tavlo/services/cart_snapshot.h"
#include "tavlo/services/display_json.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>

namespace tavlo {
namespace {

using Json = nlohmann::ordered_json;

// Malformed text makes Json::parse throw, so a typing slip in a case fails its test instead of
// passing as a null value.
Json parsed(const char* text)
{
    return Json::parse(text);
}

// The line is filled by position: name, nameEn, code, unit, qty, price, dis, tax, total, totalInc.
// The amounts are texts that agree with each other: 2 at 1.50 makes 3.00, and 5.00 paid leaves
// 2.00 change. The golden "cart" text spells out the same values, so a change here needs one
// there.
CartSnapshot oneLineCart()
{
    CartSnapshot cart;
    cart.lines.push_back({ QStringLiteral("تفاح"), QStringLiteral("Apple"), QStringLiteral("100"),
        QStringLiteral("kg"), QStringLiteral("2"), QStringLiteral("1.50"), QString(), QString(),
        QStringLiteral("3.00"), QStringLiteral("3.00") });
    cart.sub = QStringLiteral("3.00");
    cart.net = QStringLiteral("3.00");
    cart.currency = QStringLiteral("$");
    cart.paid = QStringLiteral("5.00");
    cart.change = QStringLiteral("2.00");
    return cart;
}

// The texts are compared character by character, so the order of the keys counts as much as their
// values. Nothing here sets "rows"; it follows the number of lines, 1 for the one-line cart and 0
// for the empty one.
TEST(CustDisplayMessages, WriteTheGoldenTexts)
{
    CustDispStyle style;
    style.shopName = QStringLiteral("دكان \"النور\"");
    style.currency = QStringLiteral("ل.س");
    // The default is true, so false shows that the field is written. Locale, lines and totals keep
    // their defaults: "ar", 153 and 15.
    style.liveWeight = false;
    LiveWeigh live { QStringLiteral("موز"), QStringLiteral("Banana"), QStringLiteral("1.250"),
        QStringLiteral("kg"), QStringLiteral("1.50"), QStringLiteral("1.88"), false };
    const struct {
        const char* what;
        QString text;
        const char* golden;
    } cases[] = {
        { "config", style.toJsonText(),
            R"({"type":"config","locale":"ar","shopName":"دكان \"النور\"","currency":"ل.س","lines":153,)"
            R"("totals":15,"imagePath":"","welcome":"","liveWeight":false})" },
        { "cart", oneLineCart().toJsonText(),
            R"({"type":"cart","lines":[{"name":"تفاح","nameEn":"Apple","code":"100","unit":"kg","qty":"2",)"
            R"("price":"1.50","dis":"","tax":"","total":"3.00","totalInc":"3.00"}],"sub":"3.00","dis":"",)"
            R"("tax":"","net":"3.00","delivery":"","currency":"$","paid":"5.00","change":"2.00","rows":1})" },
        { "live", live.toJsonText(),
            R"({"type":"live","name":"موز","nameEn":"Banana","weight":"1.250","unit":"kg","price":"1.50",)"
            R"("total":"1.88","stable":false})" },
        { "live end", LiveWeigh::endJsonText(), R"({"type":"live","name":""})" },
        { "empty cart", CartSnapshot().toJsonText(),
            R"({"type":"cart","lines":[],"sub":"","dis":"","tax":"","net":"","delivery":"","currency":"",)"
            R"("paid":"","change":"","rows":0})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text.toStdString(), std::string(c.golden)) << c.what;
}

TEST(CustDisplayMessages, ReadBackWhatTheyWrite)
{
    const CartSnapshot cart = oneLineCart();
    EXPECT_EQ(CartSnapshot::fromJson(cart.toJson()), cart);
    EXPECT_EQ(CartSnapshot::fromJson(CartSnapshot().toJson()), CartSnapshot());
    CustDispStyle style;
    // Each value set from here on differs from its default, so a key that fromJson() dropped would
    // break the comparison.
    style.locale = QStringLiteral("en");
    style.lines = 511;
    style.totals = 9;
    style.imagePath = QStringLiteral("/tmp/custdisp.png");
    style.welcome = QStringLiteral("Welcome");
    style.liveWeight = false;
    EXPECT_EQ(CustDispStyle::fromJson(style.toJson()), style);
    EXPECT_FALSE(style.rtl());
    EXPECT_TRUE(CustDispStyle().rtl());
    const LiveWeigh live { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("0.5"),
        QStringLiteral("kg"), QStringLiteral("2"), QStringLiteral("1"), false };
    EXPECT_EQ(LiveWeigh::fromJson(live.toJson()), live);
}

TEST(CustDisplayMessages, MissingKeysAndNullsGiveTheDefaultsAndNumbersTheirText)
{
    // "lines" is missing altogether, which reads as an empty cart and not as an error. Numbers
    // become text with no decimals added: 4.5 gives "4.5" and 3 gives "3".
    const CartSnapshot noLines
        = CartSnapshot::fromJson(parsed(R"({"type":"cart","net":4.5,"sub":3,"dis":null})"));
    EXPECT_TRUE(noLines.isEmpty());
    EXPECT_EQ(noLines.net, QStringLiteral("4.5"));
    EXPECT_EQ(noLines.sub, QStringLiteral("3"));
    EXPECT_EQ(noLines.dis, QString());
    // "rows" says 99 but there is one line: the list alone decides the size, and the number sent
    // with it is ignored.
    const CartSnapshot numbered = CartSnapshot::fromJson(
        parsed(R"({"type":"cart","lines":[{"name":7,"qty":1.25,"code":null}],"rows":99})"));
    ASSERT_EQ(numbered.lines.size(), 1u);
    EXPECT_EQ(numbered.lines[0].name, QStringLiteral("7"));
    EXPECT_EQ(numbered.lines[0].qty, QStringLiteral("1.25"));
    EXPECT_EQ(numbered.lines[0].code, QString());

    const CustDispStyle bare = CustDispStyle::fromJson(parsed(R"({"type":"config","locale":null})"));
    EXPECT_EQ(bare, CustDispStyle());
    EXPECT_EQ(bare.currency, QString());

    const LiveWeigh live = LiveWeigh::fromJson(parsed(R"({"type":"live","weight":1.5})"));
    EXPECT_EQ(live.weight, QStringLiteral("1.5"));
    EXPECT_TRUE(live.stable);
}

// The fraction is cut toward zero, so 7.9 gives 7 and -3.7 gives -3, not -4. Numbers beyond int
// stop at its ends: 18446744073709551615 is 2^64-1, which a plain cast to int would turn into -1.
// A text or a boolean is no number and leaves the default 153.
TEST(CustDisplayMessages, StyleNumbersTakeTheirIntegerPartAndOnlyFalseTurnsAFlagOff)
{
    const struct {
        const char* json;
        int lines;
        bool liveWeight;
    } cases[] = {
        { R"({"lines":7.9,"liveWeight":0})", 7, true },
        { R"({"lines":-3.7,"liveWeight":"false"})", -3, true },
        { R"({"lines":"5","liveWeight":null})", 153, true },
        { R"({"lines":1e30,"liveWeight":false})", INT_MAX, false },
        { R"({"lines":-1e30})", INT_MIN, true },
        { R"({"lines":18446744073709551615})", INT_MAX, true },
        { R"({"lines":true})", 153, true },
    };
    for (const auto& c : cases) {
        const CustDispStyle style = CustDispStyle::fromJson(parsed(c.json));
        EXPECT_EQ(style.lines, c.lines) << c.json;
        EXPECT_EQ(style.liveWeight, c.liveWeight) << c.json;
    }
    EXPECT_FALSE(LiveWeigh::fromJson(parsed(R"({"stable":false})")).stable);
    EXPECT_TRUE(LiveWeigh::fromJson(parsed(R"({"stable":"no"})")).stable);
}

// Nothing is salvaged: the good line before the 3 is lost with it. A null in place of the whole
// list reads as an absent list, while a null inside the list throws.
TEST(CustDisplayMessages, ACartLineThatIsNoObjectFailsTheWholeCart)
{
    for (const char* json : { R"({"lines":[{"name":"a"},3]})", R"({"lines":"a"})", R"({"lines":[null]})" })
        EXPECT_THROW(CartSnapshot::fromJson(parsed(json)), AppError) << json;
    EXPECT_TRUE(CartSnapshot::fromJson(parsed(R"({"lines":null})")).isEmpty());
}

// Unlike parsed() above, parseObject() does not throw here: broken text, an empty text and valid
// JSON of another kind come back as a null value, which the caller has to check for.
TEST(CustDisplayMessages, AMessageTextIsReadOnlyWhenItIsAnObject)
{
    for (const char* text : { "[1,2]", "5", "\"cart\"", "{\"type\":", "", "null" })
        EXPECT_TRUE(displayjson::parseObject(QString::fromUtf8(text)).is_null()) << text;
    EXPECT_EQ(displayjson::text(displayjson::parseObject(QStringLiteral(R"({"type":"ready"})")), "type"),
        QStringLiteral("ready"));
}

TEST(CustDisplayMessages, LineColumnsFollowTheDisplayOrder)
{
    // Each field holds its own name, so a swapped column shows in the failure message. nameEn has
    // no column, which is why index 1 is the code.
    const CartLineSnap line { QStringLiteral("name"), QStringLiteral("nameEn"), QStringLiteral("code"),
        QStringLiteral("unit"), QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("dis"),
        QStringLiteral("tax"), QStringLiteral("total"), QStringLiteral("totalInc") };
    const char* expected[] = { "name", "code", "unit", "qty", "price", "dis", "tax", "total", "totalInc" };
    for (int i = 0; i < CartLineSnap::columns; ++i)
        EXPECT_EQ(line[i], QString::fromLatin1(expected[i])) << i;
    // 9 is the first index past the columns. An index out of range, negative ones too, falls to
    // the last column instead of failing.
    for (int outside : { -1, 9, 100 })
        EXPECT_EQ(line[outside], QStringLiteral("totalInc")) << outside;
}

// Two spaces stand between the name and the size, and again before the star. The second screen has
// no name, so its id takes the place, and without the primary flag the label ends at the size.
TEST(DisplayScreen, LabelNamesTheMonitorItsSizeAndThePrimary)
{
    const struct {
        DisplayScreen screen;
        const char* label;
    } cases[] = {
        { { QStringLiteral("\\\\.\\DISPLAY1"), QStringLiteral("Dell U2419"), 1920, 1080, true },
            "Dell U2419  1920×1080  ★" },
        { { QStringLiteral("\\\\.\\DISPLAY2"), QString(), 800, 600, false }, "\\\\.\\DISPLAY2  800×600" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.screen.label(), QString::fromUtf8(c.label));
}

TEST(DisplayScreen, FromMapTakesTextsWholeNumbersAndOnlyABooleanPrimary)
{
    // The number 2 becomes "2", 1920.7 loses its fraction, and the missing name and height give an
    // empty text and 0. The 1 for "primary" is not a boolean, so it counts as false.
    const DisplayScreen read = DisplayScreen::fromMap(QVariantMap {
        { QStringLiteral("id"), 2 }, { QStringLiteral("width"), 1920.7 }, { QStringLiteral("primary"), 1 } });
    EXPECT_EQ(read, (DisplayScreen { QStringLiteral("2"), QString(), 1920, 0, false }));
    EXPECT_TRUE(DisplayScreen::fromMap(QVariantMap { { QStringLiteral("primary"), true } }).primary);
    EXPECT_THROW(
        DisplayScreen::fromMap(QVariantMap { { QStringLiteral("height"), QStringLiteral("x") } }), AppError);
    EXPECT_THROW(DisplayScreen::fromMap(QStringLiteral("DISPLAY1")), AppError);
}

} // namespace
} // namespace tavlo
