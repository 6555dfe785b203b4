#include "support/screen_input.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace tavlo::test {

// The screen-position helpers must see what covers a widget, or the screen tests built on them
// would pass on buttons a person cannot press.
TEST(ScreenInputTest, AClickAtAScreenPositionReachesOnlyTheWidgetOnTop)
{
    QWidget window;
    window.resize(300, 200);
    auto* under = new QPushButton(QStringLiteral("under"), &window);
    under->setGeometry(10, 10, 100, 40);
    auto* free = new QPushButton(QStringLiteral("free"), &window);
    free->setGeometry(150, 10, 100, 40);
    auto* cover = new QWidget(&window);
    cover->setGeometry(0, 0, 120, 60);
    cover->setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSignalSpy underClicks(under, &QPushButton::clicked);
    QSignalSpy freeClicks(free, &QPushButton::clicked);
    EXPECT_FALSE(reachable(under)) << coveredBy(under).toStdString();
    EXPECT_FALSE(clickAt(under));
    EXPECT_EQ(underClicks.count(), 0);
    EXPECT_TRUE(reachable(free));
    EXPECT_TRUE(clickAt(free));
    EXPECT_EQ(freeClicks.count(), 1);

    cover->hide();
    EXPECT_TRUE(clickAt(under));
    EXPECT_EQ(underClicks.count(), 1);
    EXPECT_TRUE(tapAt(free));
    EXPECT_TRUE(QTest::qWaitFor([&] { return freeClicks.count() == 2; }, 2000));
}

} // namespace tavlo::test
