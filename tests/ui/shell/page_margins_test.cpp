#include "ui/shell/shell_app_fixture.h"

#include "support/screen_input.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tavlo::test {

namespace {

// A window wider than the content column: the column stands centred between grey margins. The
// window starts at the screen's left edge, so that its left margin lies on the screen.
class PageMarginsTest : public ShellAppTest {
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        boot->setGeometry(0, 0, 1920, 520);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(boot.get()));
    }

    // The page's own scroll area, named `name`, once it can scroll.
    QScrollBar* pageBar(const QString& name)
    {
        QScrollBar* bar = nullptr;
        spinUntil([&] {
            auto* area = app->findChild<QScrollArea*>(name);
            bar = area && area->isVisible() ? area->verticalScrollBar() : nullptr;
            return bar && bar->maximum() > 0;
        });
        return bar;
    }
};

TEST_F(PageMarginsTest, TheWheelOverTheMarginsScrollsHomeAndTheSettingsPage)
{
    const QPoint margin(150, 300);
    QWidget* beside = widgetAtPoint(boot.get(), margin);
    ASSERT_NE(beside, nullptr);
    ASSERT_EQ(beside->objectName(), QStringLiteral("windowFrame")) << "the grey margin is there";

    struct Case {
        const char* page;
        QString scroll;
    };
    for (const Case& c : { Case { "home", QStringLiteral("dashScroll") },
             Case { "settings", QStringLiteral("settingsScroll") } }) {
        SCOPED_TRACE(c.page);
        if (c.scroll == QStringLiteral("settingsScroll"))
            app->navigator()->push(new SettingsPage(LockLevel::admin, app->navigator()));
        QScrollBar* bar = pageBar(c.scroll);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->value(), 0);
        ASSERT_TRUE(wheelAt(boot.get(), margin, -1));
        EXPECT_GT(bar->value(), 0) << "down the page";
        const int down = bar->value();
        ASSERT_TRUE(wheelAt(boot.get(), margin, 1));
        EXPECT_LT(bar->value(), down) << "and back up";
        // Beside the app bar too, where the content's edge does not scroll.
        ASSERT_TRUE(wheelAt(boot.get(), QPoint(margin.x(), 20), -1));
        EXPECT_GT(bar->value(), 0);
    }
}

} // namespace

} // namespace tavlo::test
