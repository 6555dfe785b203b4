/*
 * Exercises the palette picker grid in a real window: its column count, its random pick, the
 * marking of the current card, the tags and the preview drawing. The fixture passes the grid
 * callbacks that switch the global palette and log what was applied and what was reported, and the
 * tests compare those two logs with the state of the cards. Because a palette change makes the
 * grid build its cards again, cards are looked up anew after one.
 */
#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/pickers.h"

#include "kit_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using namespace quv;

namespace {

class ThemeGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TavloThemes::setDefaults();
        QuvTheme::use(QuvPalette::teal());
    }
    void TearDown() override { QuvTheme::use(QuvPalette::teal()); }

    // A window holding a grid whose wear function makes the palette current and records it.
    QuvThemeGrid* makeGrid(int windowWidth)
    {
        // Replaces the window of an earlier call and destroys it with its children, so a grid
        // pointer from a previous makeGrid must not be used afterwards.
        window = std::make_unique<QWidget>();
        window->resize(windowWidth, 700);
        auto* column = new QVBoxLayout(window.get());
        QuvThemeGridSpec spec;
        spec.name = [](const QuvPalette& q) { return QStringLiteral("name-") + q.id; };
        // The future is already finished, so whatever the grid does after wearing a palette need
        // not wait for real work.
        spec.wear = [this](const QuvPalette& q) {
            worn.append(q.id);
            QuvTheme::use(q);
            return QtFuture::makeReadyFuture();
        };
        spec.shuffleLabel = QStringLiteral("Pick for me");
        spec.defaultTag = QStringLiteral("Original");
        spec.darkTag = QStringLiteral("Dark");
        spec.picked = [this](const QuvPalette& q) { picked.append(q.id); };
        auto* grid = new QuvThemeGrid(std::move(spec));
        // The layout gives the grid the window as its parent, which then owns it.
        column->addWidget(grid);
        window->show();
        // Delivers the show and layout events, so that the grid has its real size before a test
        // reads it.
        QApplication::processEvents();
        return grid;
    }

    static QString tagOf(CoatCard* card)
    {
        auto* tag = card->findChild<QLabel*>(QStringLiteral("themeTag"));
        return tag ? tag->text() : QStringLiteral("<none>");
    }

    std::unique_ptr<QWidget> window;
    QStringList worn;
    QStringList picked;
};

TEST_F(ThemeGridTest, ColumnsFollowTheWindowWidth)
{
    struct {
        int width;
        // The widths sit on both sides of the steps at 600 and 1000, with one far below and one
        // far above.
        int columns;
    } const cases[] = { { 599, 2 }, { 600, 3 }, { 999, 3 }, { 1000, 4 }, { 320, 2 }, { 1920, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(QuvThemeGrid::columnsFor(c.width), c.columns);
        QuvThemeGrid* grid = makeGrid(c.width);
        EXPECT_EQ(grid->columns(), c.columns);
        // The eighth cell, the random pick, sits where the column count puts it.
        auto* layout = grid->findChild<QGridLayout*>();
        ASSERT_NE(layout, nullptr);
        int row = -1, column = -1, rs = 0, cs = 0;
        layout->getItemPosition(layout->indexOf(grid->shuffleCard()), &row, &column, &rs, &cs);
        // Cells fill row by row, so index 7 lands at row 3, column 1 with two columns, at row 2,
        // column 1 with three, and at row 1, column 3 with four.
        EXPECT_EQ(row, 7 / c.columns);
        EXPECT_EQ(column, 7 % c.columns);
    }

    // Resizing the window moves the grid to the new count.
    QuvThemeGrid* grid = makeGrid(999);
    window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(grid->columns(), 4);
    auto* layout = grid->findChild<QGridLayout*>();
    int row = -1, column = -1, rs = 0, cs = 0;
    layout->getItemPosition(layout->indexOf(grid->shuffleCard()), &row, &column, &rs, &cs);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 3);
}

TEST_F(ThemeGridTest, TheRandomPickNeverReturnsTheCurrentPaletteAndReachesEveryOther)
{
    QuvThemeGrid* grid = makeGrid(800);
    for (const QuvPalette* current : QuvPalette::all()) {
        SCOPED_TRACE(current->id.toStdString());
        QuvTheme::use(*current);
        QSet<QString> seen;
        for (int i = 0; i < 400; ++i) {
            const QuvPalette& pick = grid->randomPick();
            // Compares addresses, so randomPick has to return a reference to one of the shared
            // palette objects and not to a copy.
            ASSERT_NE(&pick, current);
            seen.insert(pick.id);
        }
        // Seven palettes less the current one. If the six are equally likely, the chance that 400
        // draws miss a given one is (5/6)^400, about 2 in 10^32.
        EXPECT_EQ(seen.size(), 6);
    }
}

TEST_F(ThemeGridTest, ShuffleAppliesThePickThenReportsIt)
{
    QuvThemeGrid* grid = makeGrid(800);
    grid->shuffleCard()->tap();
    // The report comes after the palette has been worn, so once it is here the worn list is
    // complete as well.
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !picked.isEmpty(); }));
    ASSERT_EQ(worn.size(), 1);
    EXPECT_EQ(picked, worn);
    EXPECT_NE(worn.first(), QStringLiteral("teal"));
    EXPECT_EQ(QuvTheme::p().id, worn.first());
}

TEST_F(ThemeGridTest, TheCurrentCardIsMarkedAndTakesNoTap)
{
    QuvThemeGrid* grid = makeGrid(1000);
    CoatCard* teal = grid->card(QuvPalette::teal());
    ASSERT_NE(teal, nullptr);
    EXPECT_EQ(teal->objectName(), QStringLiteral("theme-teal"));
    EXPECT_FALSE(teal->hasTapAction());
    EXPECT_EQ(teal->borderWidth(), 2);
    EXPECT_EQ(teal->borderColor(), QuvPalette::teal().accent);
    EXPECT_NE(teal->findChild<QWidget*>(QStringLiteral("themeCurrentBadge")), nullptr);
    EXPECT_EQ(teal->accessibleName(), QStringLiteral("name-teal"));
    for (const QuvPalette* p : QuvPalette::all()) {
        if (p == &QuvPalette::teal())
            continue;
        CoatCard* card = grid->card(*p);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->hasTapAction()) << p->id.toStdString();
        EXPECT_EQ(card->borderWidth(), 1);
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("themeCurrentBadge")), nullptr);
    }

    // The current card has no tap action, so this must leave the log empty. The tap on plum below
    // is logged before any events are processed.
    teal->tap();
    EXPECT_TRUE(worn.isEmpty());
    grid->card(QuvPalette::plum())->tap();
    EXPECT_EQ(worn, QStringList({ "plum" }));
    QApplication::processEvents();
    // Asked for again, since the card from before the rebuild may be gone.
    CoatCard* plum = grid->card(QuvPalette::plum());
    ASSERT_NE(plum, nullptr);
    EXPECT_FALSE(plum->hasTapAction()) << "the grid is built again for the new palette";
    EXPECT_TRUE(grid->card(QuvPalette::teal())->hasTapAction());
    EXPECT_TRUE(picked.isEmpty()) << "only a random pick is reported";
}

TEST_F(ThemeGridTest, OnlyTheDefaultAndTheDarkPalettesCarryATag)
{
    QuvThemeGrid* grid = makeGrid(1000);
    ASSERT_EQ(&QuvTheme::appDefault(), &QuvPalette::white());
    for (const QuvPalette* p : QuvPalette::all()) {
        SCOPED_TRACE(p->id.toStdString());
        // The default is tested first, so it would keep "Original" even if it were dark.
        const QString expected = p == &QuvPalette::white() ? QStringLiteral("Original")
            : p->dark                                      ? QStringLiteral("Dark")
                                                           : QString();
        EXPECT_EQ(tagOf(grid->card(*p)), expected);
    }
    // The loop would also pass if no palette were dark, so night is pinned by name.
    EXPECT_EQ(tagOf(grid->card(QuvPalette::night())), QStringLiteral("Dark"));
}

TEST_F(ThemeGridTest, APreviewDrawsOnlyFromItsOwnPalette)
{
    auto grabUnder = [](const QuvPalette& current) {
        QuvTheme::use(current);
        ThemePreview preview(QuvPalette::sand());
        preview.resize(180, 130);
        return preview.grab().toImage();
    };
    const QImage underTeal = grabUnder(QuvPalette::teal());
    const QImage underNight = grabUnder(QuvPalette::night());
    EXPECT_EQ(underTeal, underNight);
    // Two blank images would be equal too, so the sand colours must really be present.
    EXPECT_GT(quv::test::pixelsNear(underTeal, QuvPalette::sand().bg, 2), 0);
    EXPECT_GT(quv::test::pixelsNear(underTeal, QuvPalette::sand().accent, 2), 0);
}

} // namespace
