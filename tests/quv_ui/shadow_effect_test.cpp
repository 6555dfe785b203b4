#include "quv_ui/src/shadow_effect.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace quv;

namespace {

// A grey ground, so that the shadows' blending shows as it does on a page.
QImage ground(QSize size, qreal ratio)
{
    return test::groundImage(size, ratio, QColor(0xF3, 0xF1, 0xEE));
}

struct ShadowCase {
    const char* what;
    QList<BoxShadowEffect::Shadow> shadows;
    double radius;
    QRectF box;
    qreal ratio;
    bool tiled;
};

} // namespace

// The tile, its corners kept and its middle stretched, paints what the layers paint one by one.
TEST(BoxShadowEffect, TheTileGivesTheLayersPictureAndSmallOrOffGridBoxesTakeTheLayers)
{
    const QList<BoxShadowEffect::Shadow> card { { QColor::fromRgba(0x1A10201C), QPointF(0, 2), 8, 0 } };
    const QList<BoxShadowEffect::Shadow> bar { { QColor(0, 0, 0, 60), QPointF(0, 2), 8, 0 } };
    const QList<BoxShadowEffect::Shadow> twoLayers { { QColor::fromRgba(0x0A10201C), QPointF(0, 1), 2, 0 },
        { QColor::fromRgba(0x1410201C), QPointF(0, 4), 12, 2 } };
    const ShadowCase cases[] = {
        { "a wide card", card, 12, QRectF(30, 30, 400, 60), 1, true },
        { "a tall card", card, 12, QRectF(30, 30, 80, 300), 1, true },
        { "a sheet without curves", bar, 0, QRectF(20, 20, 200, 120), 1, true },
        { "two shadows of different reach", twoLayers, 16, QRectF(40, 40, 260, 140), 1, true },
        { "twice the pixels", card, 12, QRectF(30, 30, 300, 80), 2, true },
        { "a pixel ratio between", bar, 10, QRectF(30, 30, 300, 80), 1.5, true },
        { "a box smaller than the corners", card, 12, QRectF(30, 30, 20, 20), 1, false },
        { "a box off the pixel grid", card, 12, QRectF(30.5, 30, 200, 60), 1, false },
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.what);
        BoxShadowEffect effect(c.shadows, c.radius);
        const QSize size(int(c.box.right()) + 40, int(c.box.bottom()) + 40);
        QImage tiled = ground(size, c.ratio);
        QImage layered = ground(size, c.ratio);
        {
            QPainter painter(&tiled);
            EXPECT_EQ(effect.drawShadows(&painter, c.box), c.tiled);
        }
        {
            QPainter painter(&layered);
            effect.drawLayers(&painter, c.box);
        }
        // Blending the layers into the tile first rounds each channel a little differently; at a
        // fractional pixel ratio the box's edges fall inside device pixels, where the tile's
        // antialiased edge is a fraction of a pixel off.
        const bool wholePixels = c.ratio == std::floor(c.ratio);
        EXPECT_LE(test::largestDifference(tiled, layered), wholePixels ? 4 : 16);
        // The shadow is there at all: below the box it darkens the ground.
        const QPoint below = (QPointF(c.box.center().x(), c.box.bottom() + 2) * c.ratio).toPoint();
        EXPECT_LT(qGray(tiled.pixel(below)), qGray(ground(size, c.ratio).pixel(below)));
    }
}

// A second box of another size, and the same box again, paint from the kept tile as the first did.
TEST(BoxShadowEffect, OneTileServesBoxesOfEverySizeAndANewRadiusMakesANewOne)
{
    BoxShadowEffect effect({ { QColor::fromRgba(0x1A10201C), QPointF(0, 2), 8, 0 } }, 12);
    for (const QRectF& box : { QRectF(30, 30, 400, 60), QRectF(30, 30, 120, 240), QRectF(30, 30, 400, 60) }) {
        for (double radius : { 12.0, 4.0 }) {
            effect.setRadius(radius);
            const QSize size(480, 320);
            QImage tiled = ground(size, 1);
            QImage layered = ground(size, 1);
            {
                QPainter painter(&tiled);
                EXPECT_TRUE(effect.drawShadows(&painter, box));
            }
            {
                QPainter painter(&layered);
                effect.drawLayers(&painter, box);
            }
            EXPECT_LE(test::largestDifference(tiled, layered), 4)
                << box.width() << " x " << box.height() << ", " << radius;
        }
    }
}

// Effects of the same shadows and corner share one tile; one whose shadows, corner or pixel ratio
// differ draws its own, whichever effect drew first.
TEST(BoxShadowEffect, EffectsShareATileOnlyForTheSameShadowsCornerAndRatio)
{
    const QList<BoxShadowEffect::Shadow> card { { QColor::fromRgba(0x1A10201C), QPointF(0, 2), 8, 0 } };
    const QList<BoxShadowEffect::Shadow> darker { { QColor::fromRgba(0x4010201C), QPointF(0, 2), 8, 0 } };
    const QList<BoxShadowEffect::Shadow> lower { { QColor::fromRgba(0x1A10201C), QPointF(0, 6), 8, 0 } };
    const QRectF box(30, 30, 300, 80);
    const QSize size(380, 150);
    const auto paint = [&](BoxShadowEffect& effect, qreal ratio) {
        QImage image = ground(size, ratio);
        QPainter painter(&image);
        EXPECT_TRUE(effect.drawShadows(&painter, box));
        return image;
    };
    BoxShadowEffect first(card, 12);
    const QImage firstPicture = paint(first, 1);
    struct Other {
        const char* what;
        QList<BoxShadowEffect::Shadow> shadows;
        double radius;
        qreal ratio;
    };
    const Other others[] = {
        { "the same shadows and corner", card, 12, 1 },
        { "a darker colour", darker, 12, 1 },
        { "a longer offset", lower, 12, 1 },
        { "another corner", card, 6, 1 },
        { "twice the pixels", card, 12, 2 },
    };
    for (const Other& o : others) {
        SCOPED_TRACE(o.what);
        BoxShadowEffect effect(o.shadows, o.radius);
        const QImage tiled = paint(effect, o.ratio);
        QImage layered = ground(size, o.ratio);
        {
            QPainter painter(&layered);
            effect.drawLayers(&painter, box);
        }
        EXPECT_LE(test::largestDifference(tiled, layered), 4);
    }
    BoxShadowEffect again(card, 12);
    EXPECT_EQ(paint(again, 1), firstPicture);
}
