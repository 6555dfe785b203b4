// The customer display app: its message table, its end of the view channel and its language.
#include "tavlo/ui/custdisplay/customer_display_app.h"

#include "support/test_support.h"
#include "tavlo/ui/custdisplay/cust_display_lines.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "ui/shell/shell_fixture.h"

#include <QApplication>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tavlo;
using tavlo::test::spinUntil;

namespace {

// Here 2 x 1.50 gives the 3.00 total, and the single line matches rows 1. The raw string literal
// lets the JSON keep its quotes unescaped.
const QString cartText = QStringLiteral(
    R"({"type":"cart","lines":[{"name":"سكر","qty":"2","price":"1.50","total":"3.00"}],"sub":"3.00","net":"3.00","rows":1})");
// 1.250 kg at 4.00 makes 5.00; the amounts travel as text, so the trailing zero of the weight must
// survive the trip.
const QString liveText = QStringLiteral(
    R"({"type":"live","name":"تفاح","weight":"1.250","unit":"kg","price":"4.00","total":"5.00","stable":false})");

// The test plays the runner: it holds both ends of a channel pair, gives one to the app and drives
// the other, so each message takes the channel instead of a direct call into the app.
class CustomerDisplayAppTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        auto ends = MessageChannel::pair(CustDisplayView::channelName());
        runnerEnd = ends.first;
        displayEnd = ends.second;
        // The handler must be in place before the app is built, because the app calls "ready" by
        // itself when it starts and that call fails if nobody handles it.
        runnerEnd->setHandler([this](const QString& method, const QVariant& arguments) {
            // Each call is kept as its method, a space and its JSON, for instance: ready
            // {"type":"ready"}.
            heard.append(method + u' ' + arguments.toMap().value(QStringLiteral("json")).toString());
            return ChannelReply::of();
        });
        app = std::make_unique<CustomerDisplayApp>(displayEnd);
        app->resize(1366, 768);
        app->show();
    }
    void TearDown() override
    {
        // The app goes first, while what ShellTest set up is still there.
        app.reset();
        ShellTest::TearDown();
    }

    // Sends one "message" call as the runner does and waits for its reply.
    ChannelReply post(const QVariant& arguments, const QString& method = QStringLiteral("message"))
    {
        // The optional tells "no reply yet" apart from a reply that carries no value.
        std::optional<ChannelReply> reply;
        runnerEnd->invoke(method, arguments, [&](const ChannelReply& r) { reply = r; });
        EXPECT_TRUE(spinUntil([&] { return reply.has_value(); }));
        // A missing reply turns into a failed one, so a caller's ok() check fails too instead of
        // reading an empty optional.
        return reply.value_or(ChannelReply::failed(QStringLiteral("no answer")));
    }
    // Wraps the text under the "json" key. An argument that is already a QVariant picks the other
    // overload and is sent as it is, which the malformed cases rely on.
    ChannelReply post(const QString& json) { return post(QVariantMap { { QStringLiteral("json"), json } }); }

    std::shared_ptr<MessageChannel> runnerEnd;
    std::shared_ptr<MessageChannel> displayEnd;
    QStringList heard;
    std::unique_ptr<CustomerDisplayApp> app;
};

} // namespace

TEST_F(CustomerDisplayAppTest, StartsIdleInArabicAndSaysReadyOnce)
{
    ASSERT_TRUE(spinUntil([&] { return !heard.isEmpty(); }));
    // One more pass of the event loop gives a second "ready" the chance to arrive; the comparison
    // with a list of one would then fail.
    QApplication::processEvents();
    EXPECT_EQ(heard, QStringList { QStringLiteral(R"(ready {"type":"ready"})") });
    EXPECT_EQ(app->style(), CustDispStyle());
    EXPECT_FALSE(app->view()->cartMode());
    EXPECT_EQ(app->view()->title(), QStringLiteral("أهلاً وسهلاً"));
    EXPECT_EQ(app->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Tavlo customer display"));
}

TEST_F(CustomerDisplayAppTest, TheMessageTableChangesOnlyWhatEachTypeNames)
{
    EXPECT_TRUE(post(cartText).ok());
    EXPECT_EQ(app->cart().lines.size(), 1u);
    EXPECT_EQ(app->cart().lines[0].name, QStringLiteral("سكر"));
    EXPECT_TRUE(app->view()->cartMode());

    EXPECT_TRUE(post(liveText).ok());
    ASSERT_TRUE(app->live().has_value());
    EXPECT_EQ(app->live()->weight, QStringLiteral("1.250"));
    EXPECT_FALSE(app->live()->stable);

    // The cart is now empty, yet the view stays in cart mode because the live line alone is enough
    // to hold it there.
    EXPECT_TRUE(post(QStringLiteral(R"({"type":"clear"})")).ok());
    EXPECT_TRUE(app->cart().isEmpty());
    EXPECT_TRUE(app->live().has_value()) << "clear leaves the live line";
    EXPECT_TRUE(app->view()->cartMode());

    // An empty name takes the live line away. With the cart empty as well, the view falls back to
    // its idle screen.
    EXPECT_TRUE(post(QStringLiteral(R"({"type":"live","name":""})")).ok());
    EXPECT_FALSE(app->live().has_value());
    EXPECT_FALSE(app->view()->cartMode());

    // Both are copies taken before the calls. An unknown type and a missing type are answered ok,
    // but neither raises the counter nor lets its "en" locale through.
    const int applied = app->applied();
    const CustDispStyle style = app->style();
    EXPECT_TRUE(post(QStringLiteral(R"({"type":"reboot","locale":"en"})")).ok());
    EXPECT_TRUE(post(QStringLiteral(R"({"locale":"en"})")).ok());
    EXPECT_EQ(app->applied(), applied);
    EXPECT_EQ(app->style(), style);
}

TEST_F(CustomerDisplayAppTest, UnreadableMessagesAndOtherCallsAreDroppedWithAnEmptyReply)
{
    EXPECT_TRUE(post(cartText).ok());
    const int applied = app->applied();
    const CartSnapshot cart = app->cart();
    // 100000 opening brackets with none closed: invalid text that would also mean very deep
    // nesting for a recursive reader.
    QString deep = QString(QStringLiteral("[")).repeated(100000);
    // The cases go wrong at successive stages: no text, no JSON, JSON that is no object, a value
    // that is no text, no key, no map, and lastly a known type with unusable lines.
    const std::vector<QVariant> bad {
        QVariantMap { { QStringLiteral("json"), QString() } },
        QVariantMap { { QStringLiteral("json"), QStringLiteral("not json") } },
        QVariantMap { { QStringLiteral("json"), QStringLiteral("[1,2]") } },
        QVariantMap { { QStringLiteral("json"), 42 } },
        QVariantMap {},
        QVariant(QStringLiteral("{\"type\":\"clear\"}")),
        QVariantMap { { QStringLiteral("json"), deep } },
        // Fails while it is read: the lines are not an array.
        QVariantMap { { QStringLiteral("json"), QStringLiteral(R"({"type":"cart","lines":7})") } },
        QVariantMap { { QStringLiteral("json"), QStringLiteral(R"({"type":"cart","lines":[3]})") } },
    };
    for (const QVariant& arguments : bad) {
        const ChannelReply reply = post(arguments);
        EXPECT_TRUE(reply.ok());
        EXPECT_TRUE(reply.value.isNull());
    }
    // The message itself is valid and would empty the cart; only the method name "poke" keeps it
    // from being applied.
    const ChannelReply other
        = post(QVariantMap { { QStringLiteral("json"), QStringLiteral(R"({"type":"clear"})") } },
            QStringLiteral("poke"));
    EXPECT_TRUE(other.ok());
    EXPECT_EQ(app->applied(), applied);
    EXPECT_EQ(app->cart(), cart);
}

TEST_F(CustomerDisplayAppTest, ConfigFromArabicToEnglishTurnsTheDirectionAndEveryText)
{
    EXPECT_TRUE(post(cartText).ok());
    EXPECT_EQ(app->view()->lines()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(app->view()->totals().back().label, QStringLiteral("الأسطر"));
    // Starts from the defaults and changes three fields, so comparing the whole style afterwards
    // also shows that the other fields came through the JSON unchanged.
    CustDispStyle english;
    english.locale = QStringLiteral("en");
    english.shopName = QStringLiteral("Corner Shop");
    english.liveWeight = false;
    EXPECT_TRUE(post(english.toJsonText()).ok());
    EXPECT_EQ(app->style(), english);
    EXPECT_EQ(app->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(app->locale().language(), QLocale::English);
    EXPECT_EQ(app->view()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(app->view()->title(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(app->view()->totals().back().label, QStringLiteral("Rows"));

    // Live lines arrive, but the style hides them.
    EXPECT_TRUE(post(liveText).ok());
    // The app still stores the live line; it is the view that leaves it out when liveWeight is
    // false.
    EXPECT_TRUE(app->live().has_value());
    EXPECT_FALSE(app->view()->shownLive().has_value());
    EXPECT_FALSE(app->view()->banner()->isVisible());
}

TEST(CustDisplayViewListen, AFailedReadyCallIsIgnoredAndTheScreenKeepsItsDefaults)
{
    auto ends = MessageChannel::pair(CustDisplayView::channelName());
    // No handler on the runner's end: "ready" fails.
    CustomerDisplayApp app(ends.second);
    // There is no condition to wait for here, so two passes of the event loop give the call and
    // its failure time to run.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app.style(), CustDispStyle());
    EXPECT_TRUE(app.cart().isEmpty());
    // The display's own end still listens after the failure, so later messages can reach it.
    EXPECT_TRUE(ends.second->hasHandler());
}
