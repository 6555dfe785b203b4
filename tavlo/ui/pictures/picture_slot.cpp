/*
 * Draws one square slot of the picture row and turns clicks on it into the callbacks given at
 * construction. Changes come in through setState(), which stores the state, shows or hides the two
 * corner buttons, places them and asks for a repaint. paintEvent() draws from that stored state
 * and the slot's index, and mouseReleaseEvent() reads the same state to decide whether a tap
 * counts. The slot changes no picture list itself.
 */
#include "tavlo/ui/pictures/picture_slot.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/picture_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tavlo {

namespace {

constexpr char32_t slotCloseGlyph = 0xE5CD; // close
constexpr char32_t slotStarGlyph = 0xE83A; // star_border
constexpr char32_t slotAddGlyph = 0xE43E; // add_photo_alternate
constexpr char32_t slotBrokenGlyph = 0xE3AD; // broken_image
constexpr int slotCorner = 22;

// The slot passed as parent owns the button and deletes it. The button shows an icon alone, so the
// tip also serves as its accessible name. Half of the 22 px side as radius, 11 px, rounds the
// background into a circle.
QToolButton* slotCornerButton(char32_t glyph, const QString& tip, const QString& key, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(quv::QuvSymbols::icon(glyph, Qt::white));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(slotCorner, slotCorner);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 150); border: none; "
                                         "border-radius: %1px; }")
                              .arg(slotCorner / 2));
    return button;
}

} // namespace

// The texts are kept by reference and read again by band() and paintEvent(), so they must outlive
// the slot.
PictureSlot::PictureSlot(const L& l, int index, std::function<void()> onTap, std::function<void()> onRemove,
    std::function<void()> onMakeMain, QWidget* parent)
    : QWidget(parent)
    , _l(l)
    , _index(index)
    , _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("picture.slot.") + QString::number(index));
    _removeButton = slotCornerButton(slotCloseGlyph, PictureTexts::remove.of(l),
        QStringLiteral("picture.remove.") + QString::number(index), this);
    connect(_removeButton, &QToolButton::clicked, this, std::move(onRemove));
    _makeMainButton = slotCornerButton(slotStarGlyph, PictureTexts::makeMain.of(l),
        QStringLiteral("picture.makeMain.") + QString::number(index), this);
    connect(_makeMainButton, &QToolButton::clicked, this, std::move(onMakeMain));
    // Must follow the creation of both buttons, as setState() dereferences them. The default state
    // is not filled, so the slot starts empty with both hidden.
    setState({});
}

void PictureSlot::setState(State state)
{
    _state = std::move(state);
    _removeButton->setVisible(_state.filled);
    // Slot 0 already holds the main picture, so it gets no make-main button even when the state
    // asks for one.
    _makeMainButton->setVisible(_state.filled && _state.makeMain && _index > 0);
    setCursor(_state.deaf ? Qt::ArrowCursor : Qt::PointingHandCursor);
    _placeButtons();
    update();
}

QString PictureSlot::band() const
{
    return _state.filled && _index == 0 ? PictureTexts::main.of(_l) : QString();
}

void PictureSlot::resizeEvent(QResizeEvent*)
{
    _placeButtons();
}

// In an 88 px slot the end button starts at x = 88 - 22 - 3 = 63 and the start button at 3. Below
// 50 px of width the two would overlap, which matters to whoever sets makeMain for small slots.
void PictureSlot::_placeButtons()
{
    const int m = 3;
    const QRect end(width() - slotCorner - m, m, slotCorner, slotCorner);
    const QRect start(m, m, slotCorner, slotCorner);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _removeButton->setGeometry(rtl ? start : end);
    _makeMainButton->setGeometry(rtl ? end : start);
}

void PictureSlot::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press dragged off the slot and released outside does not count as a tap. The callback runs
    // last, so no member is touched after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !_state.deaf
        && _onTap)
        _onTap();
}

void PictureSlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel inwards puts the 1 px outline, drawn along this same path at the end, on pixel
    // centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    p.setClipPath(clip);
    p.fillRect(rect(), _state.filled ? quv::C::coatShade() : quv::C::coat());
    if (_state.filled) {
        if (!_state.image.isNull()) {
            // Cropped to cover the square.
            const QSizeF img = _state.image.size();
            // The shorter side sets a centred square: a 400 x 300 image gives side 300 and a
            // source starting at (50, 0), so 50 px are lost left and right and nothing is
            // stretched.
            const double side = std::min(img.width(), img.height());
            const QRectF source((img.width() - side) / 2, (img.height() - side) / 2, side, side);
            p.drawImage(QRectF(rect()), _state.image, source);
        } else {
            const double s = std::min(width(), height()) * 0.45;
            quv::QuvSymbols::paint(
                p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), slotBrokenGlyph, quv::C::muted());
        }
        if (_index == 0) {
            // An 88 px slot gets a band of 17 px with 12 px text; a 40 px slot would get 8, so the
            // minimum of 14 applies, with 9 px text.
            const int bandHeight = std::max(14, height() / 5);
            const QRect bandRect(0, height() - bandHeight, width(), bandHeight);
            QColor fill = quv::C::accent();
            fill.setAlphaF(0.85);
            p.fillRect(bandRect, fill);
            QFont f = font();
            f.setPixelSize(std::max(9, bandHeight - 5));
            f.setWeight(QFont::DemiBold);
            p.setFont(f);
            p.setPen(quv::C::onAccent());
            p.drawText(bandRect, Qt::AlignCenter,
                QFontMetrics(f).elidedText(PictureTexts::main.of(_l), Qt::ElideRight, bandRect.width() - 4));
        }
    } else {
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(quv::C::muted());
        const QRect corner(6, 4, width() - 12, 16);
        p.drawText(corner,
            int((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop),
            QString::number(_index + 1));
        const double s = std::min(width(), height()) * 0.36;
        const QRectF centre((width() - s) / 2, (height() - s) / 2, s, s);
        if (_state.spinning) {
            p.setPen(QPen(quv::C::accent(), 2.5, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree and a negative span runs clockwise: three
            // quarters of a circle from twelve o'clock to nine. The arc is the same at each
            // repaint.
            p.drawArc(centre.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
        } else {
            quv::QuvSymbols::paint(p, centre, slotAddGlyph, quv::C::muted());
        }
    }
    // The outline is centred on the clip path, so with clipping still on its outer half would be
    // cut away.
    p.setClipping(false);
    p.setPen(QPen(quv::C::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

} // namespace tavlo
