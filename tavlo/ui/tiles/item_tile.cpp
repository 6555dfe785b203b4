/*
 * Paints an item tile directly with a QPainter: a rounded card with the picture or the name on
 * top, text lines below and round badges in the upper corners. paint() first asks footerHeight()
 * for the room the text needs, leaves the rest to the picture area and then draws downwards. What
 * appears is decided by small const methods that read the tile's fields. The text helpers share
 * one cache of fonts and cut texts, reached through tileCache(), which has no lock.
 */
#include "tavlo/ui/tiles/item_tile.h"

#include "tavlo/ui/controls/clamp_lines.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/pickers.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWidget>

namespace tavlo {

namespace {

constexpr char32_t brokenPictureGlyph = 0xE3AD;
constexpr char32_t weighedGlyph = 0xEB5F;
constexpr double tilePad = 6.0;

QColor orElse(const QColor& colour, const QColor& fallback)
{
    return colour.isValid() ? colour : fallback;
}

// A screen of tiles paints the same few fonts and texts over and over, a full screen at every
// change of the list: the fonts and the texts' cuts are kept (on the UI thread, where tiles paint)
// for as long as the program's font stays.
struct TileTextCache {
    QString appFont;
    QHash<int, QFont> fonts;
    // The cut of a text in a font of the tiles at a width, to `lines` lines (0: elided in one).
    QHash<QString, QStringList> cuts;

    // Runs at every tileCache() call, before any lookup, so an entry made under another
    // application font is never handed out.
    void follow()
    {
        const QString now = QGuiApplication::font().key();
        if (now != appFont) {
            appFont = now;
            fonts.clear();
            cuts.clear();
        }
        // A catalogue's worth of names is not kept for ever.
        if (cuts.size() > 20000)
            cuts.clear();
    }
};

// Any call may empty the maps, so do not keep an iterator or a reference to an entry across
// another call.
TileTextCache& tileCache()
{
    static TileTextCache cache;
    cache.follow();
    return cache;
}

QFont tileFont(int px, QFont::Weight weight = QFont::Normal)
{
    TileTextCache& cache = tileCache();
    // Size and weight share one number: 13 px bold (700) gives 13700, 11 px demi-bold (600) gives
    // 11600. Weights run from 1 to 1000, so two pairs cannot meet.
    const int key = px * 1000 + int(weight);
    auto it = cache.fonts.find(key);
    if (it == cache.fonts.end()) {
        QFont font = look::textFont(px);
        font.setWeight(weight);
        it = cache.fonts.insert(key, font);
    }
    return *it;
}

QString tileCutKey(const QString& text, const QFont& font, double width, int lines)
{
    // Text of 13 px and weight 600, width 120 and 3 lines gives "13/600/120/3/" and then the text,
    // which comes last so that slashes in it cannot be taken for separators. 17 digits keep
    // different widths apart. The family is not in the key, so pass only fonts from tileFont().
    return QString::number(font.pixelSize()) + u'/' + QString::number(font.weight()) + u'/'
        + QString::number(width, 'g', 17) + u'/' + QString::number(lines) + u'/' + text;
}

// Lays `text` out in at most `maxLines` lines of `width`, the last cut with an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    TileTextCache& cache = tileCache();
    const QString key = tileCutKey(text, font, width, maxLines);
    auto it = cache.cuts.find(key);
    if (it == cache.cuts.end())
        it = cache.cuts.insert(key, clampLines(text, font, width, maxLines));
    return *it;
}

// `text` in one line of `width`, cut with an ellipsis.
QString elided(const QString& text, const QFont& font, double width)
{
    TileTextCache& cache = tileCache();
    const QString key = tileCutKey(text, font, width, 0);
    auto it = cache.cuts.find(key);
    if (it == cache.cuts.end())
        it = cache.cuts.insert(key, { QFontMetricsF(font).elidedText(text, Qt::ElideRight, width) });
    return it->value(0);
}

void drawLines(
    QPainter& painter, const QStringList& lines, const QRectF& box, Qt::Alignment align, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    // Centred text starts half the block's height above the centre: three lines of 18 around y =
    // 60 start at 33. Otherwise the lines run down from the top and the box's height is not used,
    // so paint() may pass a height of 0.
    double y = box.top();
    if (align & Qt::AlignVCenter)
        y = box.center().y() - lineHeight * lines.size() / 2.0;
    painter.setFont(font);
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight),
            int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

void drawBadge(QPainter& painter, const QPointF& centre, double radius, const QColor& fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QString ItemTile::placeholderName() const
{
    const QString name = item ? item->mat.aNa : QString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

std::optional<ItemTile::Badge> ItemTile::qtyBadge() const
{
    // Put as a negation so that NaN gives no badge either, like zero and negative quantities.
    if (!(qty > 0.0))
        return std::nullopt;
    return Badge { Fmt::qtyOf(qty, weighed(), digits()), weighed() ? 9 : 12 };
}

std::optional<QString> ItemTile::stockLine(const L* l) const
{
    if (!stock)
        return std::nullopt;
    return stockText(l, *stock, weighed(), digits());
}

bool ItemTile::stockWarns() const
{
    // Warns as soon as the tile's quantity uses up the stock: with 5 in stock, 5 warns and 4 does
    // not. The margin absorbs rounding: a stock summed as 0.1 + 0.2 less 0.3 leaves about 5.6e-17
    // instead of 0.
    return takesOut && stock && *stock - qty <= 1e-9;
}

// Must add up the same fonts and steps that paint() uses under the picture, or the last line
// leaves the card. With line heights of 14 (name), 15 (price) and 13 (stock), a full footer is 6 +
// 28 + 15 + 13 + 6 = 68.
double ItemTile::footerHeight(bool withPicture, bool withStock)
{
    double h = tilePad;
    if (withPicture)
        h += QFontMetricsF(tileFont(12)).height() * 2;
    h += QFontMetricsF(tileFont(13, QFont::Bold)).height();
    if (withStock)
        h += QFontMetricsF(tileFont(11)).height();
    return h + tilePad;
}

// Draws nothing without an item. The reading direction comes from `context`, left to right when it
// is null; the outer save and restore give the caller's painter back as it was.
void ItemTile::paint(QPainter& painter, const QRectF& rect, const QWidget* context, const L* l) const
{
    if (!item)
        return;
    const auto& theme = quv::tavloTheme();
    const auto& scheme = theme.scheme;
    const bool rtl = context ? context->isRightToLeft() : false;
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The card with clipped corners.
    const double radius
        = theme.components.card.radius > 0 ? std::min(theme.components.card.radius, 12.0) : 12.0;
    // The radius is at most 12, and 12 also replaces a theme radius of zero or less: 8 stays 8, 20
    // becomes 12.
    QPainterPath card;
    card.addRoundedRect(rect, radius, radius);
    painter.fillPath(card, orElse(theme.cardColour, scheme.surface));
    painter.setClipPath(card);

    // Without a picture the name fills the picture area, so the footer drops its two name lines.
    const bool showPicture = hasPicture;
    const bool withStock = stock.has_value();
    const double footer = footerHeight(showPicture, withStock);
    // A tile lower than its footer gets an empty picture area, not a negative one.
    const QRectF area(rect.left(), rect.top(), rect.width(), std::max(0.0, rect.height() - footer));

    if (!showPicture) {
        painter.fillRect(area, orElse(scheme.surfaceContainer, scheme.surface));
        painter.setPen(scheme.onSurface);
        const QFont font = tileFont(15, QFont::DemiBold);
        const QRectF box = area.adjusted(tilePad, tilePad, -tilePad, -tilePad);
        drawLines(painter, wrapped(placeholderName(), font, box.width(), 3), box,
            Qt::AlignHCenter | Qt::AlignVCenter, font);
    } else if (picture.state == TilePictures::State::ready && !picture.image.isNull()) {
        // Covers the area: scaled to fill it, the overflow cut off.
        const QSizeF size = QSizeF(picture.image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        // Centred, so the overflow is shared by both sides: a 400 by 200 image over a 100 by 100
        // area is scaled to 200 by 100 and loses 50 left and right.
        const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
            size.width(), size.height());
        painter.save();
        // Intersecting keeps the card's rounded clip; replacing it would paint over the upper
        // corners. The inner restore lifts the narrower clip before the badges and the footer are
        // drawn.
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture.image);
        painter.restore();
    } else {
        // While no image is ready the area shows just this ground; the broken state adds the mark.
        painter.fillRect(area, orElse(scheme.surfaceContainer, scheme.surface));
        if (picture.state == TilePictures::State::broken) {
            // At most 32 and at most half the shorter side: an area of 100 by 40 gives 20.
            const double side = std::min(32.0, std::min(area.width(), area.height()) / 2);
            quv::QuvSymbols::paint(painter,
                QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side),
                brokenPictureGlyph, orElse(scheme.onSurfaceVariant, scheme.onSurface));
        }
    }

    // Badges: the weighed-item mark at the start corner, the quantity at the end corner.
    if (weighed()) {
        const double r = 12;
        // The centre lies 4 plus the radius in from both edges, here 16. Right to left this badge
        // and the quantity badge swap corners.
        const QPointF centre(rtl ? area.right() - 4 - r : area.left() + 4 + r, area.top() + 4 + r);
        drawBadge(painter, centre, r, scheme.tertiaryContainer);
        quv::QuvSymbols::paint(painter, QRectF(centre.x() - 7, centre.y() - 7, 14, 14), weighedGlyph,
            scheme.onTertiaryContainer);
    }
    if (const auto badge = qtyBadge()) {
        const double r = 13;
        const QPointF centre(rtl ? area.left() + 4 + r : area.right() - 4 - r, area.top() + 4 + r);
        drawBadge(painter, centre, r, scheme.primary);
        painter.setPen(scheme.onPrimary);
        const QFont font = tileFont(badge->pixelSize, QFont::DemiBold);
        painter.setFont(font);
        // Leaves 24 of the circle's 26 for the text; a longer quantity is cut with an ellipsis.
        const QString text = elided(badge->text, font, 2 * r - 2);
        painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, text);
    }

    // Under the picture, at the start edge.
    double y = area.bottom() + tilePad;
    const double x = rect.left() + tilePad;
    const double w = rect.width() - 2 * tilePad;
    if (showPicture) {
        const QFont font = tileFont(12);
        painter.setPen(scheme.onSurface);
        const QStringList lines = wrapped(item->mat.aNa, font, w, 2);
        drawLines(painter, lines, QRectF(x, y, w, 0), start, font);
        // Moves down two lines even when the name takes one, so the price stands at the same
        // height on every tile with a picture and the size matches footerHeight().
        y += QFontMetricsF(font).height() * 2;
    }
    {
        const QFont font = tileFont(13, QFont::Bold);
        painter.setPen(scheme.primary);
        painter.setFont(font);
        const double h = QFontMetricsF(font).height();
        painter.drawText(
            QRectF(x, y, w, h), int(start | Qt::AlignVCenter), elided(Fmt::money(price), font, w));
        y += h;
    }
    if (const auto line = stockLine(l)) {
        // Low stock changes both the weight and the colour of the line.
        const bool warn = stockWarns();
        const QFont font = tileFont(11, warn ? QFont::DemiBold : QFont::Normal);
        painter.setPen(warn ? scheme.error : orElse(scheme.onSurfaceVariant, scheme.onSurface));
        painter.setFont(font);
        const double h = QFontMetricsF(font).height();
        painter.drawText(QRectF(x, y, w, h), int(start | Qt::AlignVCenter), elided(*line, font, w));
    }
    painter.restore();
}

} // namespace tavlo
