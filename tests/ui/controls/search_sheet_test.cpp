#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

using namespace tavlo;

namespace {

QFuture<QList<SearchRow>> noSearchRows(const QString&)
{
    return QtFuture::makeReadyFuture(QList<SearchRow>());
}

// The sheet rises over the bottom three quarters of its window, at most three quarters of the
// screen high, and never leaves the window.
TEST(SearchSheetPlace, CoversTheLowerThreeQuartersOfItsWindow)
{
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    struct Case {
        const char* name;
        QRect window;
        int height;
    };
    const Case cases[] = {
        { "window lower than the screen", QRect(40, 30, 1024, screenHeight * 2 / 3),
            screenHeight * 2 / 3 * 3 / 4 },
        { "window as high as the screen", QRect(0, 0, 1920, screenHeight), screenHeight * 3 / 4 },
        { "window higher than the screen", QRect(0, 0, 1024, screenHeight + 200), screenHeight * 3 / 4 },
    };
    LEn en;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* page = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.setGeometry(c.window);
        window.show();
        SearchSheet sheet(&en, QStringLiteral("Items"), noSearchRows, page);
        sheet.show();
        const QRect placed = sheet.geometry();
        const QRect frame = window.geometry();
        EXPECT_EQ(placed.height(), c.height);
        EXPECT_EQ(placed.bottom(), frame.bottom());
        EXPECT_EQ(placed.left(), frame.left());
        EXPECT_EQ(placed.width(), frame.width());
        EXPECT_GT(placed.top(), frame.top());
    }
}

} // namespace
