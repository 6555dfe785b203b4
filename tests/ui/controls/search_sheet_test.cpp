#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>
#include <set>

using namespace tavlo;

namespace {

QFuture<SearchRows> noSearchRows(const QString&)
{
    return QtFuture::makeReadyFuture(SearchRows());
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

// 100,000 matches: the sheet makes the rows it paints and the one chosen, never the rest, on
// opening and after a keystroke.
TEST(SearchSheetRows, MakesOnlyTheRowsItShows)
{
    LEn en;
    QWidget window;
    auto* page = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    auto made = std::make_shared<std::set<int>>();
    const auto query = [made](const QString& text) {
        const int count = text.isEmpty() ? 100000 : 60000;
        return QtFuture::makeReadyFuture(
            SearchRows { count, [made, text](int i) {
                            made->insert(i);
                            return SearchRow { text + QString::number(i), QStringLiteral("6200"), i };
                        } });
    };
    SearchSheet sheet(&en, QStringLiteral("Items"), query, page);
    sheet.show();
    QListView* list = sheet.body()->list();
    struct Case {
        const char* typed;
        int count;
    };
    for (const Case& c : { Case { "", 100000 }, Case { "a", 60000 } }) {
        SCOPED_TRACE(c.typed);
        made->clear();
        sheet.setSearchText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == c.count; }));
        sheet.grab();
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        const int onScreen = list->viewport()->height() / rowHeight + 1;
        ASSERT_FALSE(made->empty());
        EXPECT_LE(int(made->size()), onScreen + 1);
        EXPECT_LE(*made->rbegin(), onScreen);
        EXPECT_EQ(sheet.rowAt(1).title, QString::fromLatin1(c.typed) + QStringLiteral("1"));
    }
    made->clear();
    sheet.choose(45000);
    ASSERT_NE(sheet.chosen(), nullptr);
    EXPECT_EQ(std::any_cast<int>(sheet.chosen()->row), 45000);
    EXPECT_EQ(*made, std::set<int> { 45000 });
}

} // namespace
