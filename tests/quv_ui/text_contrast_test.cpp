/*
 * Checks that the kit's text colours stay readable once they are derived from a palette. Each test
 * makes one palette after another current through QuvTheme::use, reads the derived colours from
 * that global state and measures them with a contrast function of its own. One test holds contrast
 * to a floor, the other holds hue and the order of emphasis, so a change to the derivation has to
 * satisfy both.
 */
#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quv;

namespace {

// WCAG 2 contrast written out here, so that the table does not lean on the kit's own arithmetic.
double wcagContrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Turns an 8-bit sRGB value into linear light: 10 gives 0.039 and takes the straight
        // branch, 11 gives 0.043 and takes the power branch.
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    // With the larger luminance on top the argument order does not matter. White and black give
    // 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class TextContrastTest : public ::testing::Test {
protected:
    void SetUp() override { TavloThemes::setDefaults(); }
    // The current palette is global, and the loops below leave the last one in use.
    void TearDown() override { QuvTheme::use(QuvTheme::appDefault()); }
};

// The kit's derived text colours on the grounds they are written on, in every palette (night is
// the dark one). Each is normal-sized text, so each needs 4.5:1.
TEST_F(TextContrastTest, DerivedTextColoursReadOnTheirGroundsInEveryPalette)
{
    // Text and ground are functions because the colours depend on the current palette: the table
    // is built once, before the loop, but must be read after each QuvTheme::use.
    struct Pair {
        const char* what;
        std::function<QColor()> text;
        std::function<QColor()> ground;
    };
    const auto scheme = [] { return tavloTheme().scheme; };
    const Pair pairs[] = {
        { "muted on the page", [] { return C::muted(); }, [] { return C::bg(); } },
        { "muted on a card", [] { return C::muted(); }, [] { return C::coat(); } },
        { "outline (hints) on the page", [&] { return scheme().outline; }, [] { return C::bg(); } },
        { "outline (hints) on a card", [&] { return scheme().outline; }, [] { return C::coat(); } },
        { "outline on the low container", [&] { return scheme().outline; },
            [&] { return scheme().surfaceContainerLow; } },
        { "sales caption on its tint", [] { return Cat::ink(8); }, [] { return Cat::soft(8); } },
        { "cash box caption on its tint", [] { return Cat::ink(7); }, [] { return Cat::soft(7); } },
        { "muted line under the sales figure", [] { return C::muted(); }, [] { return Cat::soft(8); } },
        { "muted line under the cash box figure", [] { return C::muted(); }, [] { return Cat::soft(7); } },
        { "warning orange on the page", [] { return C::legible(QColor(0xEF, 0x6C, 0x00)); },
            [] { return C::bg(); } },
        { "warning orange on a card", [] { return C::legible(QColor(0xEF, 0x6C, 0x00)); },
            [] { return C::coat(); } },
    };
    // An empty list would let the loop pass without checking anything.
    ASSERT_EQ(QuvPalette::all().size(), 7);
    for (const QuvPalette* palette : QuvPalette::all()) {
        QuvTheme::use(*palette);
        for (const Pair& pair : pairs) {
            const QColor text = pair.text(), ground = pair.ground();
            // wcagContrast ignores alpha, so the text is first laid over its ground and measured
            // as it appears there.
            EXPECT_GE(wcagContrast(over(text, ground), ground), 4.5)
                << palette->id.toStdString() << ": " << pair.what << ", " << text.name().toStdString()
                << " on " << ground.name().toStdString();
        }
        for (int i = 0; i < PicColors::count; ++i) {
            EXPECT_GE(wcagContrast(Cat::ink(i), Cat::soft(i)), 4.5)
                << palette->id.toStdString() << ": category " << i;
        }
    }
}

// Made readable, the colours keep their look: the hue of what they were derived from, and hints
// stay lighter than body text.
TEST_F(TextContrastTest, ReadableColoursKeepTheirHueAndHintsStayQuieter)
{
    for (const QuvPalette* palette : QuvPalette::all()) {
        QuvTheme::use(*palette);
        SCOPED_TRACE(palette->id.toStdString());
        const QColor outline = tavloTheme().scheme.outline;
        const QColor derived = lerp(palette->muted, palette->lineStrong, 0.3);
        EXPECT_NEAR(toHsl(outline).h, toHsl(derived).h, 4.0);
        // Both are measured against the same page, so the lower ratio is the quieter text on light
        // and dark palettes alike.
        EXPECT_LT(wcagContrast(outline, palette->bg), wcagContrast(palette->ink, palette->bg));
        for (int i = 0; i < PicColors::count; ++i)
            EXPECT_NEAR(toHsl(Cat::ink(i)).h, toHsl(PicColors::of(i)).h, 4.0) << "category " << i;
    }
}

} // namespace
