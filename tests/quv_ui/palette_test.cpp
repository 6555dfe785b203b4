/*
 * Pins down the palettes' exact colours, how the current palette is chosen and announced, how
 * colours are remapped for a dark palette, and the contrast arithmetic. The current palette, the
 * app default and the bar hook are shared by the whole process, so the palette tests run in a
 * fixture that puts them back before and after. Those tests switch palettes through QuvTheme::use
 * and read the outcome back through accessors, signals or the remap cache. The ColourOps tests
 * pass plain colours to free functions and need no fixture.
 */
#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/palette.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace quv;

namespace {

// Every test starts from the kit's own start-up state.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app default, the hook and the current palette are three separate settings, and use()
        // alone would leave the other two as a previous test set them.
        QuvTheme::setAppDefault(QuvPalette::teal());
        QuvTheme::setBarHook({});
        QuvTheme::use(QuvPalette::teal());
    }
    // Restoring here as well keeps a test's palette or hook from reaching tests outside this
    // fixture that run later in the same process.
    void TearDown() override { SetUp(); }
};

QString hex(const QColor& c)
{
    // Gives "#AARRGGBB" in capitals, so a wrong opacity fails a comparison just as a wrong channel
    // does.
    return argbText(c);
}

struct PaletteRow {
    const QuvPalette* p;
    const char* id;
    QRgb bg, coat, coatShade, line, lineStrong, ink, muted, sub, accent, accentDeep, accentSoft, deep, deeper,
        onDeep, bandLine, onAccent, shadow;
    bool dark;
};

} // namespace

TEST_F(PaletteTest, EveryPaletteHoldsItsColoursInOrder)
{
    // Values are 0xAARRGGBB and are matched to PaletteRow by position, so a field added in the
    // middle of the struct shifts the later ones unless each row gains it too. A bandLine of
    // 0x00000000 is fully transparent; white is the one row with a visible line, 0xFFE3E6EA.
    const PaletteRow rows[] = {
        { &QuvPalette::teal(), "teal", 0xFFEEF3F2, 0xFFFFFFFF, 0xFFF6F9F9, 0xFFDFE7E8, 0xFFC6D3D4, 0xFF13231F,
            0xFF5D6F6A, 0xFF4B5E59, 0xFF0E7C70, 0xFF0A5F56, 0xFFE2F2EF, 0xFF0D7368, 0xFF08443E, 0xFFFFFFFF,
            0x00000000, 0xFFFFFFFF, 0xFF0B2A26, false },
        { &QuvPalette::navy(), "navy", 0xFFEEF1F6, 0xFFFFFFFF, 0xFFF6F8FB, 0xFFDEE4EE, 0xFFC5CFDD, 0xFF131B2B,
            0xFF5B6577, 0xFF4A5568, 0xFF23467F, 0xFF172F57, 0xFFE3E9F4, 0xFF23467F, 0xFF0F2347, 0xFFFFFFFF,
            0x00000000, 0xFFFFFFFF, 0xFF0B1730, false },
        { &QuvPalette::blue(), "blue", 0xFFEDF2F8, 0xFFFFFFFF, 0xFFF5F8FC, 0xFFDCE5F0, 0xFFC2D0E1, 0xFF12202F,
            0xFF586878, 0xFF475869, 0xFF1D63B0, 0xFF154A85, 0xFFE2ECF7, 0xFF1F5FA8, 0xFF123E73, 0xFFFFFFFF,
            0x00000000, 0xFFFFFFFF, 0xFF0B2036, false },
        { &QuvPalette::white(), "white", 0xFFF1F2F4, 0xFFFFFFFF, 0xFFF7F8F9, 0xFFE1E4E8, 0xFFC9CED5,
            0xFF15191E, 0xFF5E6670, 0xFF4C545E, 0xFF2F3B45, 0xFF1F282F, 0xFFE8EBEE, 0xFFFFFFFF, 0xFFFFFFFF,
            0xFF15191E, 0xFFE3E6EA, 0xFFFFFFFF, 0xFF15191E, false },
        { &QuvPalette::plum(), "plum", 0xFFF5EFF3, 0xFFFFFFFF, 0xFFFAF6F9, 0xFFEADFE6, 0xFFD6C5D0, 0xFF22141E,
            0xFF6B5A65, 0xFF5A4954, 0xFF8A3B77, 0xFF6A2D5C, 0xFFF4E6F0, 0xFF7A3468, 0xFF4A1C40, 0xFFFFFFFF,
            0x00000000, 0xFFFFFFFF, 0xFF2A0F22, false },
        { &QuvPalette::sand(), "sand", 0xFFF5F1EA, 0xFFFFFFFF, 0xFFFAF7F2, 0xFFE8DFD2, 0xFFD4C6B3, 0xFF221B12,
            0xFF6A5F51, 0xFF594E40, 0xFF8A6236, 0xFF6A4A27, 0xFFF2E9DC, 0xFF7A5C36, 0xFF4A3720, 0xFFFFFFFF,
            0x00000000, 0xFFFFFFFF, 0xFF2A1E10, false },
        { &QuvPalette::night(), "night", 0xFF0F1A19, 0xFF182624, 0xFF1D2D2A, 0xFF2A3C38, 0xFF3A4F4A,
            0xFFE6EEEC, 0xFF9DB0AB, 0xFFB0C0BC, 0xFF3FB6A5, 0xFF7FD6C7, 0xFF173B36, 0xFF17403A, 0xFF0A1C1A,
            0xFFFFFFFF, 0x00000000, 0xFF06201C, 0xFF000000, true },
    };
    // Has to stop the test on a mismatch: the loop below indexes all() with the positions of this
    // table.
    ASSERT_EQ(QuvPalette::all().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const PaletteRow& r = rows[i];
        const QuvPalette& p = *r.p;
        SCOPED_TRACE(r.id);
        // Compares addresses, not contents: the list must hold the very objects that the named
        // functions return, since the current palette is also told apart by address.
        EXPECT_EQ(QuvPalette::all().at(i), r.p) << "list order";
        EXPECT_EQ(p.id, QString::fromLatin1(r.id));
        const std::pair<const QColor&, QRgb> colours[] = {
            { p.bg, r.bg },
            { p.coat, r.coat },
            { p.coatShade, r.coatShade },
            { p.line, r.line },
            { p.lineStrong, r.lineStrong },
            { p.ink, r.ink },
            { p.muted, r.muted },
            { p.sub, r.sub },
            { p.accent, r.accent },
            { p.accentDeep, r.accentDeep },
            { p.accentSoft, r.accentSoft },
            { p.deep, r.deep },
            { p.deeper, r.deeper },
            { p.onDeep, r.onDeep },
            { p.bandLine, r.bandLine },
            { p.onAccent, r.onAccent },
            { p.shadow, r.shadow },
        };
        // The number in the message is the zero-based position in `colours`, so "colour #8" is
        // accent.
        for (size_t k = 0; k < std::size(colours); ++k)
            EXPECT_EQ(hex(colours[k].first), hex(QColor::fromRgba(colours[k].second))) << "colour #" << k;
        EXPECT_EQ(p.dark, r.dark);
        EXPECT_EQ(p.lightBand(), r.p == &QuvPalette::white());
    }
}

TEST_F(PaletteTest, ByIdMatchesExactlyAndFallsBackToTheAppDefault)
{
    EXPECT_EQ(&QuvTheme::byId("night"), &QuvPalette::night());
    EXPECT_EQ(&QuvTheme::byId("sand"), &QuvPalette::sand());
    // Wrong case, empty, null and a trailing space: an id is neither trimmed nor case-folded
    // before the lookup, and a miss gives the app default instead of failing.
    for (const QString& id : { QString("Night"), QString(""), QString(), QString("night ") })
        EXPECT_EQ(&QuvTheme::byId(id), &QuvPalette::teal()) << id.toStdString();
    // The same misses now give white, so the fallback is looked up at the time of the call and is
    // not fixed to teal.
    QuvTheme::setAppDefault(QuvPalette::white());
    EXPECT_EQ(&QuvTheme::byId(QString()), &QuvPalette::white());
    EXPECT_EQ(&QuvTheme::byId("Night"), &QuvPalette::white());
}

TEST_F(PaletteTest, UseNotifiesOnceAndOnlyOnAChange)
{
    QSignalSpy spy(&QuvTheme::changed(), &QuvPaletteValue::valueChanged);
    const QuvPalette* seenCurrent = nullptr;
    // Reads the current palette from inside the signal. This passes only if use() stores the new
    // palette before it notifies; the other way round, a listener that repaints at once would do
    // so in the old colours.
    auto conn = QObject::connect(&QuvTheme::changed(), &QuvPaletteValue::valueChanged,
        [&](const QuvPalette*) { seenCurrent = &QuvTheme::p(); });

    // SetUp has already chosen teal, so this is a repeat and must stay silent.
    QuvTheme::use(QuvPalette::teal());
    EXPECT_EQ(spy.count(), 0);

    QuvTheme::use(QuvPalette::plum());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<const QuvPalette*>(), &QuvPalette::plum());
    EXPECT_EQ(seenCurrent, &QuvPalette::plum()) << "listeners see the new palette as current";
    EXPECT_EQ(&QuvTheme::changed().value(), &QuvPalette::plum());

    QuvTheme::use(QuvPalette::plum());
    EXPECT_EQ(spy.count(), 1);
    // The lambda writes to a local through a reference, while changed() lives on. TearDown goes
    // back from plum to teal and so notifies again; still connected, the lambda would then write
    // to a variable that is gone.
    QObject::disconnect(conn);
}

TEST_F(PaletteTest, AccessorsFollowTheCurrentPalette)
{
    EXPECT_EQ(hex(C::accent()), "#FF0E7C70");
    EXPECT_EQ(hex(C::danger()), "#FFC2372F");
    EXPECT_EQ(hex(C::amberSoft()), "#FFFCF1DF");
    // On teal the toast has the same value as the ink, #13231F. On night it is #2E3F3C while the
    // ink is #E6EEEC, so the accessor cannot simply hand out the ink.
    EXPECT_EQ(hex(C::toast()), "#FF13231F");
    QuvTheme::use(QuvPalette::night());
    EXPECT_EQ(hex(C::accent()), "#FF3FB6A5");
    EXPECT_EQ(hex(C::danger()), "#FFF07A70");
    EXPECT_EQ(hex(C::dangerSoft()), "#FF3E1F1C");
    EXPECT_EQ(hex(C::amber()), "#FFE5A84A");
    EXPECT_EQ(hex(C::toast()), "#FF2E3F3C");
}

TEST_F(PaletteTest, LightPalettesLeaveColoursAsTheyAre)
{
    for (const QuvPalette* p : QuvPalette::all()) {
        if (p->dark)
            continue;
        QuvTheme::use(*p);
        // Half-clear and in no palette, so a remap that touched the opacity or any channel would
        // show.
        const QColor odd = QColor::fromRgba(0x80123456);
        EXPECT_EQ(C::mean(odd).rgba(), odd.rgba()) << p->id.toStdString();
        for (int i = 0; i < PicColors::count; ++i)
            EXPECT_EQ(PicColors::of(i).rgba(), PicColors::base(i).rgba());
    }
}

// Expected values worked out by hand from the lightness map and the saturation rule.
TEST_F(PaletteTest, DarkRemapOfKnownColours)
{
    struct Case {
        QRgb in;
        const char* out;
        const char* why;
    };
    // In both coloured rows the saturation drops by a tenth: .797 to .717, 1 to .9. Red worked
    // through: l .6007 and s .9 give a chroma of (1 - .2014) * .9 = .7187, so the channels are
    // .6007 +/- .3594, that is 244.8 and 61.5, rounded to F5 and 3E. The last two rows are
    // neighbouring greys on either side of the knee; their results differ by a single step, so the
    // two parts of the map meet without a jump.
    const Case cases[] = {
        { 0xFF0E7C70, "#FFA4F0E8", "category 0: l .2706 -> .7926, s .797 -> .717" },
        { 0xFFFFFFFF, "#FF1D1D1D", "white: l 1 -> .115, grey 29.3" },
        { 0xFF000000, "#FFF4F4F4", "black: l 0 -> .955, grey 243.5 rounds up" },
        { 0xFF808080, "#FF999999", "mid grey: l .502 -> .5985, grey 152.6" },
        { 0x80FF0000, "#80F53E3E", "half-clear red keeps its opacity: l .5 -> .6007, s .9" },
        { 0xFFBFBFBF, "#FF515151", "l .749 sits below the .75 knee: l2 .3161, grey 80.6 -> 81" },
        { 0xFFC0C0C0, "#FF505050", "l .7529 is above the knee: l2 .3126, grey 79.7 -> 80" },
    };
    const QuvPalette& night = QuvPalette::night();
    // Asks night directly while teal is the current palette, so the remap depends on the palette
    // it is called on and not on the one in use.
    for (const Case& c : cases)
        EXPECT_EQ(hex(night.mean(QColor::fromRgba(c.in))), c.out) << c.why;
}

TEST_F(PaletteTest, DarkRemapIsCachedPerPalette)
{
    QuvTheme::use(QuvPalette::night());
    const QColor first = PicColors::of(0);
    EXPECT_EQ(hex(first), "#FFA4F0E8");
    // The cache is keyed by palette id plus "/m", then by the source colour's ARGB value, opacity
    // included.
    const auto& inner = QuvPalette::cache().value("night/m");
    EXPECT_EQ(inner.value(0xFF0E7C70), 0xFFA4F0E8u);
    // Compared with itself and not with a fixed number, because the fixture does not empty the
    // cache and earlier tests may have added entries. The second lookup below would show an entry
    // added by the repeated call.
    const auto size = inner.size();
    EXPECT_EQ(hex(PicColors::of(0)), "#FFA4F0E8");
    EXPECT_EQ(QuvPalette::cache().value("night/m").size(), size);
    EXPECT_FALSE(QuvPalette::cache().contains("teal/m")) << "light palettes never remap";
}

TEST_F(PaletteTest, CategoryIndexOutsideTheTableCountsAsZero)
{
    // 10 alone could not tell a fallback from wrapping round, as 10 % 10 is 0 as well; 12 would
    // wrap to category 2.
    for (int i : { -1, 10, 12, -100 }) {
        EXPECT_EQ(hex(PicColors::of(i)), "#FF0E7C70") << i;
        EXPECT_EQ(hex(Cat::soft(i)), hex(Cat::soft(0))) << i;
    }
    EXPECT_EQ(hex(PicColors::of(9)), "#FF4B5E59");
}

TEST_F(PaletteTest, SoftTintIsTheCategoryColourOverTheSurface)
{
    // Light: 0.11 (alpha 28) of #0E7C70 over white: 255 - (255 - c) * 28 / 255.
    EXPECT_EQ(hex(Cat::soft(0)), "#FFE5F1EF");
    // Dark: 0.18 (alpha 46) of the unremapped #0E7C70 over night's coat #182624.
    QuvTheme::use(QuvPalette::night());
    // Red worked through: 24 + (14 - 24) * 46 / 255 = 22.2, which is 16 in hex. Starting from the
    // remapped #A4F0E8 instead would give 24 + (164 - 24) * 46 / 255 = 49.3.
    EXPECT_EQ(hex(Cat::soft(0)), "#FF163632");
}

TEST_F(PaletteTest, BarStyleFollowsTheBandAndTheHook)
{
    using B = QuvBarStyle::Brightness;
    QuvTheme::use(QuvPalette::white());
    QuvBarStyle white = QuvTheme::bars();
    // The two status bar values are opposites: one is the brightness of the icons, the other that
    // of the ground behind them. White has a light band, hence dark icons.
    EXPECT_EQ(white.statusBarIconBrightness, B::Dark);
    EXPECT_EQ(white.statusBarBrightness, B::Light);
    EXPECT_EQ(white.statusBarColour.alpha(), 0);
    EXPECT_EQ(hex(white.navigationBarColour), "#FFFFFFFF");
    EXPECT_EQ(white.navigationBarIconBrightness, B::Dark);

    QuvTheme::use(QuvPalette::night());
    QuvBarStyle night = QuvTheme::bars();
    EXPECT_EQ(night.statusBarIconBrightness, B::Light);
    EXPECT_EQ(night.statusBarBrightness, B::Dark);
    // This is night's coat, not its deep #17403A. White could not tell the two apart, since both
    // are #FFFFFF there.
    EXPECT_EQ(hex(night.navigationBarColour), "#FF182624");
    EXPECT_EQ(night.navigationBarIconBrightness, B::Light);

    QuvTheme::setBarHook([](const QuvBarStyle&) { return std::optional<QuvBarStyle> {}; });
    EXPECT_EQ(QuvTheme::bars(), night) << "a hook that answers nothing leaves the style alone";
    // The hook gets the finished style, and what it returns is used in its place; changing a copy
    // keeps the fields it does not care about.
    QuvTheme::setBarHook([](QuvBarStyle s) {
        s.navigationBarDividerColour = Qt::red;
        return std::optional(s);
    });
    EXPECT_EQ(QuvTheme::bars().navigationBarDividerColour, QColor(Qt::red));
}

TEST(ColourOps, ContrastIsTheWcagRatioEitherWayRound)
{
    struct Case {
        QRgb a, b;
        double ratio;
    };
    // Reference values of the WCAG 2 formula.
    const Case cases[] = {
        { 0xFF000000, 0xFFFFFFFF, 21.0 },
        { 0xFF777777, 0xFF777777, 1.0 },
        { 0xFFFFFFFF, 0xFF767676, 4.54 },
        { 0xFF15191E, 0xFF2F3B45, 1.54 },
        { 0xFF06201C, 0xFF3FB6A5, 6.86 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(contrast(QColor::fromRgb(c.a), QColor::fromRgb(c.b)), c.ratio, 0.01) << std::hex << c.a;
        EXPECT_NEAR(contrast(QColor::fromRgb(c.b), QColor::fromRgb(c.a)), c.ratio, 0.01) << std::hex << c.b;
    }
}

// Contrast with black times contrast with white is 21 for any opaque colour. For the closing check
// on #767676 that means 4.54 with white and 21 / 4.54 = 4.63 with black: neither reaches 7, and
// black is the better of the two.
TEST(ColourOps, LegibleOnMovesOnlyTheLightnessAndOnlyAsFarAsTheRatio)
{
    struct Case {
        const char* what;
        QRgb text, fill;
        double ratio;
        bool unchanged;
    };
    const Case cases[] = {
        { "readable already", 0xFF15191E, 0xFFFFFFFF, 4.5, true },
        { "grey hint on a light page", 0xFF7E858E, 0xFFF1F2F4, 4.5, false },
        { "green caption on its tint", 0xFF1E8F62, 0xFFE6F3EE, 4.5, false },
        { "orange on a light page", 0xFFEF6C00, 0xFFF1F2F4, 4.5, false },
        { "dim teal on a dark card", 0xFF3A4F4A, 0xFF182624, 4.5, false },
        { "translucent grey on white", 0xCC7E858E, 0xFFFFFFFF, 4.5, false },
        { "large text needs less", 0xFF7E858E, 0xFFF1F2F4, 3.0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor text = QColor::fromRgba(c.text), fill = QColor::fromRgba(c.fill);
        const QColor out = legibleOn(text, fill, c.ratio);
        // Translucent text is seen mixed with its fill, so the ratio is measured on the mixture
        // and not on the text colour itself.
        EXPECT_GE(contrast(over(out, fill), fill), c.ratio);
        EXPECT_EQ(out.alpha(), text.alpha());
        if (c.unchanged) {
            EXPECT_EQ(out, text);
            continue;
        }
        const Hsl before = toHsl(text), after = toHsl(out);
        // The tolerances are for rounding: in a near-grey such as #7E858E the channels lie only 16
        // apart, so one step in a channel turns the hue noticeably.
        EXPECT_NEAR(after.h, before.h, 4.0);
        EXPECT_NEAR(after.s, before.s, 0.03);
        // Away from the fill, and no farther than needed: a step back towards the text misses.
        const bool darker = luminance(fill) > luminance(over(text, fill));
        EXPECT_EQ(after.l < before.l, darker);
        // Bounds the overshoot: with the lightness moved back by .01 the ratio must already be
        // missed.
        QColor back = fromHsl({ after.h, after.s, after.l + (darker ? 0.01 : -0.01) });
        // Hsl carries no opacity. Left opaque, the translucent case would be measured at a higher
        // contrast than it really has.
        back.setAlpha(text.alpha());
        EXPECT_LT(contrast(over(back, fill), fill), c.ratio);
    }
    // Where the ratio cannot be had, the end that stands out more: black on middle grey, though the
    // text is lighter than the fill.
    EXPECT_EQ(legibleOn(QColor(0x80, 0x80, 0x80), QColor(0x76, 0x76, 0x76), 7.0), QColor(Qt::black));
}
