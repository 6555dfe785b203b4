/*
 * Draws the parts of an items list row that are special to it: a hover shade, a scale mark for
 * weighed items, the stock at the end edge and a divider. Everything shown comes from
 * ItemRowsModel roles, so no item is touched here. trailingRoom and paintExtras share one width
 * function, which keeps the room set aside equal to the room painted.
 */
#include "tavlo/ui/items/item_row_delegate.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/ui/items/item_rows_model.h"

#include <QPainter>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t itemRowScaleGlyph = 0xEB5F; // scale
constexpr int itemRowIconSide = 40;
// Between the texts and the stock.
constexpr int itemRowStockGap = 13;

// The stock, bold at 18 logical pixels.
QFont itemRowStockFont()
{
    return quv::T::bold(18).font();
}

// The stock's width: what it needs, at most a third of the row's content.
int itemRowStockWidth(const QRect& inner, const QString& stock)
{
    // A 400 pixel row leaves 368 after the side margins, so the stock gets at most 122. The 4
    // spare pixels keep a text that fits from being elided.
    return std::min(inner.width() / 3, QFontMetrics(itemRowStockFont()).horizontalAdvance(stock) + 4);
}

} // namespace

ItemRowDelegate::ItemRowDelegate(QObject* parent)
    : TwoLineDelegate(
        Look { rowHeight, QMargins(16, 8, 16, 8), 24, itemRowIconSide, ItemRowsModel::subtitleRole, false },
        parent)
{
}

void ItemRowDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, quv::C::coatShade());
}

void ItemRowDelegate::paintIcon(
    QPainter* painter, const QRect& icon, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // An index without data gives an invalid QVariant, which reads as false, so no mark is drawn.
    if (index.data(ItemRowsModel::weighedRole).toBool())
        quv::QuvSymbols::paint(*painter, icon, itemRowScaleGlyph, quv::C::muted());
}

int ItemRowDelegate::trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // These must be the same margins as in paintExtras, or the two widths would differ.
    const QRect inner = option.rect.marginsRemoved(look().margins);
    return itemRowStockWidth(inner, index.data(ItemRowsModel::trailingRole).toString()) + itemRowStockGap;
}

void ItemRowDelegate::paintExtras(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = option.direction;
    const QRect r = option.rect;
    const QRect inner = r.marginsRemoved(look().margins);
    // In the error colour below 0.
    const QString trailing = index.data(ItemRowsModel::trailingRole).toString();
    const bool negative = index.data(ItemRowsModel::negativeRole).toBool();
    const QFont trailingFont = itemRowStockFont();
    const int trailingWidth = itemRowStockWidth(inner, trailing);
    // The rectangle is worked out for left-to-right and mirrored by visualRect for right-to-left.
    // The + 1 is needed because QRect::right() is left + width - 1.
    const QRect trailingRect = QStyle::visualRect(
        dir, inner, QRect(inner.right() - trailingWidth + 1, inner.top(), trailingWidth, inner.height()));
    painter->setFont(trailingFont);
    painter->setPen(negative ? quv::tavloTheme().scheme.error : quv::C::ink());
    // Against the row's end edge whatever the painter's direction, a minus before its number.
    painter->drawText(trailingRect,
        int(Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight)),
        ltrSignedNumbers(
            QFontMetrics(trailingFont).elidedText(trailing, Qt::ElideRight, trailingRect.width())));

    // A thin divider between rows, none after the last.
    if (index.model() && index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->setPen(QPen(quv::C::line(), 1));
        // Both ends are inset equally, so the line needs no mirroring.
        painter->drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());
    }
}

} // namespace tavlo
