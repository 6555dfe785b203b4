/*
 * Draws one tappable row: a start glyph, a title over an optional subtitle, and an end glyph. The
 * child widgets let mouse events through, so the button itself gets the hover, press and click
 * wherever the pointer lands. The end glyph is worked out from the lock flag and the layout
 * direction, and is set again when either changes. The tile's own painting is only a tint behind
 * the children.
 */
#include "tavlo/ui/settings/settings_tile.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t tileChevronForward = 0xE5CC; // chevron_right
constexpr char32_t tileChevronForwardRtl = 0xE5CB; // chevron_left
} // namespace

SettingsTile::SettingsTile(char32_t icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    // Makes Qt repaint the tile when the pointer enters or leaves; the tint in paintEvent depends
    // on it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    _icon = new quv::QuvGlyph(icon, ThemeText::primary(), 22);
    _icon->setObjectName(QStringLiteral("tileIcon"));
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    _title = new OneLineLabel(title);
    _title->setObjectName(QStringLiteral("tileTitle"));
    ThemeText::bodyLarge().applyTo(_title);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(_title);
    _subtitle = new OneLineLabel;
    _subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    quv::QuvTextStyle sub = ThemeText::bodySmall();
    sub.colour = ThemeText::outline();
    sub.applyTo(_subtitle);
    _subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    _subtitle->hide();
    texts->addWidget(_subtitle);
    // The texts take the spare width, which keeps the end glyph at the far edge.
    row->addLayout(texts, 1);
    _trailing = new quv::QuvGlyph(tileChevronForward, ThemeText::outline(), 20);
    _trailing->setObjectName(QStringLiteral("tileTrailing"));
    _trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_trailing, 0, Qt::AlignVCenter);
    _renderTrailing();
}

void SettingsTile::setTitle(const QString& title)
{
    _title->setText(title);
    setAccessibleName(title);
}

QString SettingsTile::title() const
{
    return _title->text();
}

void SettingsTile::setSubtitle(const QString& subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
    // The vertical policy is fixed to the size hint, so the parent layout has to ask for it again
    // once the subtitle line comes or goes.
    updateGeometry();
}

QString SettingsTile::subtitle() const
{
    return _subtitle->text();
}

void SettingsTile::setLocked(bool locked)
{
    if (locked == _locked)
        return;
    _locked = locked;
    _renderTrailing();
}

char32_t SettingsTile::trailingGlyph() const
{
    // A glyph does not mirror itself: right to left, forward is the chevron pointing left.
    if (_locked)
        return SettingsFrame::lockGlyph;
    return layoutDirection() == Qt::RightToLeft ? tileChevronForwardRtl : tileChevronForward;
}

void SettingsTile::setLeading(QWidget* leading)
{
    // The constructor installs a QHBoxLayout, so the cast holds.
    auto* row = static_cast<QHBoxLayout*>(layout());
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The icon's layout item is handed back to us.
    delete row->replaceWidget(_icon, leading);
    // The replaced icon stays a child of the tile, outside the layout, so it has to be hidden or
    // it would still be drawn.
    _icon->hide();
}

QSize SettingsTile::sizeHint() const
{
    const QSize inner = layout()->sizeHint();
    // A floor, not a fixed height: content asking for 40 pixels gets 48, content asking for 60
    // keeps 60.
    return { inner.width(), std::max(inner.height(), 48) };
}

QSize SettingsTile::minimumSizeHint() const
{
    const QSize inner = layout()->minimumSize();
    return { inner.width(), std::max(inner.height(), 48) };
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    // An idle or disabled tile paints nothing. Keyboard focus gets the same tint as hovering, and
    // a press doubles its opacity from 0.05 to 0.10.
    if (!isEnabled() || !(isDown() || underMouse() || hasFocus()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, quv::withOpacity(quv::C::ink(), isDown() ? 0.10 : 0.05));
}

void SettingsTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _renderTrailing();
}

void SettingsTile::_renderTrailing()
{
    _trailing->setCodePoint(trailingGlyph());
}

} // namespace tavlo
