/*
 * Paints a list of documents grouped under headers so that consecutive rows look like one rounded
 * card. sizeHint() adds the outer gaps to a row and cardRect() takes the same ones off again, so
 * the two must change together. Header and waiting rows are drawn by paint() itself, while
 * document rows go to TwoLineDelegate::paint(), with the overrides here supplying fonts,
 * background, icon and amounts. Header and amount boxes are worked out left to right and mirrored
 * by docListPlaced() when drawn.
 */
#include "tavlo/ui/doc_list/doc_list_delegate.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/doc_list/doc_list_model.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t docListOpenGlyph = 0xE5CF; // expand more
constexpr char32_t docListClosedGlyph = 0xE5CC; // chevron, mirrored right to left

// A model that returns nothing for the role counts as having no foreign amount, because an invalid
// value converts to an empty string.
bool docListHasForeign(const QModelIndex& index)
{
    return !index.data(DocListModel::ForeignRole).toString().isEmpty();
}

// A rectangle laid out left to right inside `bounds`, placed for the direction.
QRect docListPlaced(Qt::LayoutDirection dir, const QRect& bounds, const QRect& ltr)
{
    // Mirrors within `bounds`: in a box from 0 to 299, a rectangle of width 24 at 276 lands at 0
    // when the direction is right to left, and stays put otherwise.
    return QStyle::visualRect(dir, bounds, ltr);
}

// The document rows' look; their content is laid out inside the card (contentRect).
TwoLineDelegate::Look docListRowLook()
{
    TwoLineDelegate::Look look;
    look.height = DocListDelegate::docHeight;
    look.iconSize = 40;
    // The icon's width plus a space of 16, so the text starts 56 from the content's start edge.
    look.textIndent = 40 + 16;
    look.subtitleRole = DocListModel::SubtitleRole;
    look.centreLoneTitle = true;
    return look;
}

} // namespace

// The look comes from a free function because the base is built first, before anything of this
// class may be used.
DocListDelegate::DocListDelegate(QObject* parent)
    : TwoLineDelegate(docListRowLook(), parent)
{
}

QSize DocListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = DocListEntry::Kind(index.data(DocListModel::KindRole).toInt());
    const auto piece = DocListPiece(index.data(DocListModel::PieceRole).toInt());
    int h = kind == DocListEntry::Kind::Header ? headerHeight
        : kind == DocListEntry::Kind::Waiting  ? waitingHeight
        : docListHasForeign(index)             ? docHeightForeign
                                               : docHeight;
    // Only the piece that ends a card carries the gap to the next one; pieces inside a card have
    // to touch, or the card would show breaks.
    if (piece == DocListPiece::Whole || piece == DocListPiece::Bottom)
        h += gap;
    // The list's outer margins belong to its first and last rows. A row that is both, and a whole
    // card too, gets `top`, `bottom` and `gap` together.
    if (index.data(DocListModel::FirstRole).toBool())
        h += top;
    if (index.data(DocListModel::EndRole).toBool())
        h += bottom;
    return { std::max(1, option.rect.width()), h };
}

// The part of a row that the card covers, without the side margins and the space sizeHint() added.
// Moving an edge of a QRect leaves the opposite one in place, so the height shrinks by exactly
// what was added.
QRect DocListDelegate::cardRect(const QRect& row, const QModelIndex& index)
{
    QRect r = row.adjusted(side, 0, -side, 0);
    if (index.data(DocListModel::FirstRole).toBool())
        r.setTop(r.top() + top);
    if (index.data(DocListModel::EndRole).toBool())
        r.setBottom(r.bottom() - bottom);
    const auto piece = DocListPiece(index.data(DocListModel::PieceRole).toInt());
    if (piece == DocListPiece::Whole || piece == DocListPiece::Bottom)
        r.setBottom(r.bottom() - gap);
    return r;
}

void DocListDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = DocListEntry::Kind(index.data(DocListModel::KindRole).toInt());
    // Document rows return before the painter is touched; the other kinds save and restore its
    // state around their own drawing.
    if (kind == DocListEntry::Kind::Doc) {
        TwoLineDelegate::paint(painter, option, index);
        return;
    }
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect, index);
    // The background goes first, as the header or the spinner is painted on top of it.
    _piece(p, card, index.data(DocListModel::PieceRole).toInt());
    if (kind == DocListEntry::Kind::Header)
        _header(p, card, index, option.direction);
    else
        _waiting(p, card);
    p.restore();
}

QRect DocListDelegate::contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Keeps text and icon 16 inside the card's edges. The amount's width and position are measured
    // from this same rectangle.
    return cardRect(option.rect, index).adjusted(16, 0, -16, 0);
}

QFont DocListDelegate::rowTitleFont(const QFont&) const
{
    // The font passed in is ignored, so the rows follow the theme's text styles.
    return ThemeText::bodyLarge().font();
}

QFont DocListDelegate::rowSubtitleFont(const QFont&) const
{
    return ThemeText::bodySmall().font();
}

QColor DocListDelegate::subtitleColour(const QModelIndex&) const
{
    return look::sub();
}

// The width kept for the amount column: the wider of the two texts plus 2, but at most half of the
// content. With a content width of 320 and texts of 90 and 110 it is 112; a text of 200 is held to
// 160 and gets shortened when drawn. The fonts measured here must match those paintExtras() draws
// with.
int DocListDelegate::_amountWidth(const QRect& inner, const QModelIndex& index)
{
    const QString amount = index.data(DocListModel::AmountRole).toString();
    const QString foreign = index.data(DocListModel::ForeignRole).toString();
    const QFontMetrics am(quv::T::bold(15).font());
    const QFontMetrics fm(quv::T::reg(look::sub(), 12).font());
    return std::min(inner.width() / 2,
        std::max(am.horizontalAdvance(amount), foreign.isEmpty() ? 0 : fm.horizontalAdvance(foreign)) + 2);
}

int DocListDelegate::trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The 12 on top is the space between the title and the amount column.
    return _amountWidth(contentRect(option, index), index) + 12;
}

void DocListDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    _piece(*painter, cardRect(option.rect, index), index.data(DocListModel::PieceRole).toInt());
}

void DocListDelegate::paintIcon(
    QPainter* painter, const QRect& icon, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(quv::tavloTheme().scheme.primaryContainer);
    p.drawEllipse(icon);
    const QString number = index.data(DocListModel::NumberRole).toString();
    // More than four characters switch to the smaller font; what still does not fit is cut with an
    // ellipsis, leaving 2 free on either side of the circle's box.
    const QFont numberFont = quv::T::semi(number.size() > 4 ? 11 : 13).font();
    p.setFont(numberFont);
    p.setPen(quv::tavloTheme().scheme.onPrimaryContainer);
    p.drawText(
        icon, Qt::AlignCenter, QFontMetrics(numberFont).elidedText(number, Qt::ElideRight, icon.width() - 4));
}

void DocListDelegate::paintExtras(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPainter& p = *painter;
    const Qt::LayoutDirection dir = option.direction;
    const QRect card = cardRect(option.rect, index);
    const QRect inner = contentRect(option, index);
    // The side is chosen by hand and marked absolute, as Qt would otherwise flip left and right
    // again for a right-to-left painter.
    const Qt::Alignment endAlign
        = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);

    // Trailing: the amount, with the foreign line under it.
    const QString amount = index.data(DocListModel::AmountRole).toString();
    const QString foreign = index.data(DocListModel::ForeignRole).toString();
    const QFont amountFont = quv::T::bold(15).font();
    const QFont foreignFont = quv::T::reg(look::sub(), 12).font();
    const QFontMetrics am(amountFont);
    const QFontMetrics fm(foreignFont);
    const int trailW = _amountWidth(inner, index);
    const int amountH = am.height();
    const int foreignH = foreign.isEmpty() ? 0 : fm.height();
    // Centres both lines as one block: heights of 20 and 16 start 18 above the middle, and without
    // a foreign line the amount alone is centred.
    const int trailTop = inner.center().y() - (amountH + foreignH) / 2;
    // The right edge of a QRect is its last pixel, hence the + 1: content from 0 to 99 and a width
    // of 40 give a box from 60 to 99.
    const QRect amountBox(inner.right() - trailW + 1, trailTop, trailW, amountH);
    p.setFont(amountFont);
    p.setPen(look::ink());
    p.drawText(docListPlaced(dir, inner, amountBox), endAlign | Qt::AlignVCenter,
        am.elidedText(amount, Qt::ElideLeft, trailW));
    if (!foreign.isEmpty()) {
        const QRect foreignBox(amountBox.left(), amountBox.bottom() + 1, trailW, foreignH);
        p.setFont(foreignFont);
        p.setPen(look::sub());
        p.drawText(docListPlaced(dir, inner, foreignBox), endAlign | Qt::AlignVCenter,
            fm.elidedText(foreign, Qt::ElideRight, trailW));
    }

    // A thin divider, except under the last document of the day.
    if (!index.data(DocListModel::LastRole).toBool()) {
        p.setPen(QPen(quv::QuvTheme::p().line, 1));
        // The inset is equal on both sides, so the line needs no mirroring. The half pixel centres
        // it on the card's last pixel row.
        p.drawLine(QPointF(inner.left(), card.bottom() + 0.5), QPointF(inner.right(), card.bottom() + 0.5));
    }
}

// Draws the background of one row: a filled shape with round corners only where the card begins or
// ends, then a border on its outer edges. Whole rounds all four corners, Top and Bottom two each,
// Middle none, so stacked rows join into one card.
void DocListDelegate::_piece(QPainter& p, const QRect& card, int piece) const
{
    // Half a pixel in from each side puts the one-pixel border on pixel centres, where it stays
    // sharp with antialiasing.
    const QRectF r = QRectF(card).adjusted(0.5, 0, -0.5, 0);
    const auto kind = DocListPiece(piece);
    const bool roundTop = kind == DocListPiece::Whole || kind == DocListPiece::Top;
    const bool roundBottom = kind == DocListPiece::Whole || kind == DocListPiece::Bottom;
    const qreal rt = roundTop ? radius : 0;
    const qreal rb = roundBottom ? radius : 0;

    // The outline, clockwise from the top left; edges a piece does not draw are left open.
    QPainterPath fill;
    // Qt measures angles counterclockwise from three o'clock, so each corner of this clockwise
    // path sweeps by -90; the first runs from 180, the left side, up to the top.
    fill.moveTo(r.left(), r.top() + rt);
    if (rt > 0)
        fill.arcTo(QRectF(r.left(), r.top(), 2 * rt, 2 * rt), 180, -90);
    fill.lineTo(r.right() - rt, r.top());
    if (rt > 0)
        fill.arcTo(QRectF(r.right() - 2 * rt, r.top(), 2 * rt, 2 * rt), 90, -90);
    fill.lineTo(r.right(), r.bottom() - rb);
    if (rb > 0)
        fill.arcTo(QRectF(r.right() - 2 * rb, r.bottom() - 2 * rb, 2 * rb, 2 * rb), 0, -90);
    fill.lineTo(r.left() + rb, r.bottom());
    if (rb > 0)
        fill.arcTo(QRectF(r.left(), r.bottom() - 2 * rb, 2 * rb, 2 * rb), 270, -90);
    fill.closeSubpath();

    if (roundBottom) {
        // A faint shadow under the card's end.
        QColor shade = quv::QuvTheme::p().dark ? QColor(0, 0, 0, 60) : QColor(0, 0, 0, 18);
        // Painted before the fill, which then covers all but the strip sticking out 2 below. Top
        // and Middle pieces cast none, since the card goes on beneath them.
        p.fillPath(fill.translated(0, 2), shade);
    }
    p.fillPath(fill, quv::QuvTheme::p().coat);

    QPen pen(quv::QuvTheme::p().line, 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A whole card has a closed outline, so the fill's path serves as its border too.
    if (kind == DocListPiece::Whole) {
        p.drawPath(fill);
        return;
    }
    QPainterPath edge;
    if (kind == DocListPiece::Top) {
        // Starts and ends one pixel past the row's bottom so that the side lines meet those of the
        // next piece; no line is drawn across the bottom.
        edge.moveTo(r.left(), r.bottom() + 1);
        edge.lineTo(r.left(), r.top() + rt);
        edge.arcTo(QRectF(r.left(), r.top(), 2 * rt, 2 * rt), 180, -90);
        edge.lineTo(r.right() - rt, r.top());
        edge.arcTo(QRectF(r.right() - 2 * rt, r.top(), 2 * rt, 2 * rt), 90, -90);
        edge.lineTo(r.right(), r.bottom() + 1);
    } else if (kind == DocListPiece::Middle) {
        // Two separate strokes, one per side, with nothing across the top or bottom.
        edge.moveTo(r.left(), r.top());
        edge.lineTo(r.left(), r.bottom() + 1);
        edge.moveTo(r.right(), r.top());
        edge.lineTo(r.right(), r.bottom() + 1);
    } else {
        // Down the left side, along the bottom and up the right. This path runs counterclockwise,
        // so its corners sweep by +90, unlike those of the fill.
        edge.moveTo(r.left(), r.top());
        edge.lineTo(r.left(), r.bottom() - rb);
        edge.arcTo(QRectF(r.left(), r.bottom() - 2 * rb, 2 * rb, 2 * rb), 180, 90);
        edge.lineTo(r.right() - rb, r.bottom());
        edge.arcTo(QRectF(r.right() - 2 * rb, r.bottom() - 2 * rb, 2 * rb, 2 * rb), 270, 90);
        edge.lineTo(r.right(), r.top());
    }
    p.drawPath(edge);
}

// Places the arrow at the start, the count badge and the total at the end, and gives the date the
// rest. For content from 0 to 299, a badge of 24 starts at 276, a total of 80 at 186, and the date
// gets 146 from 30 on.
void DocListDelegate::_header(
    QPainter& p, const QRect& card, const QModelIndex& index, Qt::LayoutDirection dir) const
{
    const QRect inner = card.adjusted(12, 6, -12, -6);
    const QColor primary = ThemeText::primary();
    const bool open = index.data(DocListModel::OpenRole).toBool();

    int x = inner.left();
    const int glyph = 22;
    const QRect icon(x, inner.center().y() - glyph / 2, glyph, glyph);
    char32_t cp = open ? docListOpenGlyph : docListClosedGlyph;
    if (!open && dir == Qt::RightToLeft)
        cp = 0xE5CB; // the chevron pointing to the start side
    quv::QuvSymbols::paint(p, QRectF(docListPlaced(dir, inner, icon)), cp, primary);
    x += glyph + 8;

    // From the end side: the badge, then the total; the date takes what is left.
    const QString count = index.data(DocListModel::CountRole).toString();
    const QFont badgeFont = quv::T::semi(12).font();
    const QFontMetrics bm(badgeFont);
    // At least 24 wide, so a short count still makes a proper pill; a text of 20 gives 34. The
    // corner radius is half the height, which rounds the ends fully.
    const int badgeW = std::max(24, bm.horizontalAdvance(count) + 14);
    const int badgeH = 22;
    const QRect badge(inner.right() - badgeW + 1, inner.center().y() - badgeH / 2, badgeW, badgeH);
    const QRect badgeAt = docListPlaced(dir, inner, badge);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeText::secondaryContainer());
    p.drawRoundedRect(QRectF(badgeAt), badgeH / 2.0, badgeH / 2.0);
    p.setFont(badgeFont);
    p.setPen(quv::tavloTheme().scheme.onSecondaryContainer);
    p.drawText(badgeAt, Qt::AlignCenter, count);

    const QString total = index.data(DocListModel::TotalRole).toString();
    const QFont totalFont = quv::T::bold(14).font();
    const QFontMetrics tm(totalFont);
    const int totalW = tm.horizontalAdvance(total) + 2;
    const QRect totalBox(badge.left() - 10 - totalW, inner.top(), totalW, inner.height());
    p.setFont(totalFont);
    p.setPen(look::ink());
    p.drawText(docListPlaced(dir, inner, totalBox), Qt::AlignVCenter | Qt::AlignHCenter, total);

    const QFont dateFont = quv::T::semi(14).font();
    const QFontMetrics dm(dateFont);
    // A long total can use up the room, in which case the width stops at zero instead of going
    // negative. The date is the text that gets shortened; count and total are drawn in full.
    const QRect dateBox(x, inner.top(), std::max(0, totalBox.left() - 10 - x), inner.height());
    p.setFont(dateFont);
    p.setPen(primary);
    const QString date
        = dm.elidedText(index.data(DocListModel::DateRole).toString(), Qt::ElideRight, dateBox.width());
    p.drawText(docListPlaced(dir, inner, dateBox),
        Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
        date);
}

void DocListDelegate::_waiting(QPainter& p, const QRect& card) const
{
    const int d = 20;
    const QRectF box(card.center().x() - d / 2.0, card.center().y() - d / 2.0, d, d);
    QPen pen(ThemeText::primary(), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree. The arc covers 270 degrees and leaves a
    // quarter open; the minus sign turns it clockwise as _spin grows, so a _spin of 90 starts it
    // at six o'clock.
    p.drawArc(box, -_spin * 16, 270 * 16);
}

} // namespace tavlo
