// The customer display's settings section against the runner's display host, whose monitors the
// offscreen platform takes from a configuration file (one, two or three screens, DISPLAY1 the
// primary): the detection, the screen choice, the display test, hiding and the switch. Each group
// runs under the CTest entry of its screens (runner_display_one, _two, _three) and skips elsewhere.
#include "runner/customer_display_host.h"

#include "services/file_ops_fake.h"
#include "tavlo/app_main.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/l10n/cust_display_settings_texts.h"
#include "tavlo/services/cust_disp_sample_cart.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tavlo/ui/settings/cust_display_settings.h"
#include "ui/settings/settings_page_fixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

namespace tavlo::test {

namespace {

using runner::CustomerDisplayHost;
namespace CdsTexts = CustDisplaySettingsTexts;

// The size is compared first, so an empty list never reaches front().
bool haveScreens(int count)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.size() == count && screens.front()->name() == QStringLiteral("DISPLAY1");
}

// The open dialog answered with the path the test gives.
class HostTestPictures : public PictureFilesDialog {
public:
    // Ignores its arguments and reads the answer at the time of the call, so a test must set it
    // before pressing the button that opens the dialog.
    QFuture<QStringList> openPictures(const QString&, const QStringList&) override
    {
        return QtFuture::makeReadyFuture(answer);
    }
    QStringList answer;
};

// The settings page with the display service at the application's end of the host's channel.
class SectionHostTest : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        auto [app, runnerEnd] = MessageChannel::pair(CustomerDisplayHost::channelName());
        // The host gets one end of the channel and the service below the other, so everything
        // between them travels as messages. The display starts inside this process, and a zero
        // from appMain counts as success.
        host = std::make_unique<CustomerDisplayHost>(
            runnerEnd, [](const AppHost& display) { return appMain(display) == 0; });
        scope->devices().setCustDisplay(std::make_unique<CustDisplay>(app));
        // Set last, so that TearDown takes apart only a complete setup.
        _setUp = true;
    }
    void TearDown() override
    {
        // A case skipped for want of its screens set nothing up.
        if (!_setUp)
            return;
        // A failed ASSERT leaves the test early and may leave a write held. It is released before
        // the page goes, so that no action stays stuck.
        files.holdWrites(false);
        delete nav;
        nav = nullptr;
        page = nullptr;
        // The service is stopped before its partner on the channel goes. Where a test has already
        // dropped the host, the reset below does nothing.
        scope->devices().custDisplay().stop();
        host.reset();
        SettingsPageTest::TearDown();
    }

    // Unfolds the section before looking it up by object name. An ASSERT cannot be used in a
    // function that returns a value, so each caller checks for null itself.
    CustDisplaySettings* section()
    {
        unfold(QStringLiteral("custDisplay"));
        auto* s = find<CustDisplaySettings>("section.custDisplay");
        EXPECT_NE(s, nullptr);
        return s;
    }
    CustDisplay& display() { return scope->devices().custDisplay(); }
    // Looks the window up on each call and gives null while none is open, so a waiting condition
    // can poll it across an opening.
    CustomerDisplayApp* screenApp() const
    {
        return host->popup() ? qobject_cast<CustomerDisplayApp*>(host->popup()->centralWidget()) : nullptr;
    }
    // The texts of the screen choice, in order.
    static QStringList choices(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Wraps the text in the Unicode left-to-right isolate and its closing mark, which keep a name
    // and its size in order inside right-to-left text. The entries of the screen choice carry
    // these marks, the note below them does not.
    static QString isolated(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

    std::unique_ptr<CustomerDisplayHost> host;
    // Can hold a write back, which keeps a page action running for as long as a test needs.
    FileOpsFake files;

private:
    // GoogleTest calls TearDown even after SetUp has skipped, hence this flag.
    bool _setUp = false;
};

class CustDisplaySettingsHostOne : public SectionHostTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so neither the page nor the host is built on the
        // wrong configuration.
        if (!haveScreens(1))
            GTEST_SKIP() << "needs the one-screen configuration (CTest entry runner_display_one)";
        SectionHostTest::SetUp();
    }
};
class CustDisplaySettingsHostTwo : public SectionHostTest {
protected:
    void SetUp() override
    {
        if (!haveScreens(2))
            GTEST_SKIP() << "needs the two-screen configuration (CTest entry runner_display_two)";
        SectionHostTest::SetUp();
    }
};
class CustDisplaySettingsHostThree : public SectionHostTest {
protected:
    void SetUp() override
    {
        if (!haveScreens(3))
            GTEST_SKIP() << "needs the three-screen configuration (CTest entry runner_display_three)";
        SectionHostTest::SetUp();
    }
};

} // namespace

TEST_F(CustDisplaySettingsHostOne, TheFirstDetectionIsSilentAndAPressedOneSaysThereIsNoSecondScreen)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    // Detection is answered over the channel, so its result has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return s->detected(); }));
    ASSERT_EQ(s->screens().size(), 1);
    EXPECT_TRUE(s->screens().front().primary);
    EXPECT_EQ(s->screensNote()->text(), CdsTexts::noSecondScreen.en.toString());
    EXPECT_TRUE(s->screensNote()->isVisible());
    // The automatic choice comes first, then one entry for each monitor, with a star on the
    // primary.
    EXPECT_EQ(choices(s->screenBox()),
        (QStringList {
            CdsTexts::automatic.en.toString(), isolated(QStringLiteral("Display 1  1280×720  ★")) }));
    EXPECT_EQ(s->screenBox()->currentIndex(), 0);
    // The absence of a message cannot be waited for, so this gives a stray one time to show up.
    spinFor(50);
    EXPECT_TRUE(snack().isEmpty()) << "no message at the first showing";

    tap(s->detectButton());
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), CdsTexts::noSecondScreen.en.toString());
    EXPECT_EQ(s->screensNote()->text(), CdsTexts::noSecondScreen.en.toString());

    // The test finds no screen either: the same message, and the display stays closed.
    snackBar->hide();
    tap(s->testButton());
    // The old message was hidden first. Both have the same text, so otherwise this wait could end
    // on the earlier one.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !snack().isEmpty(); }));
    EXPECT_EQ(snack(), CdsTexts::noSecondScreen.en.toString());
    EXPECT_FALSE(display().isOpen());
    EXPECT_EQ(display().lastError(), QStringLiteral("no screen"));
    EXPECT_FALSE(host->isOpen());
    EXPECT_FALSE(s->hideButton()->isEnabled());
}

TEST_F(CustDisplaySettingsHostTwo, TheTestOpensTheSampleOnTheChosenScreenAndHideOrTheSwitchClosesIt)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->detected(); }));
    EXPECT_EQ(s->screensNote()->text(), QStringLiteral("Display 2  1024×768"));
    EXPECT_EQ(s->screensNote()->layoutDirection(), Qt::LeftToRight);
    // The automatic choice and two monitors, which puts DISPLAY2 at index 2.
    ASSERT_EQ(s->screenBox()->count(), 3);
    s->screenBox()->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice and not for setCurrentIndex, so the test
    // sends it by hand.
    emit s->screenBox()->activated(2);
    EXPECT_EQ(settings->custDispScreen(), QStringLiteral("DISPLAY2"));
    EXPECT_EQ(s->screenBox()->currentIndex(), 2);

    settings->setCustDispEnabled(true);
    tap(s->testButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    ASSERT_TRUE(host->isOpen());
    EXPECT_EQ(host->currentMonitor(), QStringLiteral("DISPLAY2"));
    EXPECT_TRUE(display().isOpen());
    const CartSnapshot sample = custDispSampleCart(scope->l(), settings->currency());
    EXPECT_EQ(display().cart(), sample);
    // The service knows its cart at once, but the window gets it later as a message, so this side
    // is waited for.
    ASSERT_TRUE(spinUntil([&] { return screenApp() && screenApp()->cart() == sample; }))
        << "the display's own screen shows the sample";
    EXPECT_EQ(s->stateLabel()->text(), CdsTexts::showing.en.toString());
    EXPECT_TRUE(s->hideButton()->isEnabled());
    EXPECT_TRUE(snack().isEmpty());

    // While a long action runs, hiding waits.
    auto pictures = std::make_shared<HostTestPictures>();
    s->setPictureDialog(pictures);
    s->setFiles(&files);
    QTemporaryDir dir;
    // A real file is written, so the chosen path leads to a picture that can be loaded.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    pictures->answer = { dir.filePath(QStringLiteral("a.png")) };
    ASSERT_TRUE(image.save(pictures->answer.first()));
    files.holdWrites(true);
    tap(s->chooseButton());
    // The action is now stuck in its write and the page is busy, which is the state in which
    // hiding must be disabled.
    ASSERT_TRUE(spinUntil([&] { return files.writeWaiting(); }));
    EXPECT_FALSE(s->hideButton()->isEnabled());
    files.holdWrites(false);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    // The open display takes the new picture with its configuration.
    ASSERT_TRUE(spinUntil(
        [&] { return screenApp() && screenApp()->style().imagePath == settings->custDispImagePath(); }));
    EXPECT_TRUE(s->hideButton()->isEnabled());

    tap(s->hideButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !host->isOpen(); }));
    EXPECT_FALSE(display().isOpen());
    EXPECT_EQ(s->stateLabel()->text(), CdsTexts::hidden.en.toString());
    EXPECT_FALSE(s->hideButton()->isEnabled());

    // Open again, then the switch off closes it at once.
    tap(s->testButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && host->isOpen(); }));
    tap(s->enabledSwitch());
    EXPECT_FALSE(settings->custDispEnabled());
    // The setting changes with the tap, while the closing goes over the channel. Host and service
    // are waited for separately because each keeps its own idea of being open.
    ASSERT_TRUE(spinUntil([&] { return !host->isOpen(); }));
    ASSERT_TRUE(spinUntil([&] { return !display().isOpen(); }));
    EXPECT_FALSE(s->hideButton()->isEnabled());
    EXPECT_EQ(s->stateLabel()->text(), CdsTexts::hidden.en.toString());
}

TEST_F(CustDisplaySettingsHostTwo, AStoredScreenNoLongerConnectedIsAnExtraChoiceShownUnselected)
{
    settings->setCustDispScreen(QStringLiteral("HDMI-7"));
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->detected(); }));
    // The two connected monitors keep their places, and the stored id comes last under its bare
    // name because no size is known for it.
    EXPECT_EQ(choices(s->screenBox()),
        (QStringList { CdsTexts::automatic.en.toString(), isolated(QStringLiteral("Display 1  1280×720  ★")),
            isolated(QStringLiteral("Display 2  1024×768")), isolated(QStringLiteral("HDMI-7")) }));
    // The item data holds the plain id without the isolate marks, so it can be compared with the
    // setting.
    EXPECT_EQ(s->screenBox()->itemData(3).toString(), QStringLiteral("HDMI-7"));
    // Index -1 is QComboBox's "nothing selected", so the missing screen is offered but does not
    // look active.
    EXPECT_EQ(s->screenBox()->currentIndex(), -1);
    EXPECT_EQ(s->screenBox()->currentText(), QString());

    // Chosen again once connected: a stored id that a monitor has is shown selected.
    settings->setCustDispScreen(QStringLiteral("DISPLAY2"));
    // The extra entry goes as soon as the setting changes, with no events processed in between:
    // four entries become three, and DISPLAY2 is at index 2.
    EXPECT_EQ(s->screenBox()->count(), 3);
    EXPECT_EQ(s->screenBox()->currentIndex(), 2);
}

TEST_F(CustDisplaySettingsHostThree, TheNoteListsEverySecondaryScreenAndTheTestFailingForAnotherReasonSaysIt)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->detected(); }));
    // The primary screen is left out, and the others are joined in screen order.
    EXPECT_EQ(s->screensNote()->text(), QStringLiteral("Display 2  1024×768  ·  Display 3  800×600"));
    tap(s->detectButton());
    // Leaves time for a message that should not come, as with a single screen it would.
    spinFor(50);
    EXPECT_TRUE(snack().isEmpty()) << "second screens were found";

    // The runner gone from the channel: the could-not-open message with the error's text.
    host.reset();
    tap(s->testButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !snack().isEmpty(); }));
    EXPECT_TRUE(snack().startsWith(CdsTexts::couldNotOpen.en.toString() + QStringLiteral(": ")));
    // The exact text ties the message to the error the service recorded, whatever its wording.
    EXPECT_EQ(snack(), CdsTexts::couldNotOpen.en.toString() + QStringLiteral(": ") + display().lastError());
    EXPECT_FALSE(display().isOpen());
}

} // namespace tavlo::test
