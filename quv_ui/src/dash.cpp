/*
 * Widgets that paint themselves from the theme: a band with a large faint mark, a card that can be
 * tapped, and an icon tile. The band stacks the mark as a separate child under its content and
 * places both by hand on resize. The card keeps two looks, the one it leaves and the one it goes
 * to; setters change the target, a timer-driven animation asks for repaints, and painting mixes
 * the two. Mouse and keyboard both end in the same tap call.
 */
#include "quv_ui/src/dash.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/quv_style.h"
#include "quv_ui/src/shadow_effect.h"
#include "quv_ui/src/symbols.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quv {

namespace {

// The mark's outline: an eight-sided ring (outer figure and its hole) and a diamond at its heart.
const char* const markData[2] = {
    "M173 0 L421 0 L594 150 L594 367 L421 517 L173 517 L0 367 L0 150 Z "
    "M206 84 L388 84 L506 186 L506 331 L388 433 L206 433 L88 331 L88 186 Z",
    "M297 170 L401 258 L297 346 L193 258 Z",
};

// Paints the mark in its own layer, so the band's content repaints without it.
class MarkLayer : public QWidget {
public:
    explicit MarkLayer(QWidget* parent)
        : QWidget(parent)
    {
        // Clicks pass through the mark to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setPainter(const QuvMarkPainter& p)
    {
        // Compared before the old painter is overwritten; the first painter has nothing to compare
        // with and repaints.
        const bool repaint = !_painter || p.shouldRepaint(*_painter);
        _painter = p;
        if (repaint)
            update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!_painter)
            return;
        QPainter painter(this);
        _painter->paint(painter, size());
    }

private:
    std::optional<QuvMarkPainter> _painter;
};

} // namespace

// ---- mark ----

QPainterPath QuvMarkPainter::parse(const QStringList& strings)
{
    QPainterPath path;
    // Odd-even filling turns the ring's inner figure into a hole, whichever way it is drawn.
    path.setFillRule(Qt::OddEvenFill);
    for (const QString& data : strings) {
        const QStringList tokens = data.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString& token = tokens.at(i);
            if (token == QLatin1String("Z")) {
                path.closeSubpath();
                continue;
            }
            // A point needs a second token for its y; without one the rest of this string is
            // dropped.
            if (i + 1 >= tokens.size())
                break;
            const QChar command = token.at(0);
            // For "M173 0" the x comes from the token after its letter and the y from the next
            // token, which ++i consumes so that the loop does not read it as a command.
            const QPointF point(token.mid(1).toDouble(), tokens.at(++i).toDouble());
            if (command == QLatin1Char('M'))
                path.moveTo(point);
            else if (command == QLatin1Char('L'))
                path.lineTo(point);
        }
    }
    return path;
}

const QPainterPath& QuvMarkPainter::path()
{
    // Parsed at the first call and shared by all painters afterwards.
    static const QPainterPath parsed
        = parse({ QString::fromLatin1(markData[0]), QString::fromLatin1(markData[1]) });
    return parsed;
}

void QuvMarkPainter::paint(QPainter& painter, const QSizeF& size) const
{
    if (size.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the height sets the scale, so the outline keeps its proportions: at height 118 the
    // factor is about 0.228 and the mark about 135.6 wide.
    const double k = size.height() / designHeight;
    painter.scale(k, k);
    QColor c = _colour;
    // Multiplied with the colour's own alpha, so a translucent colour becomes fainter still.
    c.setAlphaF(c.alphaF() * _opacity);
    painter.fillPath(path(), c);
    painter.restore();
}

bool QuvMarkPainter::shouldRepaint(const QuvMarkPainter& old) const
{
    return old._opacity != _opacity || old._colour != _colour;
}

// ---- band ----

OnDeep::OnDeep(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onDeep"));
}

bool OnDeep::contains(const QWidget* widget)
{
    // The walk starts at the widget itself, so an OnDeep counts as inside; null gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const OnDeep*>(w))
            return true;
    }
    return false;
}

DeepBand::DeepBand(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deepBand"));
    // Made before the content holder: later siblings stack higher, so the content lies over the
    // mark.
    _mark = new MarkLayer(this);
    _mark->setObjectName(QStringLiteral("deepBandMark"));
    _onDeep = new OnDeep(this);
    auto* layout = new QVBoxLayout(_onDeep);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a child an empty widget stands in, so _child is never null here and sizeHint can ask
    // it directly.
    _child = child ? child : new QWidget;
    _child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The layout reparents the child to the OnDeep, which is how OnDeep::contains finds it.
    layout->addWidget(_child);
    static_cast<MarkLayer*>(_mark)->setPainter(markPainter());
    // On a desktop there is no system bar to style; the band keeps reading QuvTheme::bars() for
    // platforms that have one.
}

QuvMarkPainter DeepBand::markPainter() const
{
    const QuvPalette& p = QuvTheme::p();
    return QuvMarkPainter(p.lightBand() ? 0.05 : 0.075, p.onDeep);
}

QRectF DeepBand::markRect() const
{
    const double h = markHeight;
    const double w = markHeight * QuvMarkPainter::designWidth / QuvMarkPainter::designHeight;
    // In a band 400 wide the mark starts at 400 - 24 - 135.6 = 240.4; right to left it starts at
    // 24. With the top at -26, 92 of its 118 units show.
    const double x = layoutDirection() == Qt::RightToLeft ? markEndOffset : width() - markEndOffset - w;
    return QRectF(x, markTopOffset, w, h);
}

QSize DeepBand::sizeHint() const
{
    const QSize child = _child->sizeHint();
    return QSize(std::max(child.width(), 200), std::max(child.height(), 120));
}

void DeepBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBand(painter, QRectF(rect()), layoutDirection(), true);
}

void DeepBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rounded outwards to whole pixels, so the layer is never narrower than the mark.
    _mark->setGeometry(markRect().toAlignedRect());
    // The band has no layout of its own, so its content gets its size here.
    _onDeep->setGeometry(rect());
}

void DeepBand::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction moves the mark to the other end without any resize event.
    if (event->type() == QEvent::LayoutDirectionChange)
        _mark->setGeometry(markRect().toAlignedRect());
}

// ---- card ----

CoatCard::CoatCard(QWidget* child, CoatCardSpec spec, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _onTap(std::move(spec.onTap))
{
    if (!spec.key.isEmpty())
        setObjectName(spec.key);
    if (!spec.semanticsLabel.isEmpty())
        setAccessibleName(spec.semanticsLabel);
    // Colours not given are read from the theme once, at construction.
    _to.fill = spec.fill.value_or(C::coat());
    _to.border = spec.borderColor.value_or(C::line());
    _to.width = spec.borderWidth;
    _to.radius = spec.radius;
    // Both looks start equal and the animation is not started, so a new card appears at rest.
    _from = _to;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(spec.inset);
    if (_child)
        layout->addWidget(_child);

    if (spec.shadow) {
        _shadow = new BoxShadowEffect({ { QColor::fromRgba(0x0A10201C), QPointF(0, 1), 2, 0 },
                                          { QColor::fromRgba(0x2410201C), QPointF(0, 12), 30, -16 } },
            spec.radius, this);
        // The widget takes ownership of the effect; the pointer is kept to update its radius.
        setGraphicsEffect(_shadow);
    }
    // A card without an action takes no focus and shows no hand, so keyboard users do not stop at
    // it.
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    _anim.setDuration(200);
    // The animation carries just the fraction t from 0 to 1; the look itself is mixed in shown().
    _anim.setStartValue(0.0);
    _anim.setEndValue(1.0);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

CoatCard::Look CoatCard::shown() const
{
    // At rest the target is the look. A running animation ends at t = 1, where the mix equals the
    // target, so nothing jumps when it stops.
    if (_anim.state() != QAbstractAnimation::Running)
        return _to;
    const double t = _anim.currentValue().toDouble();
    return { lerp(_from.fill, _to.fill, t), lerp(_from.border, _to.border, t),
        _from.width + (_to.width - _from.width) * t, _from.radius + (_to.radius - _from.radius) * t };
}

void CoatCard::animateTo(const Look& look)
{
    // Taken before _to changes and before the stop, because shown() reads both. A change made
    // halfway through another then starts from what is on screen.
    _from = shown();
    _to = look;
    // The shadow's radius goes to its final value at once, while the card's own radius is
    // animated.
    if (_shadow)
        _shadow->setRadius(look.radius);
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    _anim.stop();
    _anim.start();
}

void CoatCard::setFill(const QColor& fill)
{
    // Starts from the target and not from the mixed look, so setters called one after another keep
    // each other's values. The other setters do the same.
    Look l = _to;
    l.fill = fill;
    animateTo(l);
}

void CoatCard::setBorderColor(const QColor& colour)
{
    Look l = _to;
    l.border = colour;
    animateTo(l);
}

void CoatCard::setBorderWidth(double width)
{
    Look l = _to;
    l.width = width;
    animateTo(l);
}

void CoatCard::setRadius(double radius)
{
    Look l = _to;
    l.radius = radius;
    animateTo(l);
}

bool CoatCard::animating() const
{
    return _anim.state() == QAbstractAnimation::Running;
}

void CoatCard::tap()
{
    if (!_onTap)
        return;
    // The action runs before the signal, so listeners of tapped() find its work done.
    _onTap();
    emit tapped();
}

void CoatCard::paintEvent(QPaintEvent*)
{
    const Look look = shown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the path moves in by half the width to stay inside the
    // widget. Border 1 and radius 14 give a path radius of 13.5 and an outer edge of 14.
    const double half = look.width / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const double r = std::max(0.0, look.radius - half);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    painter.fillPath(shape, look.fill);
    if (_onTap && (_pressed || _hovered)) {
        // Ink feedback, shaped like the card.
        painter.fillPath(shape, withOpacity(C::ink(), _pressed ? 0.10 : 0.04));
    }
    // A pen of width 0 would still draw a one-pixel line in Qt, so no border means no stroke.
    if (look.width > 0) {
        painter.setPen(QPen(look.border, look.width));
        painter.drawPath(shape);
    }
    if (_onTap && QuvStyle::showsFocusRing(this))
        QuvStyle::paintFocusRing(painter, box.adjusted(half, half, -half, -half), r - half, C::accent());
}

void CoatCard::mousePressEvent(QMouseEvent* event)
{
    if (!_onTap || event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets it go on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    update();
}

void CoatCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_onTap || !_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the tap, so the action already finds the card released.
    _pressed = false;
    update();
    // Letting go outside the card cancels the tap.
    if (rect().contains(event->position().toPoint()))
        tap();
}

void CoatCard::keyPressEvent(QKeyEvent* event)
{
    if (_onTap
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        tap();
        return;
    }
    // Other keys go to the base class, so the parent can still handle them.
    QWidget::keyPressEvent(event);
}

void CoatCard::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CoatCard::leaveEvent(QEvent* event)
{
    _hovered = false;
    // Leaving also drops the press, so a later release does not tap.
    _pressed = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- icon tile ----

CatIcon::CatIcon(
    char32_t icon, int colorIndex, double boxSize, double radius, double iconSize, QWidget* parent)
    : QWidget(parent)
    , _icon(icon)
    , _index(colorIndex)
    , _box(boxSize)
    , _radius(radius)
    , _iconSize(iconSize)
    , _fill(Cat::soft(colorIndex))
    , _glyph(PicColors::of(colorIndex))
{
    // The size hint is binding in both directions, so a layout neither stretches nor squeezes the
    // tile.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CatIcon::sizeHint() const
{
    // Rounded up so that a fractional box is not cut off: 40.5 gives 41.
    const int side = static_cast<int>(std::ceil(_box));
    return { side, side };
}

void CatIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, _box, _box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(box, _radius, _radius);
    // Centred in the box: an icon of 22 in a box of 40 runs from 9 to 31.
    const QRectF glyph(
        box.center().x() - _iconSize / 2, box.center().y() - _iconSize / 2, _iconSize, _iconSize);
    QuvSymbols::paint(painter, glyph, _icon, _glyph);
}

} // namespace quv
