#include "tavlo/ui/items/item_row_delegate.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/ui/items/item_rows_model.h"

#include <QPainter>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t itemRowScaleGlyph = 0xEB5F; // scale
constexpr int itemRowIconSide = 40;

} // namespace

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight);
}

void ItemRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = option.direction;
    const QRect r = option.rect;
    const QRect inner = r.adjusted(16, 8, -16, -8);
    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, quv::C::coatShade());

    int start = inner.left();
    if (index.data(ItemRowsModel::weighedRole).toBool()) {
        const QRect icon
            = QStyle::visualRect(dir, inner, QRect(inner.left(), inner.center().y() - 12, 24, 24));
        quv::QuvSymbols::paint(*painter, icon, itemRowScaleGlyph, quv::C::muted());
    }
    start += itemRowIconSide;

    // The stock, bold at 18 logical pixels, in the error colour below 0.
    const QString trailing = index.data(ItemRowsModel::trailingRole).toString();
    const bool negative = index.data(ItemRowsModel::negativeRole).toBool();
    const QFont trailingFont = quv::T::bold(18).font();
    const int trailingWidth
        = std::min(inner.width() / 3, QFontMetrics(trailingFont).horizontalAdvance(trailing) + 4);
    const QRect trailingRect = QStyle::visualRect(
        dir, inner, QRect(inner.right() - trailingWidth + 1, inner.top(), trailingWidth, inner.height()));
    painter->setFont(trailingFont);
    painter->setPen(negative ? quv::tavloTheme().scheme.error : quv::C::ink());
    painter->drawText(trailingRect,
        int(Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight)),
        QFontMetrics(trailingFont).elidedText(trailing, Qt::ElideRight, trailingRect.width()));

    const QRect text = QStyle::visualRect(dir, inner,
        QRect(start, inner.top(), std::max(0, inner.right() - trailingWidth - 12 - start), inner.height()));
    const Qt::Alignment side = dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(quv::C::ink());
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    painter->drawText(top, int(side | Qt::AlignBottom),
        QFontMetrics(titleFont).elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
    QFont subFont = option.font;
    subFont.setPointSizeF(std::max(7.0, subFont.pointSizeF() - 1));
    painter->setFont(subFont);
    painter->setPen(quv::C::muted());
    const QRect bottom(text.left(), top.bottom() + 2, text.width(), text.height() - top.height() - 2);
    painter->drawText(bottom, int(side | Qt::AlignTop),
        QFontMetrics(subFont).elidedText(
            index.data(ItemRowsModel::subtitleRole).toString(), Qt::ElideRight, bottom.width()));

    // A thin divider between rows, none after the last.
    if (index.model() && index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->setPen(QPen(quv::C::line(), 1));
        painter->drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());
    }
    painter->restore();
}

} // namespace tavlo
