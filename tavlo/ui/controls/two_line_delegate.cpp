/*
 * Draws a row in two steps: layout() works out the rectangles and the texts already cut to fit,
 * then paint() draws them, so a caller of layout() sees the geometry that is painted. Subclasses
 * change single parts through the virtual methods. The font methods are asked in both steps and
 * must answer alike, or a text would be measured in one font and drawn in another. A look with
 * more than one line for either text takes its own path, which wraps and stacks them.
 */
#include "tavlo/ui/controls/two_line_delegate.h"

#include "quv_ui/src/palette.h"
#include "tavlo/core/ltr_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {

// Up to `lines` lines of `text` in `width`, the last one cut with an ellipsis.
QStringList twoLineWrapped(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last line allowed takes all the text that is left, not just the piece that fits,
        // because elidedText adds an ellipsis only to a text that is too wide.
        if (out.size() == lines - 1) {
            out.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

} // namespace

TwoLineDelegate::TwoLineDelegate(const Look& look, QObject* parent)
    : FixedRowDelegate(look.height, parent)
    , _look(look)
{
}

QFont TwoLineDelegate::titleFont(const QFont& base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont TwoLineDelegate::subtitleFont(const QFont& base)
{
    QFont font = base;
    // One point smaller than the row's font but never below 7: 10 gives 9, and 7.5 gives 7.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    return font;
}

QFont TwoLineDelegate::rowTitleFont(const QFont& base) const
{
    return _look.boldTitle ? titleFont(base) : base;
}

QFont TwoLineDelegate::rowSubtitleFont(const QFont& base) const
{
    return subtitleFont(base);
}

int TwoLineDelegate::trailingRoom(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return 0;
}

QRect TwoLineDelegate::contentRect(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.marginsRemoved(_look.margins);
}

int TwoLineDelegate::leadingRoom(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return _look.textIndent;
}

QColor TwoLineDelegate::subtitleColour(const QModelIndex&) const
{
    return quv::C::muted();
}

TwoLineDelegate::Layout TwoLineDelegate::layout(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = option.direction;
    const QRect r = contentRect(option, index);
    Layout out;
    // Absolute: a view's painter runs in the view's direction and would mirror the side again.
    out.side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Centred in the content and then mirrored inside it. With the default look, a 60 high row at
    // 0 has content from 6 to 53, so the centre is 29 and the icon's top is 17.
    out.icon = QStyle::visualRect(
        dir, r, QRect(r.left(), r.center().y() - _look.iconSize / 2, _look.iconSize, _look.iconSize));
    const int indent = leadingRoom(option, index);
    // In a 300 wide row the default margins leave 268 and the indent of 40 leaves 228. The clamp
    // covers rows narrower than the two rooms together.
    const int width = std::max(0, r.width() - indent - trailingRoom(option, index));
    const QRect text = QStyle::visualRect(dir, r, QRect(r.left() + indent, r.top(), width, r.height()));
    // A negative role means that the look has no second line, and the model is not asked for one.
    const QString subtitle = _look.subtitleRole >= 0 ? index.data(_look.subtitleRole).toString() : QString();
    if (wraps()) {
        _wrappedLayout(out, text, option, index, subtitle);
        return out;
    }
    if (subtitle.isEmpty() && _look.centreLoneTitle) {
        out.title = text;
    } else {
        out.title = QRect(text.left(), text.top(), text.width(), text.height() / 2);
        out.subtitle = QRect(
            text.left(), out.title.bottom() + 2, text.width(), text.height() - out.title.height() - 2);
    }
    out.titleText
        = QFontMetrics(rowTitleFont(option.font))
              .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, out.title.width());
    out.subtitleText = QFontMetrics(rowSubtitleFont(option.font))
                           .elidedText(subtitle, Qt::ElideRight, out.subtitle.width());
    return out;
}

void TwoLineDelegate::_wrappedLayout(Layout& out, const QRect& text, const QStyleOptionViewItem& option,
    const QModelIndex& index, const QString& subtitle) const
{
    const QFont titleFont = rowTitleFont(option.font);
    const QFont subFont = rowSubtitleFont(option.font);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subHeight = subtitle.isEmpty() ? 0 : QFontMetrics(subFont).height();
    int titleLines = std::max(1, _look.titleLines);
    // Only one second line is reserved, however many the look allows. With 20 for a title line and
    // 16 for a second line, two title lines need 56; in a height of 48 the title drops to one. One
    // title line stays even where it does not fit.
    while (titleLines > 1 && titleLines * titleHeight + subHeight > text.height())
        --titleLines;
    const QStringList title
        = twoLineWrapped(index.data(Qt::DisplayRole).toString(), titleFont, text.width(), titleLines);
    const QStringList sub = subtitle.isEmpty()
        ? QStringList()
        : twoLineWrapped(subtitle, subFont, text.width(), std::max(1, _look.subtitleLines));
    // Counts the lines that came out of the wrapping, not those allowed, so short texts are
    // centred too. One line of 20 and one of 16 use 36 of 48 and start 6 below the top. The clamp
    // keeps a block that is too tall from starting above the text area.
    const int used = titleHeight * int(std::max<qsizetype>(1, title.size())) + subHeight * int(sub.size());
    const int top = text.top() + std::max(0, (text.height() - used) / 2);
    out.title
        = QRect(text.left(), top, text.width(), titleHeight * int(std::max<qsizetype>(1, title.size())));
    // Without a second line the rectangle stays null, which paint() reads as a lone title.
    if (!sub.isEmpty())
        out.subtitle = QRect(text.left(), out.title.bottom() + 1, text.width(), subHeight * int(sub.size()));
    // The drawing sets no word wrap, so these line breaks alone decide where the drawn lines end.
    out.titleText = title.join(QChar(u'\n'));
    out.subtitleText = sub.join(QChar(u'\n'));
}

void TwoLineDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Saved and restored apart from the rest, so that painter changes made in paintUnder do not
    // reach the icon and the texts.
    painter->save();
    paintUnder(painter, option, index);
    painter->restore();
    const Layout parts = layout(option, index);
    painter->save();
    paintIcon(painter, parts.icon, option, index);
    // Font and pen are set after the icon, so whatever paintIcon leaves in them does not matter.
    // What paintExtras gets is the state left by the last text drawn.
    painter->setFont(rowTitleFont(option.font));
    painter->setPen(quv::C::ink());
    // Null when layout() set no place for a second line. Otherwise, in a look that does not wrap,
    // the title sits at the bottom of its half and the second line at the top of its own, which
    // keeps the two close together.
    const bool lone = parts.subtitle.isNull();
    // A wrapped look's places are as tall as their lines.
    const bool centred = lone || wraps();
    // A signed number keeps its sign before it in both directions.
    painter->drawText(parts.title, int(parts.side | (centred ? Qt::AlignVCenter : Qt::AlignBottom)),
        tavlo::ltrSignedNumbers(parts.titleText));
    if (!lone && !parts.subtitleText.isEmpty()) {
        painter->setFont(rowSubtitleFont(option.font));
        painter->setPen(subtitleColour(index));
        painter->drawText(parts.subtitle, int(parts.side | (wraps() ? Qt::AlignVCenter : Qt::AlignTop)),
            tavlo::ltrSignedNumbers(parts.subtitleText));
    }
    paintExtras(painter, option, index);
    painter->restore();
}

void TwoLineDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintBackground(painter, option, index);
}

void TwoLineDelegate::paintIcon(
    QPainter*, const QRect&, const QStyleOptionViewItem&, const QModelIndex&) const
{
}

void TwoLineDelegate::paintExtras(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const { }

void TwoLineDelegate::paintBadge(
    QPainter* painter, const QRect& badge, const QString& text, const QFont& base)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(quv::C::accentSoft());
    painter->drawEllipse(badge);
    const QFont font = titleFont(base);
    painter->setFont(font);
    painter->setPen(quv::C::accentDeep());
    // Measured in the same bold font it is drawn in, and cut to 4 less than the badge's width,
    // which leaves 2 free on each side.
    painter->drawText(
        badge, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, badge.width() - 4));
    painter->restore();
}
