#include "settings_page_fixture.h"

#include "devices/fake_keyboard_host.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/shortcuts_section.h"
#include "tavlo/ui/settings/touch_keyboard_section.h"

#include <QLabel>
#include <QPushButton>

namespace tavlo::test {

namespace {

// The device sections of the settings page, driven as the user does.
class DeviceSectionsTest : public SettingsPageTest {
protected:
    void TearDown() override
    {
        TouchKeyboard::instance().setChannel(nullptr);
        SettingsPageTest::TearDown();
    }

    TouchKeyboardSection* keyboardSection()
    {
        unfold(QStringLiteral("touchKeyboard"));
        return find<TouchKeyboardSection>("section.touchKeyboard");
    }
};

TEST_F(DeviceSectionsTest, TheShortcutsLineReadsLeftToRightInEitherLanguage)
{
    settings->setLocale(QStringLiteral("ar"));
    open(LockLevel::admin);
    unfold(QStringLiteral("shortcuts"));
    auto* section = find<ShortcutsSection>("section.shortcuts");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->line()->text(), scope->l().shortcutsHint());
    EXPECT_TRUE(section->line()->text().startsWith(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(section->line()->layoutDirection(), Qt::LeftToRight);
    settings->setLocale(QStringLiteral("en"));
    EXPECT_TRUE(section->line()->text().contains(QStringLiteral("save and print")));
}

TEST_F(DeviceSectionsTest, TheKeyboardPolicyShowsItsSegmentAndHintAndStoresATap)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case c : { Case { "", "touch" }, Case { "sometimes", "touch" }, Case { "always", "always" },
             Case { "off", "off" }, Case { "touch", "touch" } }) {
        EXPECT_EQ(
            TouchKeyboardSection::shownPolicy(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown))
            << c.stored;
    }

    open(LockLevel::admin);
    TouchKeyboardSection* section = keyboardSection();
    ASSERT_NE(section, nullptr);
    const L& l = scope->l();
    EXPECT_TRUE(section->segment(QStringLiteral("touch"))->isChecked());
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardOnTouchHint());

    tap(section->segment(QStringLiteral("always")));
    EXPECT_EQ(settings->touchKeyboard(), QStringLiteral("always"));
    EXPECT_TRUE(section->segment(QStringLiteral("always"))->isChecked());
    EXPECT_FALSE(section->segment(QStringLiteral("touch"))->isChecked());
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardAlwaysHint());

    // A tap on the segment already shown keeps it shown.
    tap(section->segment(QStringLiteral("always")));
    EXPECT_TRUE(section->segment(QStringLiteral("always"))->isChecked());

    tap(section->segment(QStringLiteral("off")));
    EXPECT_EQ(settings->touchKeyboard(), QStringLiteral("off"));
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardOffHint());
}

TEST_F(DeviceSectionsTest, TheKeyboardTestAsksTheStateAfterItsWaitAndSaysWhatCameUp)
{
    struct Case {
        QVariantMap state;
        QString snack;
        QString logged;
    };
    const QString notShown = SettingsTexts::keyboardNotShown.en.toString();
    const std::vector<Case> cases {
        { { { "visible", true }, { "method", "osk" } }, QStringLiteral("The keyboard is up (osk)"),
            QStringLiteral("test: {method: osk, visible: true}") },
        { { { "visible", true }, { "method", "tabtip" } }, QStringLiteral("The keyboard is up (TabTip)"),
            QStringLiteral("test: {method: tabtip, visible: true}") },
        { { { "visible", false } }, notShown, QStringLiteral("test: {visible: false}") },
        { {}, notShown, QStringLiteral("test: {}") },
    };
    open(LockLevel::admin);
    TouchKeyboardSection* section = keyboardSection();
    ASSERT_NE(section, nullptr);
    FakeKeyboardHost host;
    TouchKeyboard::instance().setChannel(&host);
    for (const Case& c : cases) {
        host.calls.clear();
        host.stateReply = c.state;
        snackBar->showText(QString());
        const int waiting = timers.pending();
        tap(section->testButton());
        ASSERT_TRUE(spinUntil([&] { return timers.pending() > waiting; })) << "the wait starts once shown";
        EXPECT_TRUE(host.calls.contains(QStringLiteral("show")));
        EXPECT_TRUE(page->busy());
        EXPECT_FALSE(section->testButton()->isEnabled());
        EXPECT_FALSE(host.calls.contains(QStringLiteral("state"))) << "not asked before the wait is over";
        timers.advance(SettingsPage::keyboardTestMs);
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
        EXPECT_TRUE(host.calls.contains(QStringLiteral("state")));
        EXPECT_EQ(snack(), c.snack);
        EXPECT_TRUE(log().contains(QStringLiteral("[keyboard] ") + c.logged)) << log().toStdString();
        EXPECT_TRUE(section->testButton()->isEnabled());
    }

    // No host: the state is the error map, and the test says to send the log.
    TouchKeyboard::instance().setChannel(nullptr);
    snackBar->showText(QString());
    const int waiting = timers.pending();
    tap(section->testButton());
    ASSERT_TRUE(spinUntil([&] { return timers.pending() > waiting; }));
    timers.advance(SettingsPage::keyboardTestMs);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_EQ(snack(), notShown);
    EXPECT_TRUE(log().contains(QStringLiteral("[keyboard] test: {error: "))) << log().toStdString();
}

} // namespace

} // namespace tavlo::test
