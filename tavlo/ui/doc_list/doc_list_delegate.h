#pragma once

#include <QStyledItemDelegate>

class QPainterPath;

namespace tavlo {

// Draws the rows of a document list (DocListModel): each day as one card of the palette's coat
// colour edged with its line colour, its header on top, its documents below. Nothing is a widget,
// so a day of hundreds of documents costs only the rows on screen. Mirrors itself right to left.
class DocListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Logical pixels of the list's frame: the card's distance from the sides, the room above the
    // first card and below the last one (for the Add button), and the gap under each card.
    static constexpr int side = 12;
    static constexpr int top = 10;
    static constexpr int bottom = 88;
    static constexpr int gap = 10;
    static constexpr int radius = 14;
    static constexpr int headerHeight = 44;
    static constexpr int docHeight = 64;
    static constexpr int docHeightForeign = 72;
    static constexpr int waitingHeight = 56;

    explicit DocListDelegate(QObject* parent = nullptr);

    // The angle of the waiting rows' spinner, in degrees.
    void setSpin(int degrees) { _spin = degrees; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card's own part of a row's rectangle: without the list's frame and the card's gap.
    static QRect cardRect(const QRect& row, const QModelIndex& index);

private:
    void _piece(QPainter& p, const QRect& card, int piece) const;
    void _header(QPainter& p, const QRect& card, const QModelIndex& index, Qt::LayoutDirection dir) const;
    void _row(QPainter& p, const QRect& card, const QModelIndex& index, Qt::LayoutDirection dir) const;
    void _waiting(QPainter& p, const QRect& card) const;

    int _spin = 0;
};

} // namespace tavlo
