/*
 * Builds two widgets: a flow of icon-and-text chips, and a text whose longer explanation opens
 * under a toggle. Both create their children once, in the constructor, and leave them to Qt's
 * parent ownership. In the second, a click runs through toggle() and setOpen() to render(), which
 * makes the glyph and the long box match _open. Theme colours are asked for while building; only
 * the toggle's own painting asks again later.
 */
#include "quv_ui/src/more.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/quv_style.h"
#include "quv_ui/src/symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quv {

namespace {

constexpr char32_t openGlyph = Sym::expandLess;
constexpr char32_t closedGlyph = Sym::help;

// A rounded fill behind its content.
class SoftBox : public QWidget {
public:
    SoftBox(const QColor& fill, double radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , _fill(fill)
        , _radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    QColor _fill;
    double _radius;
};

// The tap area of the toggle: an icon and the label, with a rounded hover and press feedback.
class ToggleButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    // The size comes from the layout that holds the icon and label, since paintEvent() never draws
    // the button's own text. Without a layout the size is invalid, which Qt layouts read as no
    // preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A press wins over hover: opacity 0.12 while down, 0.06 while the pointer only rests
        // here. Otherwise nothing is filled and the parent shows through.
        if (isDown() || underMouse()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(C::accent(), isDown() ? 0.12 : 0.06));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        if (QuvStyle::showsFocusRing(this))
            QuvStyle::paintFocusRing(painter, QRectF(rect()), 8, C::accent());
    }
};

} // namespace

// ---- chips ----

PointChips::PointChips(QList<Point> points, QWidget* parent)
    : QWidget(parent)
    , _points(std::move(points))
{
    setObjectName(QStringLiteral("pointChips"));
    auto* flow = new FlowLayout(this, 8);
    const QuvTextStyle textStyle = T::semi(13, C::ink());
    // The loop reads _points because the points parameter has already been moved into it.
    for (const Point& point : _points) {
        auto* chip = new SoftBox(C::coatShade(), 12, this);
        chip->setObjectName(QStringLiteral("pointChip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        row->addWidget(new QuvGlyph(point.first, C::sub(), 17, chip), 0, Qt::AlignVCenter);
        auto* text = new QLabel(point.second, chip);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        textStyle.applyTo(text);
        row->addWidget(text, 1);
        flow->addWidget(chip);
        _chips << chip;
    }
}

// ---- unfolding text ----

MoreText::MoreText(const QString& text, const QString& longText, const QString& label,
    std::optional<QuvTextStyle> style, std::optional<Qt::Alignment> align, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("moreText"));
    // Keeps only the horizontal part, as the labels add AlignVCenter themselves. Qt::AlignCenter,
    // for example, is reduced to Qt::AlignHCenter and so counts as centred below.
    const Qt::Alignment textAlign = align.value_or(Qt::AlignLeading) & Qt::AlignHorizontal_Mask;
    const bool centred = textAlign == Qt::AlignHCenter;
    // The toggle is either centred or leading; right-aligned or justified text still gets a
    // leading toggle.
    const Qt::Alignment itemAlign = centred ? Qt::AlignHCenter : Qt::AlignLeading;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _text = new QLabel(text, this);
    _text->setObjectName(QStringLiteral("moreTextText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setAlignment(textAlign | Qt::AlignVCenter);
    if (style)
        style->applyTo(_text);

    const QString trimmed = longText.trimmed();
    // With nothing more to show, _toggle, _toggleGlyph and _long stay null. hasMore() then reports
    // false, and setOpen() returns before render() could touch the null pointers.
    if (trimmed.isEmpty() || longText == text) {
        column->addWidget(_text);
        return;
    }

    column->addWidget(_text);

    _toggle = new ToggleButton(this);
    _toggle->setObjectName(QStringLiteral("moreTextToggle"));
    _toggle->setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave; without it the hover fill would not follow the pointer.
    _toggle->setAttribute(Qt::WA_Hover);
    // Not painted, but it gives the button a name for accessibility tools; the visible label is
    // the QLabel below.
    _toggle->setText(label);
    auto* row = new QHBoxLayout(_toggle);
    row->setContentsMargins(4, 4, 6, 4);
    row->setSpacing(4);
    _toggleGlyph = new QuvGlyph(closedGlyph, C::accent(), 16, _toggle);
    _toggleGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_toggleGlyph, 0, Qt::AlignVCenter);
    auto* toggleLabel = new QLabel(label, _toggle);
    toggleLabel->setTextFormat(Qt::PlainText);
    toggleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    T::semi(12.5, C::accent()).applyTo(toggleLabel);
    row->addWidget(toggleLabel);
    connect(_toggle, &QAbstractButton::clicked, this, &MoreText::toggle);
    column->addWidget(_toggle, 0, itemAlign);

    _long = new SoftBox(C::coatShade(), 10, this);
    _long->setObjectName(QStringLiteral("moreTextLong"));
    auto* inside = new QVBoxLayout(_long);
    inside->setContentsMargins(10, 10, 10, 10);
    auto* longLabel = new QLabel(longText, _long);
    longLabel->setObjectName(QStringLiteral("moreTextLongText"));
    longLabel->setTextFormat(Qt::PlainText);
    longLabel->setWordWrap(true);
    longLabel->setAlignment(textAlign | Qt::AlignVCenter);
    T::reg(C::sub(), 13).applyTo(longLabel);
    inside->addWidget(longLabel);
    column->addSpacing(2);
    column->addWidget(_long);
    // Needs both the glyph and the long box to exist. It hides the box, which would otherwise
    // appear together with its parent.
    render();
}

void MoreText::setOpen(bool open)
{
    // Asking for the current state emits nothing, so a listener may call back with the same value
    // without looping.
    if (!_toggle || open == _open)
        return;
    // The state and the widgets change before the signal, so a slot that reads isOpen() or the box
    // sees the new state.
    _open = open;
    render();
    emit openChanged(_open);
}

void MoreText::toggle()
{
    setOpen(!_open);
}

// Runs only when the toggle was built, as it uses both pointers unchecked.
void MoreText::render()
{
    _toggleGlyph->setCodePoint(_open ? openGlyph : closedGlyph);
    _long->setVisible(_open);
}

} // namespace quv
