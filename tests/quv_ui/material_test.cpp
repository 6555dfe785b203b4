/*
 * Checks the theme derived from a palette, both as data and on rendered controls. Tests pick a
 * palette with QuvTheme::use() and then ask tavloTheme(), which answers for the palette and bar
 * style in use; those that render also apply the theme to the application before making widgets,
 * then read pixels or the rectangles of list rows. Palette and application style sheet are shared
 * by the whole process, so the fixture resets both after each test. The last tests cover choosing
 * a palette by id, the one-time setup, the system bar style and two derived colours.
 */
#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"

#include "kit_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace quv;

namespace {

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { TavloThemes::setDefaults(); }
    void TearDown() override
    {
        // An application style sheet left in place would go on dressing the widgets of later
        // tests.
        qApp->setStyleSheet(QString());
        QuvTheme::use(QuvPalette::teal());
    }
    // Colours are compared as #AARRGGBB text in upper case, so a wrong alpha fails too and the
    // message shows both values.
    static QString hex(const QColor& c) { return argbText(c); }
};

} // namespace

TEST_F(MaterialTest, OneThemeObjectPerPaletteAndBarStyle)
{
    QuvTheme::use(QuvPalette::teal());
    // The address is kept, not a copy: the same object must come back after night has been in use,
    // so a theme may be neither rebuilt nor moved once handed out.
    const QuvMaterialTheme* teal = &tavloTheme();
    EXPECT_EQ(&tavloTheme(), teal);
    QuvTheme::use(QuvPalette::night());
    const QuvMaterialTheme* night = &tavloTheme();
    EXPECT_NE(night, teal);
    EXPECT_EQ(night->paletteId, "night");
    QuvTheme::use(QuvPalette::teal());
    EXPECT_EQ(&tavloTheme(), teal) << "going back never rebuilds";

    // A copy of the current bar style with one colour changed, under the same palette, must lead
    // to a different theme object.
    QuvBarStyle other = QuvTheme::bars();
    other.statusBarColour = Qt::red;
    EXPECT_NE(&quvMaterialTheme(other), teal) << "the bar style is part of the key";
}

TEST_F(MaterialTest, NightWearsItsDarkSettings)
{
    QuvTheme::use(QuvPalette::night());
    const QuvMaterialTheme& t = tavloTheme();
    EXPECT_TRUE(t.dark);
    EXPECT_EQ(t.components.card.elevation, 1);
    // The expected colours are written out instead of being read from the palette, so a change to
    // the palette itself fails here as well.
    EXPECT_EQ(hex(t.components.buttons.textForeground), "#FF7FD6C7");
    EXPECT_EQ(hex(t.components.navRail.selectedLabel.colour), "#FF7FD6C7");
    EXPECT_EQ(hex(t.components.navBar.selectedLabel.colour), "#FF7FD6C7");
    EXPECT_EQ(hex(t.components.snack.background), "#FF2E3F3C");
    EXPECT_EQ(hex(t.components.snack.actionText), "#FF7FD6C7");
    EXPECT_EQ(hex(t.scheme.error), "#FFF07A70");
    EXPECT_EQ(hex(t.scheme.onError), "#FF2A0D0A");
    EXPECT_EQ(hex(t.scheme.onTertiaryContainer), "#FFE5A84A");
    EXPECT_EQ(hex(t.scheme.inversePrimary), "#FF7FD6C7");
}

TEST_F(MaterialTest, TealWearsItsLightSettings)
{
    QuvTheme::use(QuvPalette::teal());
    const QuvMaterialTheme& t = tavloTheme();
    EXPECT_FALSE(t.dark);
    EXPECT_EQ(t.components.card.elevation, 3);
    EXPECT_EQ(hex(t.components.buttons.textForeground), "#FF0E7C70");
    EXPECT_EQ(hex(t.components.snack.background), "#FF13231F");
    EXPECT_EQ(hex(t.components.snack.actionText), "#FFBFE3FF");
    EXPECT_EQ(hex(t.scheme.error), "#FFC2372F");
    EXPECT_EQ(hex(t.scheme.onError), "#FFFFFFFF");
    // Derived roles, by hand from teal's coat #FFFFFF, bg #EEF3F2, lineStrong #C6D3D4, muted #5D6F6A.
    EXPECT_EQ(hex(t.scheme.surfaceContainerLow), "#FFF9FBFA"); // 255 - 17*.35, 255 - 12*.35, 255 - 13*.35
    // For red this is 255 - 11.9 = 243.1, which gives F3.
    EXPECT_EQ(hex(t.scheme.surfaceContainer), "#FFF3F7F6"); // 255 - 17*.7, 255 - 12*.7, 255 - 13*.7
    // Red is 238 + (198 - 238) * .25 = 228, or E4, and green is 243 - 8 = 235, or EB; blue is the
    // channel that needs the rounding.
    EXPECT_EQ(
        hex(t.scheme.surfaceContainerHighest), "#FFE4EBEB"); // bg + (lineStrong - bg) * .25, 234.5 -> 235
    // muted + (lineStrong - muted) * .3 is #7C8D8A, 3.1:1 on the page; darkened with its hue kept to
    // read at 4.5:1 there.
    EXPECT_EQ(hex(t.scheme.outline), "#FF64716F");
    EXPECT_EQ(hex(t.scheme.secondaryContainer), "#FFE6F2F0"); // accent at 10 % (alpha 26) over white
    // Only alpha is compared, since the colour channels of a fully transparent colour do not show.
    EXPECT_EQ(t.scheme.surfaceTint.alpha(), 0);
    // .33 * 255 is 84.15, rounded to 84 or hex 54; for the card below, .25 * 255 is 63.75, rounded
    // to 64 or hex 40.
    EXPECT_EQ(hex(t.components.appBar.shadow), "#540B2A26"); // shadow at .33 -> alpha 84
    EXPECT_EQ(hex(t.components.card.shadow), "#400B2A26"); // .25 -> alpha 64
}

TEST_F(MaterialTest, WhiteBandIsWhiteWithInkTitle)
{
    QuvTheme::use(QuvPalette::white());
    const auto& bar = tavloTheme().components.appBar;
    EXPECT_EQ(hex(bar.background), "#FFFFFFFF");
    EXPECT_EQ(hex(bar.title.colour), "#FF15191E");
    EXPECT_EQ(hex(bar.iconColour), "#FF15191E");
    EXPECT_EQ(bar.title.size, 18);
    EXPECT_EQ(bar.title.weight, 600);
}

TEST_F(MaterialTest, QtPaletteTakesEveryPalettesColours)
{
    for (const QuvPalette* p : QuvPalette::all()) {
        SCOPED_TRACE(p->id.toStdString());
        QuvTheme::use(*p);
        // The reference stays inside the theme of this round's palette, so it is fetched anew
        // after each use().
        const QPalette& q = tavloTheme().palette;
        EXPECT_EQ(q.color(QPalette::Window), p->bg);
        EXPECT_EQ(q.color(QPalette::WindowText), p->ink);
        EXPECT_EQ(q.color(QPalette::Base), p->coat);
        EXPECT_EQ(q.color(QPalette::Text), p->ink);
        EXPECT_EQ(q.color(QPalette::PlaceholderText), p->muted);
        EXPECT_EQ(q.color(QPalette::Highlight), p->accent);
        EXPECT_EQ(q.color(QPalette::HighlightedText), p->onAccent);
        EXPECT_EQ(q.color(QPalette::Link), p->dark ? p->accentDeep : p->accent);
        const QString sheet = tavloTheme().styleSheet;
        // name() gives lower-case #rrggbb without alpha and contains() minds the case, so the
        // sheet has to spell these colours in just that form.
        for (const QColor& c : { p->accent, p->coat, p->lineStrong, p->ink, p->line })
            EXPECT_TRUE(sheet.contains(c.name(QColor::HexRgb))) << c.name().toStdString();
    }
}

TEST_F(MaterialTest, StyleSheetDressesButtonsAndFields)
{
    for (const QuvPalette* p : { &QuvPalette::teal(), &QuvPalette::night() }) {
        SCOPED_TRACE(p->id.toStdString());
        QuvTheme::use(*p);
        // Applied again for each palette, because use() alone does not put the new style sheet on
        // the application.
        tavloTheme().applyTo(*qApp);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* filled = new QPushButton("Save");
        filled->setProperty("quvKind", "filled");
        auto* field = new QLineEdit("12");
        auto* bad = new QLineEdit("x");
        // Like the button's kind, the error flag is set before the first show, so the style
        // sheet's selectors see it when the field is first styled.
        bad->setProperty("quvError", true);
        layout->addWidget(filled);
        layout->addWidget(field);
        layout->addWidget(bad);
        host.resize(240, 160);
        host.show();
        // Counts are in image pixels. Fills must match within 2 per channel over more than 500
        // pixels; borders are thin and blend at their edges, so they get a tolerance of 8 and need
        // more than 100.
        EXPECT_GT(test::pixelsNear(filled->grab().toImage(), p->accent, 2), 500) << "filled button is accent";
        EXPECT_GT(test::pixelsNear(field->grab().toImage(), p->coat, 2), 500) << "field is coat";
        EXPECT_GT(test::pixelsNear(field->grab().toImage(), p->lineStrong, 8), 100) << "field border";
        EXPECT_GT(test::pixelsNear(bad->grab().toImage(), C::danger(), 8), 100) << "error border";
        EXPECT_EQ(QApplication::font().families(), QuvFonts::plexFamilies());
        // Palettes are told apart by address. The picture is only for viewing, and whether it was
        // saved does not affect the result.
        if (p == &QuvPalette::teal())
            host.grab().save(test::shotPath("theme_teal_controls"));
    }
}

TEST_F(MaterialTest, AComboBoxsListShowsEveryEntryUpToAScreensWorth)
{
    // The popup laid over the field around its current entry showed a language list of two
    // entries as one and a half, behind a scroll arrow.
    QuvTheme::use(QuvPalette::teal());
    tavloTheme().applyTo(*qApp);
    for (const int entries : { 2, 3, 8 }) {
        SCOPED_TRACE(entries);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* combo = new QComboBox;
        for (int i = 0; i < entries; ++i)
            combo->addItem(QStringLiteral("Entry %1").arg(i + 1));
        // With the last entry current, a popup lined up on the current entry would have to place
        // all the others above the field.
        combo->setCurrentIndex(entries - 1);
        // The stretch pushes the combo box to the bottom of the host, so the list opens from a low
        // position.
        layout->addStretch();
        layout->addWidget(combo);
        host.resize(320, 400);
        host.show();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // Runs the event loop until the list is visible. The row rectangles mean little before
        // that, so a timeout ends the test.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return list->isVisible(); }));
        for (int i = 0; i < entries; ++i) {
            // visualRect() is in viewport coordinates, so it is held against the viewport's own
            // rectangle; a row cut off even by one pixel is not contained.
            const QRect row = list->visualRect(list->model()->index(i, 0));
            EXPECT_TRUE(list->viewport()->rect().contains(row)) << "entry " << i + 1 << " is not all shown";
        }
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        // Closes the popup before the host and its combo box go out of scope.
        combo->hidePopup();
    }
}

TEST_F(MaterialTest, AComboBoxsEntriesHaveRoomAboveAndBelowTheirText)
{
    // Each entry sized to its own text ended the list flush under the last entry's letters, so the
    // field below seemed to show through the list; an Arabic and a Latin entry differed in height.
    QuvTheme::use(QuvPalette::teal());
    tavloTheme().applyTo(*qApp);
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget host;
        // Set on the host, from which the combo box inherits it.
        host.setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(&host);
        auto* combo = new QComboBox;
        // Arabic letters, Latin letters and a lone sign can measure differently, which would show
        // if rows were sized to their own text.
        const QStringList entries { QStringLiteral("العربية"), QStringLiteral("English"),
            QStringLiteral("$") };
        combo->addItems(entries);
        layout->addWidget(combo);
        layout->addStretch();
        host.resize(320, 400);
        host.show();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return list->isVisible(); }));
        const QFontMetrics metrics(list->font());
        // -1 stands for no row measured yet. After that each row is compared with the one before,
        // so all three must be equal.
        int height = -1;
        for (int i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(entries[i].toStdString());
            const QRect row = list->visualRect(list->model()->index(i, 0));
            EXPECT_TRUE(list->viewport()->rect().contains(row));
            // With a font height of 20 a row must be at least 28 tall.
            EXPECT_GE(row.height(), metrics.height() + 8) << "room above and below the text";
            if (height >= 0)
                EXPECT_EQ(row.height(), height) << "every entry as tall as the others";
            height = row.height();
        }
        // The list's own frame stands under its last entry, painted opaque.
        QWidget* popup = list->window();
        const QRect last = list->visualRect(list->model()->index(int(entries.size()) - 1, 0));
        // Takes the middle of the last row's bottom pixel line and converts it from viewport to
        // popup coordinates, since the grab below covers the whole popup.
        const QPoint below = list->viewport()->mapTo(popup, QPoint(last.center().x(), last.bottom()));
        // At least one pixel line must remain under the last entry: in a popup 100 tall, lines run
        // from 0 to 99 and the entry may end at 98 at the latest.
        EXPECT_LT(below.y(), popup->height() - 1);
        const QImage shot = popup->grab().toImage();
        // Widget coordinates are used directly as image coordinates, which holds at a device pixel
        // ratio of 1.
        EXPECT_EQ(qAlpha(shot.pixel(below.x(), below.y())), 255);
        combo->hidePopup();
    }
}

TEST_F(MaterialTest, WearAppliesByIdWithTheDefaultAsFallback)
{
    QuvTheme::use(QuvPalette::teal());
    // Connected after the switch to teal, so the count starts with the first wear().
    QSignalSpy spy(&QuvTheme::changed(), &QuvPaletteValue::valueChanged);
    TavloThemes::wear("plum");
    EXPECT_EQ(&QuvTheme::p(), &QuvPalette::plum());
    EXPECT_EQ(spy.count(), 1);
    // Wearing the palette already in use must not signal again, so the count stays at 1.
    TavloThemes::wear("plum");
    EXPECT_EQ(spy.count(), 1);
    TavloThemes::wear("no-such");
    EXPECT_EQ(&QuvTheme::p(), &QuvPalette::white());
    // Leaves white first; otherwise the check after the empty id would pass without wear() doing
    // anything.
    TavloThemes::wear("plum");
    TavloThemes::wear(QString());
    EXPECT_EQ(&QuvTheme::p(), &QuvPalette::white());
}

TEST_F(MaterialTest, EnsureRunsOnceAndLaterLeavesThePaletteAlone)
{
    TavloThemes::ensure();
    EXPECT_EQ(&QuvTheme::appDefault(), &QuvPalette::white());
    EXPECT_TRUE(QuvTheme::hasBarHook());
    // Sand is not the application default, so a second ensure() that set the default again would
    // show up as white at the end.
    QuvTheme::use(QuvPalette::sand());
    TavloThemes::ensure();
    // Called only for what it might do to the palette in use; the result is dropped.
    tavloTheme();
    EXPECT_EQ(&QuvTheme::p(), &QuvPalette::sand());
}

TEST_F(MaterialTest, SystemBarAdjustment)
{
    QuvTheme::use(QuvPalette::teal());
    // Held by value, and read again after the switch to night, as the bar style depends on the
    // palette in use.
    const QuvBarStyle light = QuvTheme::bars();
    EXPECT_EQ(light.navigationBarColour, QColor(Qt::black));
    EXPECT_EQ(light.navigationBarIconBrightness, QuvBarStyle::Brightness::Light);
    EXPECT_FALSE(light.navigationBarDividerColour.has_value());
    QuvTheme::use(QuvPalette::night());
    const QuvBarStyle dark = QuvTheme::bars();
    // The divider colour is optional, and an empty optional never equals a colour, so this also
    // checks that night sets one.
    EXPECT_EQ(dark.navigationBarDividerColour, QuvPalette::night().line);
    EXPECT_EQ(dark.navigationBarColour, QuvPalette::night().coat);
}

TEST_F(MaterialTest, DerivedWallAndPanelShadow)
{
    QuvTheme::use(QuvPalette::teal());
    // The first check repeats the mix by formula and the second pins the result, so a fault in
    // lerp() itself cannot hide. Red is 238 - 40 * 0.3 = 226, or E2; green is 243 - 9.6 = 233.4,
    // or E9.
    EXPECT_EQ(hex(wallDeep()), hex(lerp(QColor::fromRgba(0xFFEEF3F2), QColor::fromRgba(0xFFC6D3D4), 0.3)));
    EXPECT_EQ(hex(wallDeep()), "#FFE2E9E9");
    // Hex 66 is 102, or 0.4 of 255, on the same #0B2A26 as teal's app bar and card shadows.
    EXPECT_EQ(hex(panelShadow()), "#660B2A26");
}
