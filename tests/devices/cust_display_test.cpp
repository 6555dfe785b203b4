// The customer display service against a runner played by the test on the other end of the
// channel, with a pole display and a device watcher that record what they are handed.
#include "tavlo/devices/cust_display.h"

#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavlo {
namespace {

using test::await;
using test::spinUntil;

// Keeps one text per call, in order: "cart 3.00", "live 0.5", "thanks 5.00/1.00". A cart is told
// by its net alone, so two carts with the same net look alike here.
class RecordingPole : public PoleDisplay {
public:
    void onCart(const CartSnapshot& cart) override { calls.push_back(QStringLiteral("cart ") + cart.net); }
    void onLive(const LiveWeigh& weigh) override { calls.push_back(QStringLiteral("live ") + weigh.weight); }
    void thankYou(const QString& total, const QString& change) override
    {
        calls.push_back(QStringLiteral("thanks ") + total + u'/' + change);
    }
    QStringList calls;
};

class RecordingWatch : public HwWatch {
public:
    QFuture<void> recheck(Settings* settings) override
    {
        rechecks.push_back(settings);
        return QtFuture::makeReadyFuture();
    }
    std::vector<Settings*> rechecks;
};

// The runner's end: records every call in order and answers "open", "screens" and "close" as the
// case sets them.
struct FakeRunner {
    // Window calls and posts are kept in two lists, so a case can count the posts without the
    // opening and closing in between.
    QStringList calls;
    QStringList posts;
    // The answers are functions, run at each call, so a case can change them while the display is
    // in use.
    std::function<ChannelReply()> open = [] { return ChannelReply::of(true); };
    std::function<ChannelReply()> screens = [] { return ChannelReply::of(QVariantList {}); };
    std::function<ChannelReply()> postReply = [] { return ChannelReply::of(); };
    ChannelReply close = ChannelReply::of();

    // "probe" is answered before anything is recorded, so drain() leaves no trace in calls or
    // posts.
    ChannelReply handle(const QString& method, const QVariant& arguments)
    {
        const QVariantMap map = arguments.toMap();
        if (method == QStringLiteral("probe"))
            return ChannelReply::of();
        if (method == QStringLiteral("post")) {
            posts.append(map.value(QStringLiteral("json")).toString());
            return postReply();
        }
        // An entry is the method, then a space and the id when the arguments carry one: "open
        // HDMI-2", or "close" alone. An empty id still adds the space and gives "open ".
        calls.append(method
            + (map.contains(QStringLiteral("id")) ? u' ' + map.value(QStringLiteral("id")).toString()
                                                  : QString()));
        if (method == QStringLiteral("open"))
            return open();
        if (method == QStringLiteral("screens"))
            return screens();
        if (method == QStringLiteral("close"))
            return close;
        return ChannelReply::unknownMethod();
    }
};

class CustDisplayTest : public ::testing::Test {
protected:
    // The log, the pole and the watcher are in place before the display is made. The two recorders
    // move into devices, which owns them from then on, so their raw pointers are taken before the
    // move.
    CustDisplayTest()
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
        auto poleOwned = std::make_unique<RecordingPole>();
        pole = poleOwned.get();
        devices.setPole(std::move(poleOwned));
        auto watchOwned = std::make_unique<RecordingWatch>();
        watch = watchOwned.get();
        devices.setWatch(std::move(watchOwned));
        auto ends = MessageChannel::pair(CustDisplay::channelName());
        appEnd = ends.first;
        runnerEnd = ends.second;
        runnerEnd->setHandler([this](const QString& m, const QVariant& a) { return runner.handle(m, a); });
        display = std::make_unique<CustDisplay>(appEnd);
        QObject::connect(display.get(), &CustDisplay::changed, [this] { ++notices; });
    }
    ~CustDisplayTest() override
    {
        // Without this reset the display would be destroyed with the other members, after this
        // body and so after the log has been closed.
        display.reset();
        Diag::close();
    }

    // Every call made so far has reached the runner: the channel keeps the order of the calls.
    void drain()
    {
        bool answered = false;
        appEnd->invoke(QStringLiteral("probe"), {}, [&](const ChannelReply&) { answered = true; });
        ASSERT_TRUE(spinUntil([&] { return answered; }));
    }
    // A call of the runner to the application, and its answer.
    ChannelReply fromRunner(const QString& method, const QVariant& arguments)
    {
        // An empty optional means that no answer came. EXPECT is used below because ASSERT cannot
        // stand in a function that returns a value; a missing answer is turned into a failed
        // reply.
        std::optional<ChannelReply> reply;
        runnerEnd->invoke(method, arguments, [&](const ChannelReply& r) { reply = r; });
        EXPECT_TRUE(spinUntil([&] { return reply.has_value(); }));
        return reply.value_or(ChannelReply::failed(QStringLiteral("no answer")));
    }
    // Starts a case from an open, bound display with nothing recorded. The drain must come before
    // the clearing: a text still on its way would otherwise land in the emptied list and spoil the
    // counts.
    void openWindow()
    {
        display->bind(settings.get());
        ASSERT_TRUE(await(display->show(settings.get())));
        drain();
        runner.posts.clear();
        runner.calls.clear();
        pole->calls.clear();
        notices = 0;
    }
    QStringList logLines() { return test::diagLines(_logDir.path(), QStringLiteral("custdisp")); }

    // Two carts built from the same net are equal, and the net doubles as price and totals. The
    // currency stays empty.
    static CartSnapshot cartOf(const QString& net)
    {
        CartSnapshot cart;
        cart.lines.push_back({ QStringLiteral("تفاح"), QStringLiteral("Apple"), QString(), QString(),
            QStringLiteral("1"), net, QString(), QString(), net, net });
        cart.net = net;
        return cart;
    }
    static LiveWeigh liveOf(const QString& weight)
    {
        return { QStringLiteral("موز"), QStringLiteral("Banana"), weight, QStringLiteral("kg"),
            QStringLiteral("1"), weight, true };
    }

    // Members are destroyed in reverse order, so the directories, declared first, outlast the
    // store and the settings, and the runner outlasts the fixture's hold on the channel whose
    // handler uses it.
    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    DeviceSet devices;
    RecordingPole* pole = nullptr;
    RecordingWatch* watch = nullptr;
    FakeRunner runner;
    std::shared_ptr<MessageChannel> appEnd;
    std::shared_ptr<MessageChannel> runnerEnd;
    std::unique_ptr<CustDisplay> display;
    int notices = 0;
};

// The first nine bits are worth 511 together. 0, 512 and 1024 have none of them and become 1. 513
// is 512 + 1, so it has one and passes whole, its higher bit included; 256 is the ninth bit and is
// enough by itself.
TEST_F(CustDisplayTest, AColumnSetWithoutTheFirstNineBitsShowsTheItemColumnAlone)
{
    const struct {
        int stored;
        int sent;
    } cases[] = { { 0, 1 }, { 512, 1 }, { 1024, 1 }, { 513, 513 }, { 153, 153 }, { 256, 256 } };
    for (const auto& c : cases) {
        settings->set(Settings::custDispLinesKey(), c.stored);
        EXPECT_EQ(CustDispStyle::fromSettings(*settings).lines, c.sent) << c.stored;
    }
}

TEST_F(CustDisplayTest, OpeningSendsStyleCartAndLiveInThatOrder)
{
    settings->setCustDispScreen(QStringLiteral("HDMI-2"));
    // The cart and the live line are given while the window is closed. The display keeps them as
    // its present state, and show() sends them after the style, with no bind() needed before it.
    display->post(cartOf(QStringLiteral("4.00")));
    display->setLive(liveOf(QStringLiteral("0.5")));
    drain();
    EXPECT_TRUE(runner.posts.isEmpty()) << "nothing is sent or queued while closed";
    EXPECT_TRUE(await(display->show(settings.get())));
    drain();
    EXPECT_EQ(runner.calls, QStringList { QStringLiteral("open HDMI-2") });
    ASSERT_EQ(runner.posts.size(), 3);
    EXPECT_EQ(runner.posts[0], display->style().toJsonText());
    EXPECT_EQ(runner.posts[1], cartOf(QStringLiteral("4.00")).toJsonText());
    EXPECT_EQ(runner.posts[2], liveOf(QStringLiteral("0.5")).toJsonText());
    EXPECT_TRUE(display->isOpen());
    EXPECT_EQ(display->lastError(), QString());
    EXPECT_TRUE(logLines().contains(QStringLiteral("open on \"HDMI-2\"")));
}

TEST_F(CustDisplayTest, ReadySendsEverythingAgainAndOtherDisplayMessagesNothing)
{
    openWindow();
    display->post(cartOf(QStringLiteral("2.00")));
    drain();
    runner.posts.clear();
    const QVariantMap ready { { QStringLiteral("method"), QStringLiteral("ready") },
        { QStringLiteral("json"), QStringLiteral(R"({"type":"ready"})") } };
    EXPECT_TRUE(fromRunner(QStringLiteral("fromDisplay"), ready).ok());
    drain();
    // Two texts and not three: no live line is set, and no end of one is sent either.
    EXPECT_EQ(runner.posts,
        (QStringList { display->style().toJsonText(), cartOf(QStringLiteral("2.00")).toJsonText() }));
    EXPECT_TRUE(logLines().contains(QStringLiteral("display ready")));

    runner.posts.clear();
    // The method is not read, only the message's type.
    EXPECT_TRUE(fromRunner(QStringLiteral("fromDisplay"),
        QVariantMap { { QStringLiteral("method"), QStringLiteral("ready") },
            { QStringLiteral("json"), QStringLiteral(R"({"type":"tap"})") } })
                    .ok());
    drain();
    EXPECT_TRUE(runner.posts.isEmpty());
}

TEST_F(CustDisplayTest, BadCallsFromTheRunnerChangeNothing)
{
    openWindow();
    // This cart is on the display so that a call mistaken for "ready" would send it again and show
    // up in posts.
    display->post(cartOf(QStringLiteral("1.00")));
    drain();
    runner.posts.clear();
    notices = 0;
    // The refused calls are those whose text is there but is no JSON object. An empty text, a
    // number or arguments that are no map count as no message, and an unknown method is answered
    // without a value; these pass as ok.
    const struct {
        const char* what;
        QString method;
        QVariant arguments;
        bool ok;
    } cases[] = {
        { "a list as text", QStringLiteral("fromDisplay"),
            QVariantMap { { QStringLiteral("json"), QStringLiteral("[1,2]") } }, false },
        { "no JSON", QStringLiteral("fromDisplay"),
            QVariantMap { { QStringLiteral("json"), QStringLiteral("{\"type\":") } }, false },
        { "an empty text", QStringLiteral("fromDisplay"),
            QVariantMap { { QStringLiteral("json"), QString() } }, true },
        { "a number", QStringLiteral("fromDisplay"), QVariantMap { { QStringLiteral("json"), 5 } }, true },
        { "no map", QStringLiteral("fromDisplay"), QVariant(QStringLiteral(R"({"type":"ready"})")), true },
        { "open as text", QStringLiteral("state"),
            QVariantMap { { QStringLiteral("open"), QStringLiteral("false") } }, true },
        { "an unknown method", QStringLiteral("reboot"), QVariant(), true },
    };
    // The cases run on one display, so their effects add up: of the seven only the "state" call
    // changes anything, which makes one notice in total.
    for (const auto& c : cases) {
        const ChannelReply reply = fromRunner(c.method, c.arguments);
        EXPECT_EQ(reply.ok(), c.ok) << c.what;
        EXPECT_TRUE(reply.value.isNull()) << c.what;
    }
    drain();
    EXPECT_TRUE(runner.posts.isEmpty());
    // Only the "open" that is no boolean counted: the window is gone.
    EXPECT_FALSE(display->isOpen());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(display->cart(), cartOf(QStringLiteral("1.00")));
}

TEST_F(CustDisplayTest, OneCartPostedTwiceSendsOnceCallsThePoleOnceAndNotifiesOnce)
{
    openWindow();
    // The two carts are separate objects with the same contents: the comparison is by value, and
    // it holds back the post, the pole and the notice together.
    display->post(cartOf(QStringLiteral("3.00")));
    display->post(cartOf(QStringLiteral("3.00")));
    drain();
    EXPECT_EQ(runner.posts.size(), 1);
    EXPECT_EQ(pole->calls, QStringList { QStringLiteral("cart 3.00") });
    EXPECT_EQ(notices, 1);
}

TEST_F(CustDisplayTest, TheFirstPostIsNeverSuppressedAlsoForAnEmptyCart)
{
    openWindow();
    // clear() posts an empty cart. Before the first post even that counts as new, so it goes
    // through; its net is empty, which leaves the pole's entry as "cart " with the space.
    display->clear();
    drain();
    EXPECT_EQ(runner.posts, QStringList { CartSnapshot().toJsonText() });
    EXPECT_EQ(pole->calls, QStringList { QStringLiteral("cart ") });
    EXPECT_EQ(notices, 1);
}

// A shop with the pole alone: the window stays closed, the carts still reach the pole once each,
// and the text of the last one is there when asked, and sent when the window opens.
TEST_F(CustDisplayTest, WithTheWindowClosedCartsReachThePoleAndTheTextIsMadeWhenAsked)
{
    display->bind(settings.get());
    EXPECT_EQ(display->lastCart(), QString());
    display->post(cartOf(QStringLiteral("2.00")));
    display->post(cartOf(QStringLiteral("2.00")));
    display->post(cartOf(QStringLiteral("4.00")));
    // The pole is called inside post() itself, so its list can be read without a drain().
    EXPECT_EQ(pole->calls, (QStringList { QStringLiteral("cart 2.00"), QStringLiteral("cart 4.00") }));
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(display->cart(), cartOf(QStringLiteral("4.00")));
    EXPECT_EQ(display->lastCart(), cartOf(QStringLiteral("4.00")).toJsonText());

    ASSERT_TRUE(await(display->show(settings.get())));
    drain();
    EXPECT_TRUE(runner.posts.contains(cartOf(QStringLiteral("4.00")).toJsonText()));
    // Open now: the same cart again sends nothing, a new one its text.
    runner.posts.clear();
    display->post(cartOf(QStringLiteral("4.00")));
    display->post(cartOf(QStringLiteral("6.00")));
    drain();
    EXPECT_EQ(runner.posts, QStringList { cartOf(QStringLiteral("6.00")).toJsonText() });
    EXPECT_EQ(display->lastCart(), cartOf(QStringLiteral("6.00")).toJsonText());
}

TEST_F(CustDisplayTest, AfterASaleAnEmptyPostDoesNothing)
{
    openWindow();
    display->post(cartOf(QStringLiteral("5.00")));
    display->setLive(liveOf(QStringLiteral("1.0")));
    // saleDone() does the clearing itself: it sends the empty cart, gives the pole the total and
    // the change, and raises one notice. The clear() after it finds the cart already empty and
    // adds nothing, so the posts are the cart, the live line and the empty cart.
    display->saleDone(QStringLiteral("5.00"), QStringLiteral("1.00"));
    display->clear();
    drain();
    EXPECT_EQ(runner.posts.size(), 3);
    EXPECT_EQ(runner.posts.last(), CartSnapshot().toJsonText());
    EXPECT_EQ(pole->calls,
        (QStringList {
            QStringLiteral("cart 5.00"), QStringLiteral("live 1.0"), QStringLiteral("thanks 5.00/1.00") }));
    EXPECT_EQ(notices, 3);
    EXPECT_TRUE(display->cart().isEmpty());
    EXPECT_TRUE(display->live().has_value()) << "the live line is left as it is";
}

TEST_F(CustDisplayTest, TheThankYouStaysThroughTheScreensResetUntilANewSaleBegins)
{
    // After a paid sale the touch screen resets: it posts its empty cart, which carries the
    // currency and so differs from the service's own empty cart, and the scale's live line ends.
    // The pole showed the change for a tenth of a second.
    openWindow();
    display->post(cartOf(QStringLiteral("8,550.00")));
    display->setLive(liveOf(QStringLiteral("1.0")));
    display->saleDone(QStringLiteral("8,550.00"), QStringLiteral("1,450.00"));
    // It has no lines, and that is what makes it empty, whatever currency and net it carries.
    // Taken as a change, it would add "cart 0.00" to the pole and wipe out the thank-you.
    CartSnapshot reset;
    reset.currency = QStringLiteral("ل.س");
    reset.net = QStringLiteral("0.00");
    display->post(reset);
    // The end of a live line otherwise puts the pole back on the cart. After a sale it must not,
    // but the window is still told of the end.
    display->setLive(std::nullopt);
    display->clear();
    drain();
    EXPECT_EQ(pole->calls,
        (QStringList { QStringLiteral("cart 8,550.00"), QStringLiteral("live 1.0"),
            QStringLiteral("thanks 8,550.00/1,450.00") }));
    EXPECT_TRUE(display->cart().isEmpty());
    // The customer's screen had the empty cart at the sale's end (its welcome), and the live
    // line's end.
    EXPECT_EQ(runner.posts.mid(runner.posts.size() - 2),
        (QStringList { CartSnapshot().toJsonText(), LiveWeigh::endJsonText() }));

    // The next sale's first line takes the pole again.
    display->post(cartOf(QStringLiteral("2.00")));
    EXPECT_EQ(pole->calls.last(), QStringLiteral("cart 2.00"));
}

TEST_F(CustDisplayTest, LiveLinesSendOnlyChangesAndTheEndPutsThePoleBackOnTheCart)
{
    openWindow();
    display->post(cartOf(QStringLiteral("7.00")));
    // No live line is set yet, so ending it sends nothing. The weight, its repeat and the end that
    // follow give two posts, the repeat being dropped.
    display->setLive(std::nullopt);
    display->setLive(liveOf(QStringLiteral("0.25")));
    display->setLive(liveOf(QStringLiteral("0.25")));
    display->setLive(std::nullopt);
    drain();
    EXPECT_EQ(runner.posts,
        (QStringList { cartOf(QStringLiteral("7.00")).toJsonText(),
            liveOf(QStringLiteral("0.25")).toJsonText(), LiveWeigh::endJsonText() }));
    // After the end the pole gets the cart again, so "cart 7.00" stands twice, while the window is
    // sent that cart once.
    EXPECT_EQ(pole->calls,
        (QStringList {
            QStringLiteral("cart 7.00"), QStringLiteral("live 0.25"), QStringLiteral("cart 7.00") }));
    EXPECT_EQ(notices, 3);
}

TEST_F(CustDisplayTest, ReleaseAtZeroStaysAtZeroAndStillClears)
{
    openWindow();
    display->post(cartOf(QStringLiteral("2.50")));
    display->setLive(liveOf(QStringLiteral("0.75")));
    drain();
    runner.posts.clear();
    // openWindow() shows the window without acquire(), so the count of holders is already 0 here.
    // release() keeps it there instead of going to -1, and still empties the cart and ends the
    // live line.
    display->release();
    drain();
    EXPECT_EQ(display->users(), 0);
    EXPECT_EQ(runner.posts, (QStringList { CartSnapshot().toJsonText(), LiveWeigh::endJsonText() }));
    EXPECT_FALSE(display->live().has_value());
    EXPECT_TRUE(display->isOpen()) << "release never closes the window";
    EXPECT_FALSE(runner.calls.contains(QStringLiteral("close")));
}

TEST_F(CustDisplayTest, TwoHoldersTheEditorClosingFirstKeepsTheCart)
{
    settings->setCustDispEnabled(true);
    await(display->acquire(settings.get()));
    await(display->acquire(settings.get()));
    EXPECT_EQ(runner.calls, QStringList { QStringLiteral("open ") }) << "the second holder finds it open";
    EXPECT_EQ(display->users(), 2);
    display->post(cartOf(QStringLiteral("9.00")));
    // The count goes 2, 1, 0, and the cart is cleared only on the step to 0. Each acquire()
    // therefore needs its own release().
    display->release();
    EXPECT_EQ(display->users(), 1);
    EXPECT_EQ(display->cart(), cartOf(QStringLiteral("9.00")));
    display->release();
    EXPECT_EQ(display->users(), 0);
    EXPECT_TRUE(display->cart().isEmpty());
    EXPECT_TRUE(watch->rechecks.empty());
}

TEST_F(CustDisplayTest, AHolderThatCannotOpenTheDisplayAsksTheWatcherToCheckAgain)
{
    // Disabled: no opening at all.
    await(display->acquire(settings.get()));
    EXPECT_TRUE(runner.calls.isEmpty());
    display->release();

    settings->setCustDispEnabled(true);
    // The runner does answer, but with false: the call itself succeeded and there is still no
    // window, which sets the error all the same.
    runner.open = [] { return ChannelReply::of(false); };
    await(display->acquire(settings.get()));
    // Exactly one entry: the disabled holder before asked for nothing.
    EXPECT_EQ(watch->rechecks, std::vector<Settings*> { settings.get() });
    EXPECT_EQ(display->lastError(), QStringLiteral("no screen"));
    EXPECT_TRUE(logLines().contains(QStringLiteral("open failed: no matching screen")));
}

TEST_F(CustDisplayTest, OpeningRepliesOfTheWrongShapeOrFailuresLeaveItClosed)
{
    // Only the boolean true opens the window. No value and the text "true" are taken like false,
    // while a failed reply passes on its own message, to lastError() and to the log.
    const struct {
        const char* what;
        ChannelReply reply;
        const char* error;
        const char* log;
    } cases[] = {
        { "no value", ChannelReply::of(), "no screen", "open failed: no matching screen" },
        { "a text", ChannelReply::of(QStringLiteral("true")), "no screen",
            "open failed: no matching screen" },
        { "an error", ChannelReply::failed(QStringLiteral("engine down")), "engine down",
            "open failed: engine down" },
        { "not implemented", ChannelReply::unknownMethod(), "not implemented",
            "open failed: not implemented" },
    };
    for (const auto& c : cases) {
        runner.open = [&] { return c.reply; };
        // Set to zero in each round: a failed opening notifies once, even when the error is the
        // same as in the round before, as in the second case.
        notices = 0;
        EXPECT_FALSE(await(display->show(settings.get()))) << c.what;
        EXPECT_FALSE(display->isOpen()) << c.what;
        EXPECT_EQ(display->lastError(), QString::fromUtf8(c.error)) << c.what;
        EXPECT_TRUE(logLines().contains(QString::fromUtf8(c.log))) << c.what;
        EXPECT_EQ(notices, 1) << c.what;
    }
    // Nothing serves the channel at all.
    CustDisplay alone(nullptr);
    // With no channel show() still finishes, with false and an error that names the channel.
    EXPECT_FALSE(await(alone.show(settings.get())));
    EXPECT_EQ(alone.lastError(), QStringLiteral("no runner on com.olvane.tavlo/custdisp"));
}

TEST_F(CustDisplayTest, AFailedPostIsLoggedAndTheNextChangeSendsTheWholeCart)
{
    openWindow();
    runner.postReply = [] { return ChannelReply::failed(QStringLiteral("display busy")); };
    display->post(cartOf(QStringLiteral("1.00")));
    drain();
    EXPECT_TRUE(spinUntil([&] { return logLines().contains(QStringLiteral("post failed: display busy")); }));
    runner.postReply = [] { return ChannelReply::of(); };
    CartSnapshot more = cartOf(QStringLiteral("1.00"));
    more.lines.push_back(more.lines.front());
    more.net = QStringLiteral("2.00");
    // The post carries both lines, not only the added one, so a display that missed the first cart
    // is right again without any resending.
    display->post(more);
    drain();
    EXPECT_EQ(runner.posts.last(), more.toJsonText());
}

TEST_F(CustDisplayTest, OnlyAStyleChangeSendsConfigAndAtOnce)
{
    openWindow();
    // These three settings have no place in the style, so the config text would stay the same, and
    // nothing is sent or notified.
    settings->setCustDispScreen(QStringLiteral("DP-1"));
    settings->setCustDispEnabled(true);
    settings->setPoleEnabled(true);
    drain();
    EXPECT_TRUE(runner.posts.isEmpty());
    EXPECT_EQ(notices, 0);
    // The bind() in openWindow() is what makes the display follow the settings; no further call on
    // it is needed for the config to go out.
    settings->setShopName(QStringLiteral("Corner"));
    drain();
    ASSERT_EQ(runner.posts.size(), 1);
    EXPECT_TRUE(runner.posts[0].startsWith(QStringLiteral(R"({"type":"config",)")));
    EXPECT_TRUE(runner.posts[0].contains(QStringLiteral(R"("shopName":"Corner")")));
    EXPECT_EQ(display->style().shopName, QStringLiteral("Corner"));
    EXPECT_EQ(notices, 1);
}

TEST_F(CustDisplayTest, BindingAgainDoesNothingAndAnotherSettingsObjectIsFollowedAlone)
{
    display->bind(settings.get());
    display->bind(settings.get());
    EXPECT_EQ(display->bound(), settings.get());
    // bind() passes the settings on to the pole as well.
    EXPECT_EQ(devices.pole().bound(), settings.get());
    SafePrefsStore::Options options;
    QTemporaryDir other;
    options.directory = [dir = other.path()] { return dir; };
    SafePrefsStore otherStore(std::move(options));
    std::shared_ptr<Settings> second = await(Settings::load(&otherStore));
    second->setShopName(QStringLiteral("Second"));
    display->bind(second.get());
    EXPECT_EQ(display->style().shopName, QStringLiteral("Second"));
    notices = 0;
    settings->setShopName(QStringLiteral("First"));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(display->style().shopName, QStringLiteral("Second"));
    // The second settings and their store are locals, while the display lives until the fixture is
    // destroyed, so it has to let go of them before this case ends.
    display->bind(nullptr);
}

TEST_F(CustDisplayTest, TheWindowStateFollowsTheRunnerAndAnUnchangedStateSaysNothing)
{
    // The display never asked for a window here; the runner's word alone sets the state. Of the
    // calls false, true, true, false only the second and the last change it, which gives two
    // notices.
    fromRunner(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), false } });
    EXPECT_EQ(notices, 0);
    fromRunner(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), true } });
    EXPECT_TRUE(display->isOpen());
    fromRunner(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), true } });
    fromRunner(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), false } });
    EXPECT_FALSE(display->isOpen());
    EXPECT_EQ(notices, 2);
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("window shown")));
    EXPECT_TRUE(lines.contains(QStringLiteral("window gone")));
}

TEST_F(CustDisplayTest, HidingCountsTheWindowClosedAlsoWhenTheCallFails)
{
    openWindow();
    runner.close = ChannelReply::failed(QStringLiteral("gone"));
    // A failed close must not leave the window counted as open, or later carts would be sent to a
    // window that is gone; the post below shows that none is.
    await(display->hide());
    EXPECT_FALSE(display->isOpen());
    EXPECT_EQ(runner.calls, QStringList { QStringLiteral("close") });
    EXPECT_TRUE(logLines().contains(QStringLiteral("closed")));
    EXPECT_EQ(notices, 1);
    display->post(cartOf(QStringLiteral("1.00")));
    drain();
    EXPECT_TRUE(runner.posts.isEmpty());
}

TEST_F(CustDisplayTest, ScreensAreReadFromTheReplyOrNoneWhenItIsMalformed)
{
    const QVariantMap first { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY1") },
        { QStringLiteral("name"), QStringLiteral("Dell") }, { QStringLiteral("width"), 1920 },
        { QStringLiteral("height"), 1080 }, { QStringLiteral("primary"), true } };
    const QVariantMap second { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY2") },
        { QStringLiteral("name"), QStringLiteral("Display 2") }, { QStringLiteral("width"), 800 },
        { QStringLiteral("height"), 600 }, { QStringLiteral("primary"), false } };
    runner.screens = [&] { return ChannelReply::of(QVariantList { first, second }); };
    const QList<DisplayScreen> found = await(display->screens());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].label(), QStringLiteral("Display 2  800×600"));
    EXPECT_TRUE(logLines().contains(QStringLiteral(
        "screens: \\\\.\\DISPLAY1/Dell 1920x1080 primary, \\\\.\\DISPLAY2/Display 2 800x600")));

    // One bad entry empties the whole list: the second reply holds a good screen before the 3 and
    // still gives none.
    const struct {
        const char* what;
        ChannelReply reply;
    } bad[] = {
        { "a width that is text",
            ChannelReply::of(
                QVariantList { QVariantMap { { QStringLiteral("width"), QStringLiteral("x") } } }) },
        { "an entry that is no map", ChannelReply::of(QVariantList { first, 3 }) },
        { "a map for a list", ChannelReply::of(first) },
        { "an error", ChannelReply::failed(QStringLiteral("boom")) },
    };
    for (const auto& c : bad) {
        runner.screens = [&] { return c.reply; };
        EXPECT_TRUE(await(display->screens()).isEmpty()) << c.what;
    }
    EXPECT_TRUE(logLines().contains(QStringLiteral("screens failed: boom")));
    // A reply without a value is no error: it reads as no screens and logs "screens: " with
    // nothing after it.
    runner.screens = [] { return ChannelReply::of(); };
    EXPECT_TRUE(await(display->screens()).isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("screens: ")));
}

TEST_F(CustDisplayTest, AQuietLookAtTheScreensLogsNothing)
{
    const QVariantMap only { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY1") },
        { QStringLiteral("primary"), true } };
    runner.screens = [&] { return ChannelReply::of(QVariantList { only }); };
    // With false the reply is read as before, one screen here and none on the error below, and
    // only the log lines are left out, the failure's too.
    EXPECT_EQ(await(display->screens(false)).size(), 1);
    runner.screens = [] { return ChannelReply::failed(QStringLiteral("boom")); };
    EXPECT_TRUE(await(display->screens(false)).isEmpty());
    EXPECT_TRUE(logLines().filter(QStringLiteral("screens")).isEmpty());
}

TEST_F(CustDisplayTest, StoppingClosesAnOpenWindowAndHearsTheRunnerNoMore)
{
    openWindow();
    display->stop();
    drain();
    EXPECT_EQ(runner.calls, QStringList { QStringLiteral("close") });
    // After stop() the display no longer serves the runner's calls: even "state", answered ok
    // before, now fails, and so it cannot mark the window open again.
    EXPECT_FALSE(fromRunner(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), true } }).ok());
    EXPECT_FALSE(display->isOpen());
}

} // namespace
} // namespace tavlo
