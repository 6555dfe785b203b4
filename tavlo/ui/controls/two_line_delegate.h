#pragma once

#include "tavlo/ui/controls/fixed_row_delegate.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

// A list row of a leading icon, a bold title and a muted second line, each elided to its place.
// Every place is laid out left to right and mirrored through QStyle::visualRect, so a right-to-left
// view puts the icon on the right and the texts to its left. A subclass paints the icon (and any
// extras, such as a divider or a chip) and may narrow the texts.
class TwoLineDelegate : public FixedRowDelegate {
public:
    struct Look {
        int height = 60;
        // Between the row's edges and its content.
        QMargins margins { 16, 6, 16, 6 };
        // The square of the icon on the leading side, centred in height.
        int iconSize = 24;
        // From the content's leading edge to the texts.
        int textIndent = 40;
        // The model role of the second line.
        int subtitleRole = -1;
        // A row without a second line centres its title in height (else the title keeps the top half).
        bool centreLoneTitle = false;
        // The title in the row's font made bold, else in the row's font as it is.
        bool boldTitle = true;
        // The lines the title and the second line may wrap to, the last one elided. Above one, the
        // texts stack as one block centred in height, and the title keeps to fewer lines when
        // its lines and one second line would not fit the height.
        int titleLines = 1;
        int subtitleLines = 1;
    };

    // Where one row's parts go, in the view's direction, with the texts as they will be drawn.
    struct Layout {
        QRect icon;
        QRect title;
        QRect subtitle; // empty when the row has no second line and its title is centred
        Qt::Alignment side; // the reading side of the texts, absolute
        // A wrapped look's lines are joined with '\n'.
        QString titleText;
        QString subtitleText;
    };

    TwoLineDelegate(const Look& look, QObject* parent);

    Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QFont titleFont(const QFont& base);
    // The font this delegate draws titles in; the default follows the look's boldTitle.
    virtual QFont rowTitleFont(const QFont& base) const;
    static QFont subtitleFont(const QFont& base);
    // The font this delegate draws second lines in; the default is subtitleFont.
    virtual QFont rowSubtitleFont(const QFont& base) const;

protected:
    // Drawn first, under the icon and the texts; the default draws the view's item background
    // (hover and selection as the style draws them).
    virtual void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The icon in its place; the default paints nothing.
    virtual void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const;
    // Drawn after the texts (dividers and the like); the default draws nothing.
    virtual void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Where the row's content goes; the default is the row less the look's margins (a row drawn
    // as a piece of a card keeps the card's own frame out).
    virtual QRect contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // How much of the texts' trailing end a subclass keeps for itself (left to right, before the mirroring).
    virtual int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // From the content's leading edge to the texts of this row; the default is the look's textIndent
    // (a row whose icon comes and goes, such as a rank badge, starts its texts at the edge without it).
    virtual int leadingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The second line's colour; the default is the palette's muted ink.
    virtual QColor subtitleColour(const QModelIndex& index) const;

    // A round badge in the accent's soft colour with `text` centred on it.
    static void paintBadge(QPainter* painter, const QRect& badge, const QString& text, const QFont& base);

    const Look& look() const { return _look; }
    bool wraps() const { return _look.titleLines > 1 || _look.subtitleLines > 1; }

private:
    void _wrappedLayout(Layout& out, const QRect& text, const QStyleOptionViewItem& option,
        const QModelIndex& index, const QString& subtitle) const;

    Look _look;
};
