#include "quv_ui/src/symbols.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>

using namespace quv;
using quv::test::largestDifference;

namespace {

constexpr char32_t fontGlyph = Sym::close;
constexpr char32_t drawnGlyph = 0xEF7A; // the kit's own search outline

// The glyph painted into a clear picture of 64 x 64 logical pixels at `ratio`, in `box`, with the
// painter scaled by `scale` and then moved by `shift`.
QImage painted(char32_t cp, const QColor& colour, const QRectF& box, qreal ratio = 1.0, QPointF shift = {},
    qreal scale = 1.0)
{
    QImage image(QSize(64, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(shift);
    QuvSymbols::paint(painter, box, cp, colour);
    return image;
}

// The opaque part's bounds.
QRect inked(const QImage& image)
{
    QRect out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                out |= QRect(x, y, 1, 1);
    return out;
}

// A glyph comes from a kept picture when the painter only moves; the kept one must be the glyph
// that a painter which scales (and so fills the outline itself) draws at the same place.
TEST(QuvSymbolsPaint, AKeptGlyphIsTheOneTheOutlineFills)
{
    struct Case {
        const char* name;
        char32_t cp;
        QRectF box;
        QPointF shift;
        int tolerance;
    };
    const Case cases[] = {
        { "font glyph on whole pixels", fontGlyph, QRectF(8, 8, 24, 24), {}, 2 },
        { "drawn glyph on whole pixels", drawnGlyph, QRectF(8, 8, 24, 24), {}, 2 },
        { "moved painter", fontGlyph, QRectF(0, 0, 32, 32), QPointF(11, 17), 2 },
        // Within a pixel the kept glyph lands on the nearest quarter.
        { "between pixels", fontGlyph, QRectF(3.3, 5.6, 20, 20), QPointF(0.4, 0), 96 },
    };
    for (const Case& c : cases) {
        // Twice: the second paint takes the kept picture.
        painted(c.cp, Qt::black, c.box, 1.0, c.shift);
        const QImage kept = painted(c.cp, Qt::black, c.box, 1.0, c.shift);
        // A painter that scales, by next to nothing, fills the outline itself.
        const QImage filled = painted(c.cp, Qt::black, c.box, 1.0, c.shift, 1.0 + 1e-9);
        ASSERT_FALSE(inked(kept).isEmpty()) << c.name;
        // Within a pixel an edge may move by one.
        const int slack = c.tolerance > 2 ? 1 : 0;
        const QRect a = inked(kept);
        const QRect b = inked(filled);
        EXPECT_LE(std::abs(a.left() - b.left()), slack) << c.name;
        EXPECT_LE(std::abs(a.top() - b.top()), slack) << c.name;
        EXPECT_LE(std::abs(a.right() - b.right()), slack) << c.name;
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), slack) << c.name;
        EXPECT_LE(largestDifference(kept, filled), c.tolerance) << c.name;
    }
}

TEST(QuvSymbolsPaint, EachColourSizeAndRatioGetsItsOwnGlyph)
{
    const QRectF box(8, 8, 24, 24);
    const QImage black = painted(fontGlyph, Qt::black, box);
    const QImage red = painted(fontGlyph, Qt::red, box);
    const QRect ink = inked(red);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(red.pixelColor(ink.center()).rgb(), QColor(Qt::red).rgb()) << "not the kept black one";
    EXPECT_EQ(inked(black), ink);

    const QImage larger = painted(fontGlyph, Qt::red, QRectF(8, 8, 48, 48));
    EXPECT_GT(inked(larger).width(), ink.width() * 3 / 2) << "a larger box, a larger glyph";

    // At twice the pixel ratio the glyph covers the same logical place, in twice the pixels.
    const QImage sharp = painted(fontGlyph, Qt::red, box, 2.0);
    const QRect sharpInk = inked(sharp);
    EXPECT_NEAR(sharpInk.left() / 2.0, ink.left(), 1.0);
    EXPECT_NEAR(sharpInk.top() / 2.0, ink.top(), 1.0);
    EXPECT_NEAR(sharpInk.width() / 2.0, ink.width(), 1.5);
}

TEST(QuvSymbolsPaint, ATurnedPainterStillDrawsTheGlyph)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(32, 32);
    painter.rotate(90);
    QuvSymbols::paint(painter, QRectF(-12, -12, 24, 24), fontGlyph, Qt::black);
    painter.end();
    const QRect ink = inked(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 32, 2);
    EXPECT_NEAR(ink.center().y(), 32, 2);
}

// A device that keeps vectors, as a PDF or a printer does: it notes what it was asked to draw.
class VectorDevice : public QPaintDevice {
public:
    class Engine : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++pictures; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            ++pictures;
        }
        void drawPath(const QPainterPath&) override { ++outlines; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++outlines; }
        Type type() const override { return QPaintEngine::User; }
        int pictures = 0;
        int outlines = 0;
    };

    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
    mutable Engine engine;
};

TEST(QuvSymbolsPaint, ADeviceThatKeepsVectorsGetsTheOutlineNotAPicture)
{
    for (const char32_t cp : { fontGlyph, drawnGlyph }) {
        VectorDevice device;
        {
            QPainter painter(&device);
            QuvSymbols::paint(painter, QRectF(10, 10, 24, 24), cp, Qt::black);
            // Twice: nothing kept from the first serves the second either.
            QuvSymbols::paint(painter, QRectF(10, 10, 24, 24), cp, Qt::black);
        }
        EXPECT_EQ(device.engine.pictures, 0) << int(cp);
        EXPECT_GE(device.engine.outlines, 2) << int(cp);
    }
}

} // namespace
