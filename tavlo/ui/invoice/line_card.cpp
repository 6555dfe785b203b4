/*
 * Builds one invoice line as two stacked widgets, a face that shows the line and a strip behind
 * it, and turns clicks, drags and keys into edits of the document. The texts and buttons are
 * filled once, in the constructor, and an edit does not refresh them: it changes the state and
 * queues `changed`, on which the screen rebuilds. Handlers pass the line's key, and the step, the
 * removal and the weighing find the line by it again. These three are static and take the state
 * instead of the card, so a weighing can finish after its card was replaced. The state and the
 * line operations are held by reference and must outlive the card.
 */
#include "tavlo/ui/invoice/line_card.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_view_texts.h"
#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "tavlo/ui/invoice/line_editor.h"
#include "tavlo/ui/invoice/stock_row.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t cardDeleteGlyph = 0xE872;
constexpr char32_t cardRemoveGlyph = 0xE15B;
constexpr char32_t cardAddGlyph = 0xE145;
constexpr char32_t cardScaleGlyph = 0xEB5F;
// The share of the card's width a drag must cover to remove the line.
constexpr double swipeShare = 0.4;

// Null when no line has the key. The pointer leads into `state.lines`, so do not use it after
// lines were added or removed; look the line up again.
InvoiceLine* cardLine(InvoiceState& state, quint64 key)
{
    for (InvoiceLine& line : state.lines) {
        if (line.key == key)
            return &line;
    }
    return nullptr;
}

// The screen rebuilds after the event that changed the state has been handled.
void reportCardChange(InvoiceLines& lines)
{
    // `lines` is also the context object, so Qt drops the queued call if it is destroyed first and
    // the captured reference is not used after that. Two quick edits queue two signals.
    QMetaObject::invokeMethod(
        &lines, [&lines] { emit lines.changed(); }, Qt::QueuedConnection);
}

QToolButton* cardIconButton(const QString& key, char32_t glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(quv::QuvSymbols::icon(glyph, quv::tavloTheme().scheme.onSurface));
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

// ---- Operations

void LineCard::_step(InvoiceState& state, InvoiceLines& lines, quint64 lineKey, int delta)
{
    InvoiceLine* line = cardLine(state, lineKey);
    if (!line)
        return;
    // The test fits steps of one, which is what the buttons and keys pass. From 2.5, three presses
    // of minus give 1.5, then 0.5, then remove the line, so a step down does not leave zero or
    // less. After the erase `line` no longer points to this line.
    if (delta < 0 && line->qty <= 1)
        std::erase_if(state.lines, [lineKey](const InvoiceLine& l) { return l.key == lineKey; });
    else
        line->qty += delta;
    reportCardChange(lines);
}

void LineCard::_remove(InvoiceState& state, InvoiceLines& lines, quint64 lineKey)
{
    // The count tells whether the key was still there; a second removal of the same line erases
    // nothing and causes no rebuild.
    if (std::erase_if(state.lines, [lineKey](const InvoiceLine& l) { return l.key == lineKey; }) > 0)
        reportCardChange(lines);
}

QFuture<void> LineCard::_reweigh(InvoiceState& state, InvoiceLines& lines, quint64 lineKey)
{
    InvoiceLine* line = cardLine(state, lineKey);
    // Without a line or a screen to ask on there is nothing to weigh, and the caller gets a future
    // that is already finished.
    QWidget* screen = lines.screen();
    if (!line || !screen)
        return QtFuture::makeReadyFuture();
    // A failed weighing shows in the snack bar and leaves the line as it was.
    return startSettled(Flow(&lines,
        [&lines](std::exception_ptr error) {
            // The failure may arrive after the screen has gone, and then there is no place to show
            // it.
            if (lines.screen())
                ContextX::snackError(lines.screen(), error);
        })
                            .then([&state, &lines, screen, line] {
                                return lines.openers.askWeight(ContextX::control(screen), line->item,
                                    state.docSymbol(), line->unitName, line->price, line->qty, state.rate);
                            })
                            .then([&state, &lines, lineKey](const std::optional<Weighed>& weighed) {
                                // The weighing takes its time, and the line may have been removed
                                // or moved in the list meanwhile, so it is looked up anew. An
                                // empty result, a missing line or a closed screen changes nothing.
                                InvoiceLine* line = cardLine(state, lineKey);
                                if (weighed && line && lines.screen()) {
                                    // Quantity and price are set together, from the same weighing,
                                    // before the one report.
                                    line->qty = weighed->first;
                                    line->price = weighed->second;
                                    reportCardChange(lines);
                                }
                            }));
}

// Joins the parts that apply, in a fixed order; only the price is always there. It reads the line
// and the state alone, so it can be called without a card.
QString LineCard::detailText(const InvoiceState& state, const L& l, const InvoiceLine& line)
{
    QString text;
    if (!line.unitName.isEmpty())
        text += line.unitName + QStringLiteral("  ");
    text += QStringLiteral("× ") + Fmt::money(line.price);
    const double dis = line.dis();
    // The percent hangs on the amount: a line with a percent whose discount comes to zero shows
    // neither.
    if (dis != 0) {
        text += QStringLiteral("  −") + Fmt::money(dis);
        if (line.disPct)
            text += QStringLiteral(" (") + Fmt::qty(*line.disPct) + QStringLiteral("%)");
    }
    // Both are needed: a document with tax on shows nothing for a line whose rate is 0, and a
    // line's rate stays hidden while the document's tax is off.
    if (state.taxOn() && line.taxRate != 0)
        text += QStringLiteral("  ") + inLang(&l, InvoiceViewTexts::tax) + QLatin1Char(' ')
            + Fmt::qty(line.taxRate) + QLatin1Char('%');
    const QString answers = line.answersText();
    if (!answers.isEmpty())
        text += QStringLiteral("  ·  ") + answers;
    return text;
}

// ---- The card

LineCard::LineCard(InvoiceState& state, InvoiceLines& lines, const InvoiceLine& line,
    const std::map<qint64, double>& taken, QWidget* parent)
    : QWidget(parent)
    , _state(state)
    , _lines(lines)
    , _key(line.key)
{
    setObjectName(QStringLiteral("lineCard"));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(line.item.mat.aNa);
    // The texts are looked up from the screen; `parent` stands in when the line operations have
    // none.
    const L& l = ContextX::l(lines.screen() ? lines.screen() : parent);
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;

    // Under the card while it is dragged: the error container with the delete icon at the start.
    _back = new QWidget(this);
    _back->setObjectName(QStringLiteral("swipeBackground"));
    _back->setAutoFillBackground(true);
    QPalette backPalette = _back->palette();
    backPalette.setColor(QPalette::Window, scheme.errorContainer);
    _back->setPalette(backPalette);
    auto* backRow = new QHBoxLayout(_back);
    backRow->setContentsMargins(16, 0, 16, 0);
    backRow->addWidget(
        new quv::QuvGlyph(cardDeleteGlyph, scheme.onErrorContainer, 22, _back), 0, Qt::AlignVCenter);
    // The stretch after the icon holds it at the start side, which follows the layout direction.
    backRow->addStretch(1);
    // Hidden explicitly, so that showing the card does not show it too; `_moveTo` brings it up.
    _back->hide();

    // Created after `_back`, and later siblings lie on top in Qt. The card has no layout of its
    // own: `resizeEvent` and `_moveTo` place both widgets.
    _front = new QFrame(this);
    _front->setObjectName(QStringLiteral("lineCardFace"));
    // The face has to paint its own background, or the strip would show through where the two
    // overlap during a drag.
    _front->setAutoFillBackground(true);
    QPalette frontPalette = _front->palette();
    frontPalette.setColor(QPalette::Window, scheme.surfaceContainerLow);
    _front->setPalette(frontPalette);
    auto* row = new QHBoxLayout(_front);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _name = new ClampedLabel(line.item.mat.aNa, 2, _front);
    _name->setObjectName(QStringLiteral("lineName"));
    quv::T::semi(15, scheme.onSurface).applyTo(_name);
    column->addWidget(_name);
    _detail = new QLabel(detailText(state, l, line), _front);
    _detail->setObjectName(QStringLiteral("lineDetail"));
    _detail->setWordWrap(true);
    // Units, prices and percents read left to right in both languages.
    _detail->setLayoutDirection(Qt::LeftToRight);
    // Needed once here, since `changeEvent` only handles direction changes that come later.
    _alignDetail();
    ThemeText::bodySmall().applyTo(_detail);
    column->addWidget(_detail);
    // May give no row, so `_stock` can stay null.
    _stock = StockRow::maybe(state, lines, l, line, taken, _front);
    if (_stock)
        column->addWidget(_stock);
    // The column takes the spare width, which pushes the quantity control and the amount to the
    // end side.
    row->addLayout(column, 1);

    // A weighed item gets one button that shows its weight, and `_minus`, `_plus` and `_qty` stay
    // null. `keyPressEvent` tells the two kinds apart by `_weigh`.
    if (line.item.mat.scaleItem == 1) {
        auto* weigh = new QToolButton(_front);
        weigh->setObjectName(QStringLiteral("weighButton"));
        weigh->setAutoRaise(true);
        weigh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        weigh->setIcon(quv::QuvSymbols::icon(cardScaleGlyph, scheme.primary));
        weigh->setText(
            line.unitName.isEmpty() ? line.qtyText() : line.qtyText() + QLatin1Char(' ') + line.unitName);
        QFont bold = weigh->font();
        bold.setBold(true);
        weigh->setFont(bold);
        weigh->setFocusPolicy(Qt::NoFocus);
        // The future can be dropped, because `_reweigh` shows its own failures.
        connect(weigh, &QToolButton::clicked, this, [this] { _reweigh(_state, _lines, _key); });
        _weigh = weigh;
        row->addWidget(weigh, 0, Qt::AlignVCenter);
    } else {
        auto* control = new QWidget(_front);
        auto* steps = new QHBoxLayout(control);
        steps->setContentsMargins(0, 0, 0, 0);
        steps->setSpacing(2);
        // The same limit as in `_step`; change both together. At 1 or 0.5 the button shows the
        // delete icon and a press removes the line, at 1.5 it shows minus and a press leaves 0.5.
        const bool last = line.qty <= 1;
        QToolButton* minus = cardIconButton(
            QStringLiteral("minusButton"), last ? cardDeleteGlyph : cardRemoveGlyph, control);
        if (last)
            minus->setToolTip(inLang(&l, InvoiceViewTexts::deleteLine));
        minus->setFocusPolicy(Qt::NoFocus);
        connect(minus, &QToolButton::clicked, this, [this] { _step(_state, _lines, _key, -1); });
        _minus = minus;
        steps->addWidget(minus);
        _qty = new QLabel(line.qtyText(), control);
        _qty->setObjectName(QStringLiteral("qtyText"));
        _qty->setAlignment(Qt::AlignCenter);
        // Keeps the buttons in place while short quantities change, such as from 9 to 10.
        _qty->setMinimumWidth(28);
        quv::T::bold(15, scheme.onSurface).applyTo(_qty);
        steps->addWidget(_qty);
        auto* plus = new QPushButton(control);
        plus->setObjectName(QStringLiteral("plusButton"));
        plus->setProperty("quvKind", QStringLiteral("tonal"));
        plus->setIcon(quv::QuvSymbols::icon(cardAddGlyph, scheme.onSecondaryContainer));
        plus->setIconSize(QSize(20, 20));
        // In a QDialog a push button is auto-default unless told otherwise, and Enter could then
        // press it.
        plus->setAutoDefault(false);
        plus->setFocusPolicy(Qt::NoFocus);
        connect(plus, &QPushButton::clicked, this, [this] { _step(_state, _lines, _key, +1); });
        _plus = plus;
        steps->addWidget(plus);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }

    _amount = new QLabel(Fmt::money(line.afterDis()), _front);
    _amount->setObjectName(QStringLiteral("lineAmount"));
    _amount->setLayoutDirection(Qt::LeftToRight);
    quv::T::bold(15, scheme.onSurface).applyTo(_amount);
    row->addWidget(_amount, 0, Qt::AlignVCenter);
}

QSize LineCard::sizeHint() const
{
    // With no layout on the card itself, the default hints would know nothing of the content; the
    // face's layout does.
    return _front->sizeHint();
}

QSize LineCard::minimumSizeHint() const
{
    return _front->minimumSizeHint();
}

int LineCard::heightForWidth(int width) const
{
    // QWidget answers -1 when its layout does not depend on the width; the face's ordinary height
    // is used then. Otherwise a narrower card grows taller as the name and the detail wrap.
    const int h = _front->heightForWidth(width);
    return h > 0 ? h : _front->sizeHint().height();
}

void LineCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The check covers a change that comes before the label has been built.
    if (event->type() == QEvent::LayoutDirectionChange && _detail)
        _alignDetail();
}

void LineCard::_alignDetail()
{
    // The detail reads left to right but starts under the name, on the card's start side.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // The direction is read from the card, as the label's own is fixed to left to right.
    // `AlignAbsolute` keeps Qt from swapping the side once more.
    _detail->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

void LineCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _back->setGeometry(rect());
    // Keeps the current offset, so a resize in the middle of a drag does not make the face jump
    // back.
    _front->setGeometry(rect().translated(_offset, 0));
}

void LineCard::_moveTo(int offset)
{
    // A negative offset moves the face to the left, a positive one to the right; 0 puts it back
    // and hides the strip.
    _offset = offset;
    _back->setVisible(offset != 0);
    _front->setGeometry(rect().translated(offset, 0));
}

void LineCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A set `_pressAt` also means that a left press is under way; moves and releases without it go
    // to the base class.
    _pressAt = event->position().toPoint();
    _dragging = false;
    event->accept();
}

void LineCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressAt) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured in the card's coordinates. Only the face moves during a drag, so the origin stays
    // still and the offset does not feed back into itself.
    const QPoint moved = event->position().toPoint() - *_pressAt;
    // With a start distance of 10, a move of (12, 5) begins a drag and (12, 15) does not, as it is
    // mostly vertical. Once begun, the drag lasts until the release, whatever the direction.
    if (!_dragging && std::abs(moved.x()) >= QApplication::startDragDistance()
        && std::abs(moved.x()) > std::abs(moved.y()))
        _dragging = true;
    if (_dragging)
        _moveTo(moved.x());
    event->accept();
}

void LineCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_pressAt || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Taken before the press is cleared below, as it needs the starting point.
    const QPoint moved = event->position().toPoint() - *_pressAt;
    const bool wasDrag = _dragging;
    _pressAt.reset();
    _dragging = false;
    event->accept();
    if (wasDrag) {
        // Where the button is released counts, not the farthest point: on a card 400 wide, 160 to
        // either side removes the line, while 159, or dragging back, keeps it.
        if (std::abs(moved.x()) >= width() * swipeShare) {
            // Gone from view until the screen rebuilds without it.
            _moveTo(moved.x() < 0 ? -width() : width());
            _remove(_state, _lines, _key);
            return;
        }
        // A drag that was too short only puts the face back; it does not count as a tap.
        _moveTo(0);
        return;
    }
    // Without a drag this is a tap, unless the pointer was released outside the card, which
    // cancels it.
    if (rect().contains(event->position().toPoint()))
        LineEditor::editLine(_state, _lines, _key);
}

void LineCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        LineEditor::editLine(_state, _lines, _key);
        break;
    // The quantity of a weighed item comes from the weighing, so plus and minus leave it alone;
    // the key still counts as handled.
    case Qt::Key_Plus:
        if (!_weigh)
            _step(_state, _lines, _key, +1);
        break;
    case Qt::Key_Minus:
        if (!_weigh)
            _step(_state, _lines, _key, -1);
        break;
    case Qt::Key_Delete:
        _remove(_state, _lines, _key);
        break;
    default:
        // Returns before the accept below, so that keys the card does not use, such as Tab, keep
        // their usual handling.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The focused card is framed, so that a keyboard user sees where Enter goes.
void LineCard::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // `_front` is declared as a QWidget; the cast holds because the constructor makes it a QFrame.
    static_cast<QFrame*>(_front)->setFrameStyle(QFrame::Box | QFrame::Plain);
}

void LineCard::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // NoFrame is the style a new QFrame starts with, so the face looks as it was built.
    static_cast<QFrame*>(_front)->setFrameStyle(QFrame::NoFrame);
}

} // namespace tavlo
