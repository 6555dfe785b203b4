/*
 * Draws one pattern as a rounded card and turns a tap on its switch into a callback with the row
 * number. All geometry is worked out left to right inside the card and then passed through
 * `QStyle::visualRect`, so painting and hit testing mirror in the same way. The height from
 * `rowHeight` and the steps `paint` takes down the card must add up to the same sum, or the last
 * problem line leaves the card. The delegate reads the model but does not write to it: the owner
 * of the callback changes the enabled state.
 */
#include "tavlo/ui/scale_labels/scale_pattern_card.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr char32_t cardEditGlyph = 0xE3C9; // edit
constexpr int cardGap = 8; // between two cards
constexpr int cardSide = 16; // between the view's edges and a card
constexpr int cardPad = 12; // inside a card
constexpr int cardSwitchWidth = 40;
constexpr int cardSwitchHeight = 22;
constexpr int cardTapSide = 48; // the switch's tap target
constexpr int cardEditSide = 24;
constexpr int cardLineGap = 4;

// Half the gap goes above and half below, so two neighbouring cards end up a full `cardGap` apart.
QRect cardRect(const QRect& row)
{
    return row.adjusted(cardSide, cardGap / 2, -cardSide, -cardGap / 2);
}

// Used for measuring as well as painting; a weight set in only one of the two would put the row
// height and the switch out of step with the title.
QFont cardTitleFont(const QFont& base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont cardLineFont(const QFont& base)
{
    QFont font = base;
    // One point smaller, but not below 7: 9 gives 8, and 7.5 gives 7. A font sized in pixels
    // reports a point size of -1 and so gets 7 as well.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    return font;
}

// The switch's tap target, left to right: at the card's leading edge, centred on the title line.
QRect cardSwitchTapLtr(const QRect& card, const QFont& font)
{
    const int titleMiddle = card.top() + cardPad + QFontMetrics(cardTitleFont(font)).height() / 2;
    // The target is 8 wider than the drawn switch, so it starts 4 to the left of the padding and
    // the switch itself lines up with it.
    return QRect(card.left() + cardPad - (cardTapSide - cardSwitchWidth) / 2, titleMiddle - cardTapSide / 2,
        cardTapSide, cardTapSide);
}

} // namespace

// `onToggle` must hold a function, as `editorEvent` calls it without a check.
ScalePatternCard::ScalePatternCard(std::function<void(int)> onToggle, QObject* parent)
    : QStyledItemDelegate(parent)
    , _onToggle(std::move(onToggle))
{
}

int ScalePatternCard::rowHeight(const QFont& font, int problems)
{
    const int title = QFontMetrics(cardTitleFont(font)).height();
    const int line = QFontMetrics(cardLineFont(font)).height();
    return cardGap + 2 * cardPad + title + cardLineGap + line + problems * (line + 2);
}

// Built from the same helper as `paint` and `editorEvent`, so a tap inside this rectangle is one
// the card accepts.
QRect ScalePatternCard::switchRect(const QRect& row, Qt::LayoutDirection direction, const QFont& font)
{
    const QRect card = cardRect(row);
    return QStyle::visualRect(direction, card, cardSwitchTapLtr(card, font));
}

QSize ScalePatternCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height depends on the number of problems, so when that number changes the view has to
    // lay out its rows again.
    const int problems = int(index.data(problemsRole).toStringList().size());
    return QSize(option.rect.width(), rowHeight(option.font, problems));
}

void ScalePatternCard::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection dir = option.direction;
    const QRect card = cardRect(option.rect);
    // The border as a fill under the card's own: a filled path paints far faster than a stroked
    // one, and a keystroke in the test may repaint every card.
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const int border = focused ? 2 : 1;
    QPainterPath outer;
    outer.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(outer, focused ? quv::C::accent() : quv::C::line());
    QPainterPath inner;
    // The inner radius shrinks by the border's width, which keeps the border equally thick around
    // the corners.
    inner.addRoundedRect(QRectF(card).adjusted(border, border, -border, -border), 12 - border, 12 - border);
    painter->fillPath(inner, quv::C::coat());

    // The switch.
    const bool on = index.data(enabledRole).toBool();
    const QRect tap = cardSwitchTapLtr(card, option.font);
    // The + 1 makes up for `QRect::center` rounding down on an even width: a card at x = 16 has
    // its target at 24 to 71 with centre 47, and the track starts at 28, exactly the padding.
    const QRect trackLtr(tap.center().x() - cardSwitchWidth / 2 + 1, tap.center().y() - cardSwitchHeight / 2,
        cardSwitchWidth, cardSwitchHeight);
    const QRect track = QStyle::visualRect(dir, card, trackLtr);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? quv::C::accent() : quv::C::lineStrong());
    painter->drawRoundedRect(track, cardSwitchHeight / 2.0, cardSwitchHeight / 2.0);
    const int knob = cardSwitchHeight - 6;
    // `right()` is the last pixel inside the track, so 2 there leaves the same margin of 3 as on
    // the left: in a track from 0 to 39 the knob covers 21 to 36 when on and 3 to 18 when off.
    const QRect knobLtr(
        on ? trackLtr.right() - 2 - knob : trackLtr.left() + 3, trackLtr.top() + 3, knob, knob);
    painter->setBrush(quv::C::onAccent());
    painter->drawEllipse(QStyle::visualRect(dir, card, knobLtr));

    // The edit mark.
    const QRect editLtr(card.right() - cardPad - cardEditSide, card.center().y() - cardEditSide / 2,
        cardEditSide, cardEditSide);
    quv::QuvSymbols::paint(*painter, QStyle::visualRect(dir, card, editLtr), cardEditGlyph, quv::C::muted());

    // The texts, between the switch and the edit mark.
    const int textLeft = tap.right() + 8;
    const int textWidth = editLtr.left() - 12 - textLeft;
    const QFont titleFont = cardTitleFont(option.font);
    const QFont lineFont = cardLineFont(option.font);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // Absolute: the painter would mirror a plain left or right once more in a right-to-left view.
    const Qt::Alignment side
        = (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute;
    int y = card.top() + cardPad;
    // Hands out the next line's mirrored rectangle and moves `y` below it, so the order of the
    // calls is the order down the card.
    const auto place = [&](int height) {
        const QRect r = QStyle::visualRect(dir, card, QRect(textLeft, y, textWidth, height));
        y += height;
        return r;
    };
    painter->setFont(titleFont);
    painter->setPen(quv::C::ink());
    const QRect titleRect = place(titleMetrics.height());
    painter->drawText(titleRect, int(side),
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    y += cardLineGap;
    painter->setFont(lineFont);
    painter->setPen(quv::C::sub());
    // The direction is fixed for the description's characters only; `side` still puts the line at
    // the card's leading edge.
    QTextOption ltr(side);
    ltr.setTextDirection(Qt::LeftToRight);
    ltr.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(place(lineMetrics.height())),
        lineMetrics.elidedText(index.data(descriptionRole).toString(), Qt::ElideRight, textWidth), ltr);
    painter->setPen(quv::C::danger());
    for (const QString& problem : index.data(problemsRole).toStringList()) {
        y += 2;
        painter->drawText(place(lineMetrics.height()), int(side),
            lineMetrics.elidedText(problem, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

bool ScalePatternCard::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect card = cardRect(option.rect);
        if (mouse->button() == Qt::LeftButton
            && QStyle::visualRect(option.direction, card, cardSwitchTapLtr(card, option.font))
                   .contains(mouse->position().toPoint())) {
            // Only the row is reported. Returning true marks the release as handled, and the base
            // class does not see it.
            _onToggle(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
