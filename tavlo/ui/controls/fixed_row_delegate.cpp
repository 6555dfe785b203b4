/*
 * Gives the rows one height and draws the style's item panel with text and icon emptied, so that a
 * subclass can paint its own content over it.
 */
#include "tavlo/ui/controls/fixed_row_delegate.h"

#include <QIcon>
#include <QStyle>
#include <QWidget>

FixedRowDelegate::FixedRowDelegate(int height, QObject* parent)
    : QStyledItemDelegate(parent)
    , _height(height)
{
}

QSize FixedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), _height);
}

void FixedRowDelegate::paintBackground(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // Cleared after initStyleOption, which fills both from the model.
    base.text.clear();
    base.icon = QIcon();
    const QWidget* view = option.widget;
    if (QStyle* style = view ? view->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, view);
}
