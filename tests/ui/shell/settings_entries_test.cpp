#include "shell_fixture.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/pickers.h"
#include "tavlo/ui/about_page.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/tavlo_app.h"
#include "tavlo/ui/theme_page.h"

#include <QApplication>

namespace tavlo::test {

namespace {

// Home's settings entry leads to the appearance and about pages.
class SettingsEntriesTest : public ShellTest {
protected:
    void TearDown() override
    {
        boot.reset();
        QCoreApplication::processEvents();
        quv::QuvTheme::use(quv::QuvTheme::appDefault());
        ShellTest::TearDown();
    }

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
        EXPECT_TRUE(spinUntil([&] { return nav->top()->objectName() == QStringLiteral("settingsPage"); }));
        return nav;
    }

    std::unique_ptr<Bootstrap> boot;
};

TEST_F(SettingsEntriesTest, TheAppearancePageOpensAndItsChoiceDressesTheWholeProgram)
{
    Navigator* nav = startAtSettings();
    ASSERT_NE(nav, nullptr);
    press(nav->top(), QStringLiteral("settings.theme"));
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<ThemePage*>(nav->top()) != nullptr; }));
    auto* page = qobject_cast<ThemePage*>(nav->top());
    page->grid()->card(quv::QuvPalette::night())->tap();
    EXPECT_EQ(&quv::QuvTheme::p(), &quv::QuvPalette::night());
    EXPECT_EQ(boot->app()->settings().themeId(), QStringLiteral("night"));
    EXPECT_EQ(quv::tavloTheme().paletteId, QStringLiteral("night"));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), quv::tavloTheme().palette.color(QPalette::Window))
        << "the application's theme follows at once";

    emit page->appBar()->backPressed();
    spinFor(10);
    ASSERT_EQ(nav->top()->objectName(), QStringLiteral("settingsPage"));
    auto* entry = nav->top()->findChild<QAbstractButton*>(QStringLiteral("settings.theme"));
    EXPECT_TRUE(entry->text().endsWith(QStringLiteral("ليلي"))) << "the entry shows the current palette";

    press(nav->top(), QStringLiteral("settings.about"));
    EXPECT_NE(qobject_cast<AboutPage*>(nav->top()), nullptr);
}

} // namespace

} // namespace tavlo::test
