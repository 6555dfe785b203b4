/*
 * Builds and paints the app bar: a band that fills the whole widget, a toolbar row with back
 * button, title and actions over it, and an optional bottom widget below the row. The row and the
 * bottom sit in a layout, while the band is kept outside it and follows the bar's size in
 * resizeEvent(). Colours are read from the theme once, in the constructor; the back glyph and the
 * title's side are redone when the layout direction changes.
 */
#include "quv_ui/src/look.h"
#include "quv_ui/src/line_label.h"

#include "quv_ui/src/band_shadow.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

void paintBand(QPainter& painter, const QRectF& area, Qt::LayoutDirection direction, bool alwaysGradient)
{
    const QuvPalette& p = QuvTheme::p();
    if (!alwaysGradient && p.deep == p.deeper) {
        painter.fillRect(area, p.deep);
    } else {
        const bool rtl = direction == Qt::RightToLeft;
        // The corners swap sides with the direction, so `deep` is at the top-start corner either
        // way.
        QLinearGradient gradient(
            rtl ? area.topRight() : area.topLeft(), rtl ? area.bottomLeft() : area.bottomRight());
        gradient.setColorAt(0, p.deep);
        gradient.setColorAt(1, p.deeper);
        painter.fillRect(area, gradient);
    }
    // For a QRectF, bottom() is top plus height, so on a band 56 high the line fills 55 to 56, the
    // last pixel row.
    if (p.bandLine.alpha() > 0)
        painter.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), p.bandLine);
}

QuvBandFill::QuvBandFill(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events pass through the band to the bar itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuvBandFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBand(painter, QRectF(rect()), layoutDirection(), false);
}

QuvAppBar::QuvAppBar(const QString& title, QuvAppBarOptions options, QWidget* parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    // The theme cache hands out references that stay valid, so `look` can be used throughout the
    // constructor.
    const QuvComponentTheme::AppBar& look = quvMaterialTheme(QuvTheme::bars()).components.appBar;
    _foreground = _options.foregroundColor.value_or(look.foreground);
    setObjectName(QStringLiteral("quvAppBar"));
    setAttribute(Qt::WA_StyledBackground, false);

    // The bar becomes the parent of whichever widget is used and deletes it with itself. It is not
    // added to the column, where it would take up a row of its own instead of lying behind the
    // content.
    _flexible = _options.flexibleSpace ? _options.flexibleSpace : new QuvBandFill;
    _flexible->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(toolbarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(4);

    _back = new QToolButton(bar);
    _back->setObjectName(QStringLiteral("quvBack"));
    _back->setIconSize(QSize(24, 24));
    _back->setAutoRaise(true);
    _back->setVisible(false);
    connect(_back, &QToolButton::clicked, this, &QuvAppBar::backPressed);
    // Needs _back and _foreground, so both are set before this call.
    updateBackGlyph();
    row->addWidget(_back);
    row->addSpacing(12);

    // A long title (a shop name) ends in an ellipsis instead of pushing the actions away.
    _title = new QuvLineLabel(title, bar);
    _title->setObjectName(QStringLiteral("quvAppBarTitle"));
    QuvTextStyle titleStyle = look.title;
    titleStyle.colour = _foreground;
    titleStyle.applyTo(_title);
    _title->setTextFormat(Qt::PlainText);
    alignTitle();
    row->addWidget(_title, 1);

    QuvTextStyle toolbarStyle = look.toolbar;
    toolbarStyle.colour = _foreground;
    // Entries must not be null, as each is used unchecked. The new parent takes over their
    // ownership, while _options.actions keeps plain pointers for actions().
    for (QWidget* action : _options.actions) {
        action->setParent(bar);
        toolbarStyle.applyTo(action);
        // A button's kind colours its text through the style sheet, over the palette: a text
        // button would write in the accent on a band of the accent's own shade.
        if (qobject_cast<QPushButton*>(action))
            action->setStyleSheet(action->styleSheet()
                + QStringLiteral("QPushButton:enabled { color: %1; }")
                      .arg(_foreground.name(QColor::HexArgb)));
        row->addWidget(action);
    }
    column->addWidget(bar);
    // The bottom adds to the fixed toolbar height: with a hint 48 high the whole bar asks for 56 +
    // 48 = 104, and the Fixed policy below holds it there.
    if (_options.bottom) {
        _options.bottom->setParent(this);
        column->addWidget(_options.bottom);
    }

    // The shadow scales with the elevation: at 2, the effect is given the point (0, 1) and the
    // value 6. The widget owns the effect.
    setGraphicsEffect(
        new BandShadowEffect(look.shadow, QPointF(0, look.elevation / 2), look.elevation * 3, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString QuvAppBar::title() const
{
    return _title->text();
}

void QuvAppBar::setTitle(const QString& title)
{
    _title->setText(title);
}

void QuvAppBar::setBackVisible(bool visible)
{
    _back->setVisible(visible);
}

void QuvAppBar::updateBackGlyph()
{
    const auto& components = quvMaterialTheme(QuvTheme::bars()).components;
    _back->setIcon(QuvSymbols::icon(components.backGlyph(layoutDirection()), _foreground));
}

void QuvAppBar::paintEvent(QPaintEvent*)
{
    if (!_options.backgroundColor)
        return;
    QPainter painter(this);
    // Children paint after their parent, so this colour lies beneath the flexible space and shows
    // only where that leaves it uncovered.
    painter.fillRect(rect(), *_options.backgroundColor);
}

void QuvAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _flexible->setGeometry(rect());
    // Kept at the bottom of the stacking order, so the toolbar and the bottom widget stay visible
    // and clickable.
    _flexible->lower();
}

void QuvAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        updateBackGlyph();
        alignTitle();
    }
}

void QuvAppBar::alignTitle()
{
    // The title sits at the start side of the page, whatever script it is written in: a Latin
    // shop name in an Arabic layout still starts on the right.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    _title->setAlignment(Qt::AlignAbsolute | side | Qt::AlignVCenter);
}

} // namespace quv
