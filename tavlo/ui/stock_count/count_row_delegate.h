#pragma once

#include "tavlo/ui/controls/two_line_delegate.h"

namespace tavlo {

class L;

// Draws one stock-count row: the name over its book line, the counted field and the difference;
// the counted field turns into a number input (no minus sign) when the row is edited. The input
// reports every edit at once through the model's edit role.
class CountRowDelegate : public TwoLineDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 58;
    static constexpr int fieldWidth = 132;
    static constexpr int diffWidth = 84;

    explicit CountRowDelegate(const L* l, QObject* parent = nullptr);

    // Where the counted field of a row lies.
    static QRect fieldRect(const QRect& row, Qt::LayoutDirection direction);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // No item background: the row is the page's own surface, ruled by its divider.
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QFont rowSubtitleFont(const QFont& base) const override;
    QColor subtitleColour(const QModelIndex& index) const override;

private:
    const L* _l;
};

} // namespace tavlo
