#include "quv_ui/src/band_shadow.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace quv;

namespace {

// An opaque band at the top of a grey page, as an app bar stands on its page.
class Band : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x0E, 0x5C, 0x55)); }
};

struct Page {
    QWidget page;
    Band* band;
    explicit Page(QGraphicsEffect* effect)
        : band(new Band(&page))
    {
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor(0xF3, 0xF1, 0xEE));
        page.setPalette(palette);
        band->setGraphicsEffect(effect);
    }
    // As the window shows it: painted through its backing store, as a shop keeper sees it (a
    // widget drawn apart into a picture gets effects drawn out of place).
    QImage picture(const QSize& size, const QRect& bandBox)
    {
        page.resize(size);
        band->setGeometry(bandBox);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            return {};
        page.repaint();
        return page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace

// The kept shadow is the stock effect's, on a shown window, at every size, also after
// the band is resized (the shadow is made again then).
TEST(BandShadowEffect, DrawsTheStockDropShadowAndFollowsTheBandsSize)
{
    const QColor colour(0, 0, 0, 70);
    const QPointF offset(0, 1);
    const qreal blur = 6;
    auto* stockEffect = new QGraphicsDropShadowEffect;
    stockEffect->setColor(colour);
    stockEffect->setOffset(offset);
    stockEffect->setBlurRadius(blur);
    Page stock(stockEffect);
    Page kept(new BandShadowEffect(colour, offset, blur));
    struct Case {
        const char* what;
        QSize page;
        QRect band;
    };
    const Case cases[] = {
        { "a page's bar", QSize(400, 160), QRect(0, 0, 400, 56) },
        { "a bar inside the page, its corners seen", QSize(400, 160), QRect(30, 20, 300, 56) },
        { "the same bar made wider", QSize(500, 160), QRect(30, 20, 420, 56) },
        { "a bar narrower than its shadow's two ends", QSize(120, 160), QRect(30, 20, 24, 56) },
        { "a lower bar", QSize(400, 160), QRect(10, 30, 360, 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage want = stock.picture(c.page, c.band);
        const QImage got = kept.picture(c.page, c.band);
        ASSERT_FALSE(got.isNull());
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(test::largestDifference(got, want), 2);
        // The shadow is there at all: the row under the band is darker than the page.
        const int below = c.band.bottom() + 2;
        const int middle = c.band.center().x();
        EXPECT_LT(got.pixelColor(middle, below).lightness(), QColor(0xF3, 0xF1, 0xEE).lightness() - 3);
    }
}
