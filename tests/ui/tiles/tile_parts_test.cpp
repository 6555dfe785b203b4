/*
 * Pins down the parts an item tile is made of, from the arithmetic to the pictures. The thumbnail
 * size, the badge and stock texts and the column metrics are checked as pure functions through
 * tables of cases. The picture cache is checked as an asynchronous object: a first ask starts a
 * decoding and answers pending, the event loop has to run, and a later ask finds the result.
 * Numbers in the tables sit on both sides of each limit, so a changed limit shows up as one
 * failing row.
 */
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/tiles/item_tile.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/thumb_pixels.h"
#include "tavlo/ui/tiles/tile_pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace tavlo::test {
namespace {

// A side counts when it is a finite positive number; with no such side there is no size at all.
// Otherwise the larger one is multiplied by the ratio, rounded up to a multiple of 64 and capped
// at 1024: 2000 at ratio 2 is 4000, so 1024.
TEST(ThumbPixels, LargestUsableSideInPhysicalPixelsByStepsOf64WithinBounds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double ratio, width, height;
        std::optional<int> expected;
    };
    // The row with 1e300 needs the cap applied before the conversion to int, because no int can
    // hold that value. The row with inf and 200 shows that one unusable side does not spoil the
    // other.
    const Case cases[] = {
        { 1.0, 0, 0, std::nullopt },
        { 1.0, -1, inf, std::nullopt },
        { 1.0, nan, -5, std::nullopt },
        { 1.0, 10, 10, 64 },
        { 1.0, 100, 0, 128 },
        { 2.0, 2000, 10, 1024 },
        { 1.5, 130, 0, 256 }, // 195 physical pixels
        { 1.0, 64, 1, 64 },
        { 1.0, 64.01, 1, 128 },
        { 1.0, inf, 200, 256 },
        { 1.0, 1e300, 1, 1024 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thumbPixelsAt(c.ratio, c.width, c.height), c.expected)
            << c.ratio << " " << c.width << " x " << c.height;
    }
}

// Every item gets mid 1, so these views suit tests that look at one item at a time. The digits
// matter for weighed items; a piece count is printed without decimals whatever they say.
db::ItemView itemNamed(const QString& name, bool weighed = false, int digits = 3)
{
    db::ItemView v;
    v.mat.mid = 1;
    v.mat.aNa = name;
    v.mat.scaleItem = weighed ? 1 : 0;
    v.mat.scaleDigits = digits;
    return v;
}

// Weighed quantities keep their trailing zeros and take the smaller type, pieces the larger one. A
// quantity of 0 or below has no badge, so the size 0 in those rows is not compared.
TEST(ItemTileTexts, QuantityBadgeByKindAndDecimals)
{
    struct Case {
        bool weighed;
        int digits;
        double qty;
        std::optional<QString> text;
        int size;
    };
    const Case cases[] = {
        { true, 3, 1.25, QStringLiteral("1.250"), 9 }, { false, 3, 2, QStringLiteral("2"), 12 },
        { false, 3, 0, std::nullopt, 0 }, { true, 3, -1, std::nullopt, 0 },
        { true, 9, 0.5, QStringLiteral("0.5000"), 9 }, // decimals clamped to 4
    };
    for (const Case& c : cases) {
        const db::ItemView item = itemNamed(QStringLiteral("x"), c.weighed, c.digits);
        ItemTile tile;
        // The tile holds a pointer, so the item has to be declared before the tile and outlive its
        // use.
        tile.item = &item;
        tile.qty = c.qty;
        const auto badge = tile.qtyBadge();
        // Has to be an ASSERT: past this point a badge implies an expected text, which the next
        // lines dereference.
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.qty;
        if (badge) {
            EXPECT_EQ(badge->text, *c.text);
            EXPECT_EQ(badge->pixelSize, c.size);
        }
    }
}

// The warning needs three things: the document takes stock out, the stock is known, and the
// quantity reaches it. With 5 in stock, 4.9 is quiet while 5 and 6 warn; 0 of 0 warns too.
TEST(ItemTileTexts, StockWarnsOnlyWhenTheDocumentTakesAllThereIs)
{
    struct Case {
        bool takesOut;
        std::optional<double> stock;
        double qty;
        bool warns;
    };
    const Case cases[] = {
        { true, 5, 5, true },
        { true, 5, 4.9, false },
        { true, 5, 6, true },
        { false, 5, 5, false },
        { true, std::nullopt, 5, false },
        { true, 0, 0, true },
    };
    const db::ItemView item = itemNamed(QStringLiteral("x"));
    for (const Case& c : cases) {
        ItemTile tile;
        tile.item = &item;
        tile.takesOut = c.takesOut;
        tile.stock = c.stock;
        tile.qty = c.qty;
        // An unknown stock is printed as -1 in the failure message.
        EXPECT_EQ(tile.stockWarns(), c.warns) << c.takesOut << " " << c.stock.value_or(-1) << " " << c.qty;
    }
}

// Without a stock figure there is no stock line, and without a localization the line falls back to
// Arabic. The number stands between a left-to-right isolate and its closing mark, which keeps its
// digits in order inside right-to-left text.
TEST(ItemTileTexts, PlaceholderNameAndStockLine)
{
    const db::ItemView empty = itemNamed(QString());
    ItemTile tile;
    tile.item = &empty;
    EXPECT_EQ(tile.placeholderName(), QStringLiteral("?"));
    EXPECT_FALSE(tile.stockLine(nullptr));

    const db::ItemView milk = itemNamed(QStringLiteral("حليب"), true, 2);
    tile.item = &milk;
    tile.stock = 3.5;
    EXPECT_EQ(tile.placeholderName(), QStringLiteral("حليب"));
    const LEn en;
    EXPECT_EQ(*tile.stockLine(&en), QStringLiteral("In stock: \u20663.50\u2069"));
    EXPECT_EQ(*tile.stockLine(nullptr), QStringLiteral("المتوفر: \u20663.50\u2069"));
}

// The count is the smallest one that keeps tiles within 130. At 284 the usable 268 is exactly 2 *
// 130 + 8, so two columns do; at 285 a third is needed and all of them shrink.
TEST(ItemTileGridLayout, ColumnsThatFitTilesAtMost130Wide)
{
    struct Case {
        double width;
        int columns;
    };
    // Usable width is the viewport less 8 on each side; n columns fit in n * 130 + (n - 1) * 8.
    const Case cases[]
        = { { 0, 1 }, { 100, 1 }, { 146, 1 }, { 147, 2 }, { 284, 2 }, { 285, 3 }, { 700, 6 }, { 1920, 14 } };
    for (const Case& c : cases) {
        const auto m = ItemTileGrid::metricsFor(c.width);
        EXPECT_EQ(m.columns, c.columns) << c.width;
        EXPECT_LE(m.tileWidth, 130.0 + 1e-9) << c.width;
        // Tiles, gaps and margins add up to the whole viewport: at 700, six tiles of 107.33 and
        // seven times 8. Below 16 the margins alone remain and the tile width is 0.
        EXPECT_NEAR(m.tileWidth * m.columns + 8.0 * (m.columns + 1), std::max(16.0, c.width), 1e-6)
            << c.width;
        EXPECT_NEAR(m.tileWidth, 0.8 * m.tileHeight, 1e-9);
    }
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Decodings are counted per item and width: repeated asks share one, and a broken picture is
// remembered instead of being tried again.
TEST(TilePicturesCache, DecodesOffTheUiThreadOncePerItemAndWidth)
{
    TilePictures pictures;
    pictures.setBytes({ { 1, pngBytes(400, 200) }, { 2, QByteArray("no picture here") } });
    QSignalSpy ready(&pictures, &TilePictures::ready);

    // Nothing is there yet: the first asks start the work and answer at once.
    EXPECT_EQ(pictures.thumb(1, 128).state, TilePictures::State::pending);
    EXPECT_EQ(pictures.thumb(1, 128).state, TilePictures::State::pending);
    EXPECT_EQ(pictures.thumb(2, 128).state, TilePictures::State::pending);
    EXPECT_EQ(pictures.thumb(3, 128).state, TilePictures::State::none); // no picture bytes
    EXPECT_EQ(pictures.decodesStarted(), 2);
    ASSERT_TRUE(spinUntil([&] { return pictures.decodesRunning() == 0; }));
    // The signal comes once per finished decoding, the failed one for item 2 included.
    EXPECT_EQ(ready.count(), 2);

    const auto thumb = pictures.thumb(1, 128);
    ASSERT_EQ(thumb.state, TilePictures::State::ready);
    // The 400 x 200 picture keeps its proportions when it is scaled down to a width of 128.
    EXPECT_EQ(thumb.image.size(), QSize(128, 64));
    EXPECT_EQ(pictures.thumb(2, 128).state, TilePictures::State::broken);
    EXPECT_EQ(pictures.decodesStarted(), 2);

    // Another width is another thumbnail; a small picture is never enlarged.
    EXPECT_EQ(pictures.thumb(1, 1024).state, TilePictures::State::pending);
    EXPECT_EQ(pictures.decodesStarted(), 3);
    ASSERT_TRUE(spinUntil([&] { return pictures.decodesRunning() == 0; }));
    EXPECT_EQ(pictures.thumb(1, 1024).image.size(), QSize(400, 200));
}

// There is nothing to compare here: the test passes when destroying the cache with work
// outstanding neither hangs nor lets a late result touch the destroyed object.
TEST(TilePicturesCache, GoingAwayWhileDecodingWaitsForNothing)
{
    auto pictures = std::make_unique<TilePictures>();
    std::map<qint64, QByteArray> bytes;
    // Fifty large pictures make it likely that some are still being decoded when the cache goes.
    for (qint64 i = 1; i <= 50; ++i)
        bytes[i] = pngBytes(800, 800);
    pictures->setBytes(bytes);
    for (qint64 i = 1; i <= 50; ++i)
        pictures->thumb(i, 256);
    pictures.reset();
    spinFor(50); // the finished decodings reach nothing
}

} // namespace
} // namespace tavlo::test
