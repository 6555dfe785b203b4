#pragma once

#include "tavlo/ui/controls/two_line_delegate.h"

class QPainterPath;

namespace tavlo {

// Draws the rows of a document list (DocListModel): each day as one card of the palette's coat
// colour edged with its line colour, its header on top, its documents below. Nothing is a widget,
// so a day of hundreds of documents costs only the rows on screen. A document is a two-line row
// inside its piece of the card. Mirrors itself right to left.
class DocListDelegate : public TwoLineDelegate {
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

    QFont rowTitleFont(const QFont& base) const override;
    QFont rowSubtitleFont(const QFont& base) const override;

protected:
    // The card's piece under the document.
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The number in a circle.
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    // The amount with its foreign line, and the divider under all but the day's last document.
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QColor subtitleColour(const QModelIndex& index) const override;

private:
    void _piece(QPainter& p, const QRect& card, int piece) const;
    void _header(QPainter& p, const QRect& card, const QModelIndex& index, Qt::LayoutDirection dir) const;
    void _waiting(QPainter& p, const QRect& card) const;
    // The amount's width in a document row of content `inner`.
    static int _amountWidth(const QRect& inner, const QModelIndex& index);

    int _spin = 0;
};

} // namespace tavlo
