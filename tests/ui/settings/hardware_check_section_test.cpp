/*
 * Walks the hardware check section of the settings page through three lock cases and checks the
 * level handed to the page its button opens. Each round opens the settings page at a given level,
 * may raise that level through another section's password dialog, then taps the button, goes back
 * and deletes the navigator.
 */
#include "tavlo/ui/settings/hardware_check_section.h"

#include "tavlo/ui/hardware/hardware_check_page.h"
#include "ui/settings/settings_page_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace tavlo::test {

namespace {

using HardwareCheckSectionTest = SettingsPageTest;

TEST_F(HardwareCheckSectionTest, ItsButtonOpensTheDeviceCheckAtThePagesLevel)
{
    struct Case {
        const char* what;
        LockLevel level;
        bool unlockFirst;
        LockLevel expected;
    };
    const Case cases[] = {
        { "at login level", LockLevel::login, false, LockLevel::login },
        { "at admin level", LockLevel::admin, false, LockLevel::admin },
        { "unlocked on the page", LockLevel::login, true, LockLevel::admin },
    };
    settings->setAdmin(QStringLiteral("boss1"));
    // The lock sits on another section, so the third case has a password to give while the device
    // check stays unlocked.
    settings->setLockedSections({ QStringLiteral("winPrinters") });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.level);
        unfold(QStringLiteral("hardwareCheck"));
        auto* section = find<HardwareCheckSection>("section.hardwareCheck");
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->hint()->text(), QStringLiteral("Checks every device and says what is wrong"));
        EXPECT_EQ(section->openButton()->text(), QStringLiteral("Device check"));
        EXPECT_EQ(section->openButton()->objectName(), QStringLiteral("openHwCheck"));
        EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("set.coming")), nullptr);
        // The page opens at login and reaches admin after the section has been built. Expecting
        // admin below therefore proves that the level is read at the tap, not when the section was
        // made.
        if (c.unlockFirst) {
            unfold(QStringLiteral("winPrinters"));
            tap(lockBody(QStringLiteral("winPrinters"))->unlockButton());
            QDialog* ask = dialog(QStringLiteral("lockPasswordDialog"));
            ASSERT_NE(ask, nullptr);
            typeAndEnter(ask->findChild<QLineEdit*>(QStringLiteral("lockPassword")), QStringLiteral("boss1"));
            ASSERT_TRUE(spinUntil([&] { return page->level() == LockLevel::admin; }));
        }
        tap(section->openButton());
        // Filled in by the wait itself: the cast gives null until the new page is on top.
        HardwareCheckPage* opened = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (opened = qobject_cast<HardwareCheckPage*>(nav->top())) != nullptr; }));
        EXPECT_EQ(opened->level(), c.expected);
        EXPECT_EQ(opened->_level, c.expected);
        // Back leaves it for the settings page again.
        ASSERT_TRUE(nav->back());
        ASSERT_TRUE(spinUntil([&] { return nav->top() == page; }));
        delete nav;
        nav = nullptr;
    }
}

} // namespace

} // namespace tavlo::test
