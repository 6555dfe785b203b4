/*
 * Paints the same card twice, once through a tile and once straight from its path, and bounds how
 * far the two pictures may differ. No reference picture is stored: the direct painting is the
 * measure, so both images start from the same ground. One tile object serves several calls within
 * a test, which also puts what it keeps between calls to the test.
 */
#include "quv_ui/src/card_tile.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

using namespace quv;

namespace {

QImage cardGround(QSize size, qreal ratio)
{
    return test::groundImage(size, ratio, QColor(0xEE, 0xF3, 0xF2));
}

// The last field is the value expected from paint(): true where the tile was used, false where the
// box is too small for it.
struct CardCase {
    const char* what;
    double radius;
    QRect box;
    qreal ratio;
    bool tiled;
};

} // namespace

// The tile's corners and stretched edges paint what the card's path paints, at every size.
TEST(QuvCardTile, TheTileGivesThePathsPictureAndASmallBoxTakesThePath)
{
    const QColor fill(0xFF, 0xFF, 0xFF);
    const QColor line(0xD5, 0xDB, 0xD9);
    const CardCase cases[] = {
        { "a closed section", 14, QRect(10, 10, 600, 58), 1, true },
        { "an open section", 14, QRect(10, 10, 300, 420), 1, true },
        { "no curve", 0, QRect(10, 10, 200, 40), 1, true },
        { "twice the pixels", 14, QRect(10, 10, 300, 80), 2, true },
        { "a box smaller than the corners", 14, QRect(10, 10, 24, 24), 1, false },
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        QuvCardTile tile(c.radius);
        // QRect::right() is the last column inside the box, so a box at 10 with width 600 ends at
        // 609 and the image is 629 wide, leaving 19 columns of ground for edges to show on.
        const QSize size(c.box.right() + 20, c.box.bottom() + 20);
        QImage tiled = cardGround(size, c.ratio);
        QImage direct = cardGround(size, c.ratio);
        {
            QPainter painter(&tiled);
            // Even when this returns false the card must have been drawn, since the picture is
            // compared below in every case.
            EXPECT_EQ(tile.paint(painter, c.box, fill, line), c.tiled);
            // Again from the kept tile.
            EXPECT_EQ(tile.paint(painter, c.box, fill, line), c.tiled);
        }
        {
            QPainter painter(&direct);
            tile.paintDirect(painter, QRectF(c.box), fill, line);
            // Painted twice because the tiled image was: half-covered edge pixels grow denser with
            // each pass, so a single pass here would differ at the corners.
            tile.paintDirect(painter, QRectF(c.box), fill, line);
        }
        EXPECT_LE(test::largestDifference(tiled, direct), 4);
    }
}

// A new colour (another theme) makes a new tile.
TEST(QuvCardTile, ANewColourIsPaintedInTheNewColour)
{
    // Made once, outside the loop, so the second colour meets a tile already kept for the first.
    QuvCardTile tile(14);
    const QRect box(10, 10, 400, 80);
    for (const QColor& fill : { QColor(0xFF, 0xFF, 0xFF), QColor(0x22, 0x26, 0x2A) }) {
        QImage tiled = cardGround(QSize(430, 110), 1);
        QImage direct = cardGround(QSize(430, 110), 1);
        {
            QPainter painter(&tiled);
            EXPECT_TRUE(tile.paint(painter, box, fill, QColor(0x80, 0x80, 0x80)));
        }
        {
            QPainter painter(&direct);
            tile.paintDirect(painter, QRectF(box), fill, QColor(0x80, 0x80, 0x80));
        }
        EXPECT_LE(test::largestDifference(tiled, direct), 4) << fill.name().toStdString();
        // The centre is plain fill, so it must match exactly, which a tolerance of 4 alone would
        // not show.
        EXPECT_EQ(tiled.pixelColor(box.center()), fill);
    }
}
