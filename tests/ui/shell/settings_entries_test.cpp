/*
 * Starts the whole shell, opens the settings page from home and checks that a choice made there
 * reaches the entire program at once: the palette through the appearance page, the language
 * through the shop section. startAtSettings() brings each test to the settings page, and the test
 * then works on the navigator's top page. Palette, application style and layout direction are
 * process-wide, so the checks read them from the application as well as from the page.
 */
#include "shell_fixture.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/pickers.h"
#include "tavlo/ui/about_page.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/settings/shop_section.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/tavlo_app.h"
#include "tavlo/ui/theme_page.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace tavlo::test {

namespace {

// Home's settings entry leads to the appearance and about pages.
class SettingsEntriesTest : public ShellTest {
protected:
    void TearDown() override
    {
        boot.reset();
        QCoreApplication::processEvents();
        // The chosen palette is static, so "night" would stay on for later tests; it is put back
        // once no shell is left to restyle.
        quv::QuvTheme::use(quv::QuvTheme::appDefault());
        ShellTest::TearDown();
    }

    // Returns null when the app or home is missing. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value, so the callers assert on the result.
    Navigator* startAtSettings()
    {
        boot = std::make_unique<Bootstrap>(nullptr, &host);
        boot->resize(1000, 700);
        boot->show();
        EXPECT_TRUE(spinUntil([&] { return boot->state() != Bootstrap::State::running; }));
        if (!boot->app())
            return nullptr;
        Navigator* nav = boot->app()->navigator();
        auto* home = boot->app()->findChild<DashboardPage*>();
        EXPECT_NE(home, nullptr);
        if (!home)
            return nullptr;
        home->openTile(QStringLiteral("settings"));
        // Waits until the page is on top, since the tile may open it in a later turn of the event
        // loop.
        EXPECT_TRUE(spinUntil([&] { return nav->top()->objectName() == QStringLiteral("settingsPage"); }));
        return nav;
    }

    std::unique_ptr<Bootstrap> boot;
};

TEST_F(SettingsEntriesTest, TheAppearancePageOpensAndItsChoiceDressesTheWholeProgram)
{
    Navigator* nav = startAtSettings();
    ASSERT_NE(nav, nullptr);
    auto* settingsPage = qobject_cast<SettingsPage*>(nav->top());
    ASSERT_NE(settingsPage, nullptr);
    // The entry lies in a folded section, which has to be opened before the entry can be pressed.
    settingsPage->section(QStringLiteral("theme"))->toggle();
    press(nav->top(), QStringLiteral("set.theme"));
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<ThemePage*>(nav->top()) != nullptr; }));
    auto* page = qobject_cast<ThemePage*>(nav->top());
    page->grid()->card(quv::QuvPalette::night())->tap();
    // Compares addresses: the theme has to refer to the shared night palette itself, not to an
    // equal copy.
    EXPECT_EQ(&quv::QuvTheme::p(), &quv::QuvPalette::night());
    // The choice has to reach the stored settings, the built theme and the application's palette,
    // each checked in turn.
    EXPECT_EQ(boot->app()->settings().themeId(), QStringLiteral("night"));
    EXPECT_EQ(quv::tavloTheme().paletteId, QStringLiteral("night"));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), quv::tavloTheme().palette.color(QPalette::Window))
        << "the application's theme follows at once";

    emit page->appBar()->backPressed();
    spinFor(10);
    ASSERT_EQ(nav->top()->objectName(), QStringLiteral("settingsPage"));
    // Looked up again after coming back, so the check holds even if the tile was rebuilt.
    auto* entry = nav->top()->findChild<SettingsTile*>(QStringLiteral("set.theme"));
    ASSERT_NE(entry, nullptr);
    // The Arabic name for night, as this start runs in Arabic.
    EXPECT_EQ(entry->subtitle(), QStringLiteral("ليلي")) << "the entry shows the current palette";

    press(nav->top(), QStringLiteral("settings.about"));
    EXPECT_NE(qobject_cast<AboutPage*>(nav->top()), nullptr);
}

TEST_F(SettingsEntriesTest, HomeOpensTheRealPageWhoseLanguageChoiceTurnsTheWholeProgram)
{
    Navigator* nav = startAtSettings();
    ASSERT_NE(nav, nullptr);
    auto* page = qobject_cast<SettingsPage*>(nav->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->level(), LockLevel::admin) << "no password: the whole page";
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    FoldSection* shop = page->section(QStringLiteral("shop"));
    // A real click on the header, so the fold's mouse handling is part of the test.
    QTest::mouseClick(shop->header(), Qt::LeftButton, {}, shop->header()->rect().center());
    QComboBox* language = page->findChild<ShopSection*>()->languageBox();
    // The keys below should go to a box the user can see; this fails if the fold did not open.
    ASSERT_TRUE(language->isVisible());
    language->setFocus();
    // One step down goes from Arabic to English, and the choice takes effect without a save.
    QTest::keyClick(language, Qt::Key_Down);
    EXPECT_EQ(boot->app()->settings().locale(), QStringLiteral("en"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight) << "the direction turns at once";
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    // Read from the same page object as before the change: the open page translates itself in
    // place.
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
    // Going back up shows that the box still works after the page was translated under it.
    QTest::keyClick(language, Qt::Key_Up);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("الإعدادات"));
}

} // namespace

} // namespace tavlo::test
