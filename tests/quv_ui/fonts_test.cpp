/*
 * Checks that text and icons come from the intended fonts and that text styles carry their values
 * into a QFont. For text, a line is laid out and the families of its glyph runs are read back, so
 * a substituted face shows by name; for icons, the glyph is painted into an image and its pixels
 * are counted. The results depend on the fonts installed on the machine. The text style test
 * switches the shared palette to night and puts teal back near its end.
 */
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

using namespace quv;

namespace {

// The families the glyph runs of `text` are drawn with.
QStringList familiesOf(const QString& text, const QFont& font)
{
    // Glyph runs exist only after a layout pass, hence the single line. Text that needs a second
    // face yields a further run, and so a further name in the list.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName().toLower();
    return families;
}

int inkedPixels(const QImage& image)
{
    // Counts even the faintest edge pixel, as it asks for alpha above 0.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

QImage glyphImage(char32_t cp)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A transparent ground lets alpha alone tell painted pixels from untouched ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QuvSymbols::paint(painter, QRectF(0, 0, 48, 48), cp, Qt::black);
    return image;
}

} // namespace

TEST(QuvFonts, PlexIsServedByTheLoadedFacesPerScript)
{
    // Stops the test here if a face is absent, because at(0) and at(1) below need both entries;
    // Latin comes first, Arabic second.
    ASSERT_EQ(QuvFonts::plexFaces().size(), 2) << "Noto Sans and Noto Sans Arabic are not installed";
    const QString latin = QuvFonts::plexFaces().at(0).toLower();
    const QString arabic = QuvFonts::plexFaces().at(1).toLower();
    const QFont font = T::semi(14).font();
    EXPECT_EQ(font.families(), QuvFonts::plexFaces()) << "a Plex font names the faces themselves";
    EXPECT_EQ(QFontInfo(font).family().toLower(), latin);
    // A list of one also demands that the whole word was drawn in a single run.
    EXPECT_EQ(familiesOf("Total", font), QStringList { latin });
    EXPECT_EQ(familiesOf("المجموع", font), QStringList { arabic });
}

TEST(QuvFonts, QuvSymbolsResolvesToTheIconFont)
{
    ASSERT_FALSE(QuvFonts::symbolsFace().isEmpty()) << "the Material Icons font is not installed";
    EXPECT_EQ(QFontInfo(QuvSymbols::font(24)).family(), QuvFonts::symbolsFace());
    EXPECT_EQ(QRawFont(QuvFonts::symbolsFile(), 24).familyName(), QuvFonts::symbolsFace());
}

TEST(QuvFonts, EveryKitCodePointShowsAGlyph)
{
    // The code points the kit's screens name; the last four are missing from the font file.
    const char32_t named[] = { 0xE000, 0xE002, 0xE043, 0xE0B7, 0xE145, 0xE14D, 0xE166, 0xE1A1, 0xE3AD, 0xE3C9,
        0xE3F3, 0xE415, 0xE5C4, 0xE5C8, 0xE5CD, 0xE5CE, 0xE5CF, 0xE5D2, 0xE5D4, 0xE5D5, 0xE5D6, 0xE5D7,
        0xE5D8, 0xE5DB, 0xE627, 0xE80D, 0xE864, 0xE86C, 0xE872, 0xE887, 0xE897, 0xE898, 0xE8AD, 0xE8B3,
        0xE8D4, 0xEA12, 0xEA77, 0xEB5F, 0xEB70, 0xEB88, 0xEF6E, 0xEFE6, 0xF052, 0xF090, 0xF1BE, 0xF206,
        0xE668, 0xEA07, 0xEF7A, 0xF85C };
    for (char32_t cp : named) {
        SCOPED_TRACE(QString::number(cp, 16).toStdString());
        // Comparing the two flags with != is an exclusive or: a code point with no source fails,
        // and so does one with both.
        EXPECT_TRUE(QuvSymbols::inFont(cp) != QuvSymbols::drawn(cp)) << "exactly one source of the glyph";
        const int inked = inkedPixels(glyphImage(cp));
        // Of 2304 pixels, 2304 / 20 is 115 and 2304 * 9 / 10 is 2073, so 116 to 2072 inked pixels
        // pass.
        EXPECT_GT(inked, 48 * 48 / 20) << "glyph is blank";
        EXPECT_LT(inked, 48 * 48 * 9 / 10) << "glyph is a filled box";
    }
    for (char32_t cp : { 0xE668, 0xEA07, 0xEF7A, 0xF85C })
        EXPECT_TRUE(QuvSymbols::drawn(cp));
}

TEST(QuvFonts, GlyphWidgetDrawsAMissingGlyph)
{
    QuvGlyph glyph(0xEF7A, Qt::black, 32);
    glyph.resize(glyph.sizeHint());
    const QImage image = glyph.grab().toImage();
    EXPECT_EQ(image.size(), QSize(32, 32));
    // A fully transparent pixel also has a gray value of 0, so a dark pixel must be more than half
    // opaque as well.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(dark, 40);
}

TEST(QuvTextStyles, MakersCarryFamilySizeWeightAndColour)
{
    QuvTheme::use(QuvPalette::night());
    const QuvTextStyle semi = T::semi(12);
    EXPECT_EQ(semi.weight, 600);
    EXPECT_EQ(semi.size, 12);
    // With no colour given, the maker takes the ink of the palette in use at the time of the call;
    // the last check sees teal's ink the same way.
    EXPECT_EQ(semi.colour, QColor::fromRgba(0xFFE6EEEC));
    EXPECT_EQ(semi.font().weight(), QFont::DemiBold);
    EXPECT_EQ(semi.font().families(), QuvFonts::plexFamilies());

    const QuvTextStyle bold = T::bold(14.5, QColor(Qt::red));
    EXPECT_EQ(bold.weight, 700);
    EXPECT_EQ(bold.colour, QColor(Qt::red));
    // Style sizes are pixels and the font is set in points, at 72 / 96 = 0.75: 14.5 becomes
    // 10.875.
    EXPECT_DOUBLE_EQ(bold.font().pointSizeF(), 14.5 * 0.75);

    // No weight of its own: the font leaves the weight unresolved so the parent's applies.
    const QuvTextStyle reg = T::reg(Qt::blue, 13);
    EXPECT_FALSE(reg.weight.has_value());
    QFont parent;
    parent.setWeight(QFont::Bold);
    // resolve() fills in only what the font leaves unset: the regular style takes the parent's
    // bold, while the semi style keeps its own 600 against the parent's 700.
    EXPECT_EQ(reg.font().resolve(parent).weight(), QFont::Bold);
    EXPECT_EQ(bold.font().resolve(parent).weight(), QFont::Bold);
    EXPECT_EQ(semi.font().resolve(parent).weight(), QFont::DemiBold);
    QuvTheme::use(QuvPalette::teal());
    EXPECT_EQ(T::bold(10).colour, QuvPalette::teal().ink);
}
