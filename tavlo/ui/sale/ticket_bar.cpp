/*
 * Shows parked tickets as a row of chips that scrolls sideways and passes taps on to the owner.
 * Data comes in through the watch started in `load`: an answer replaces the ticket copy, `render`
 * makes the ticket chips anew and ends in `paint`, which sets colours, checks and icons. The
 * selection comes from outside, through `setCurrent`, and needs just `paint`. Qt checks or
 * unchecks a tapped chip before the click is reported, so the tap handlers end in `paint` to bring
 * the marks back to the ticket the owner has set.
 */
#include "tavlo/ui/sale/ticket_bar.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/l10n/ticket_texts.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr int ticketChipHeight = 32;
// On a touch screen a chip takes a finger.
constexpr int ticketTouchChipHeight = 40;
// The strip's margin above and below the chips.
constexpr int ticketStripPad = 4;
constexpr char32_t ticketAddGlyph = 0xE145;
constexpr char32_t ticketCurrentGlyph = 0xEF6E;
constexpr int ticketGlyphPx = 18;

// A chip with a glyph in front of its text (and, for a ticket, a delete mark after it); checked
// while selected, no check mark.
class TicketChipButton : public QPushButton {
public:
    TicketChipButton(const QString& key, char32_t glyph, QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(key);
        setProperty("quvKind", QStringLiteral("chip"));
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row = new QHBoxLayout(this);
        row->setContentsMargins(10, 2, 10, 2);
        row->setSpacing(6);
        icon = new quv::QuvGlyph(glyph, QColor(), ticketGlyphPx, this);
        row->addWidget(icon);
        label = new QLabel(this);
        label->setObjectName(key + QStringLiteral("Label"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        // Qt toggles the chip before it reports the click, so the label changes colour at once and
        // does not wait for the bar's `paint`.
        connect(this, &QAbstractButton::toggled, this, [this] { paintInk(); });
        paintInk();
    }
    // The label is a widget of its own: it takes the chip's text colour for the chip's state.
    void paintInk()
    {
        // Under the application's style sheet a label keeps only a colour given as a style.
        const QString style = QStringLiteral("color: %1;").arg(ThemeText::chipLabel(isChecked()).name());
        // Setting a style sheet makes Qt style the label again, even with the same text; `paint`
        // comes here often, so an unchanged colour is skipped.
        if (label->styleSheet() != style)
            label->setStyleSheet(style);
    }
    QSize sizeHint() const override
    {
        // The button's own text stays empty, so its size must come from the inner row. A row of 90
        // by 24 gives a chip of 90 by 32, and a very narrow one is still as wide as it is high.
        const QSize inner = row->sizeHint();
        return { std::max(height, inner.width()), std::max(height, inner.height()) };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // `sizeHint` reads this, so a change needs `updateGeometry` before the layout takes it up.
    int height = ticketChipHeight;
    QHBoxLayout* row;
    quv::QuvGlyph* icon;
    QLabel* label;
};

} // namespace

TicketBar::TicketBar(
    int type, std::optional<qint64> current, Switch onSwitch, Delete onDelete, QWidget* parent)
    : Page(parent)
    , _type(type)
    , _chipHeight(ticketChipHeight)
    , _current(current)
    , _onSwitch(std::move(onSwitch))
    , _onDelete(std::move(onDelete))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("ticketBar"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFixedHeight(ticketChipHeight + 2 * ticketStripPad);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _strip = new QWidget(_scroll);
    _row = new QHBoxLayout(_strip);
    _row->setContentsMargins(8, ticketStripPad, 8, ticketStripPad);
    _row->setSpacing(6);
    auto* newChip = new TicketChipButton(QStringLiteral("newTicketChip"), ticketAddGlyph, _strip);
    _newChip = newChip;
    _newIcon = newChip->icon;
    connect(newChip, &QPushButton::clicked, this, [this] {
        // The owner's callback may destroy the bar, so the bar is looked at again before it is
        // painted.
        QPointer<TicketBar> self(this);
        if (_onSwitch)
            _onSwitch(std::nullopt);
        // The chip shows the owner's choice, not the tap's.
        if (self)
            paint();
    });
    _row->addWidget(newChip);
    // The stretch stays the last item of the row; `render` counts on that when it inserts chips.
    _row->addStretch(1);
    _scroll->setWidget(_strip);
    // Dragged sideways by touch, mouse or pen.
    QScroller::grabGesture(_scroll->viewport(), QScroller::LeftMouseButtonGesture);
    column->addWidget(_scroll);
    setFixedHeight(ticketChipHeight + 2 * ticketStripPad);
}

void TicketBar::setTouchSized(bool on)
{
    // Kept for the chips `render` makes later; those already there are resized below. The bar's
    // height follows: 32 + 2 * 4 = 40, or 40 + 2 * 4 = 48 for touch.
    _chipHeight = on ? ticketTouchChipHeight : ticketChipHeight;
    _scroll->setFixedHeight(_chipHeight + 2 * ticketStripPad);
    setFixedHeight(_chipHeight + 2 * ticketStripPad);
    static_cast<TicketChipButton*>(_newChip)->height = _chipHeight;
    _newChip->updateGeometry();
    for (Chip& chip : _chips) {
        static_cast<TicketChipButton*>(chip.button)->height = _chipHeight;
        chip.button->updateGeometry();
    }
}

void TicketBar::load()
{
    QPointer<TicketBar> self(this);
    keep(db().posting().watchTickets(
        _type, this,
        [self](const std::vector<db::HeldInvoice>& tickets) {
            if (self)
                self->onTickets(tickets);
        },
        streamFailure()));
    // Draws the bar without waiting for the stream, with the tickets held so far, which are none
    // at the first load.
    render();
}

void TicketBar::changeEvent(QEvent* event)
{
    Page::changeEvent(event);
    // Before the first load the bar may not be under its scope yet.
    if (loads() > 0 && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        paint();
}

void TicketBar::setCurrent(std::optional<qint64> hid)
{
    // The ticket need not be in the list yet: its chip is marked by the `paint` that follows its
    // arrival.
    if (hid == _current)
        return;
    _current = hid;
    paint();
}

void TicketBar::onTickets(const std::vector<db::HeldInvoice>& tickets)
{
    _tickets = tickets;
    render();
}

bool TicketBar::currentListed() const
{
    // A current ticket the list does not hold counts as none. With 7 current and tickets 5 and 9
    // listed, "New ticket" is the checked chip.
    return _current && std::any_of(_tickets.begin(), _tickets.end(), [this](const db::HeldInvoice& t) {
        return t.hid == *_current;
    });
}

void TicketBar::render()
{
    // Every chip is made anew: a shop keeps a handful of tickets. A chip whose tap is on its way
    // goes after the current event.
    for (Chip& chip : _chips) {
        // The old chip stays a child of the strip until its deferred deletion runs; hidden, it
        // takes no room beside its replacement.
        chip.button->hide();
        chip.button->deleteLater();
    }
    _chips.clear();
    for (size_t i = 0; i < _tickets.size(); ++i) {
        const db::HeldInvoice& ticket = _tickets[i];
        const qint64 hid = ticket.hid;
        auto* button
            = new TicketChipButton(QStringLiteral("ticketChip%1").arg(hid), ticketCurrentGlyph, _strip);
        button->height = _chipHeight;
        // The number is the place in the list and not the ticket's id, so an unnamed "#3" becomes
        // "#2" once a ticket before it goes.
        button->label->setText(ticket.label.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : ticket.label);
        auto* remove = new QToolButton(button);
        remove->setObjectName(QStringLiteral("ticketDelete%1").arg(hid));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setIconSize(QSize(ticketGlyphPx, ticketGlyphPx));
        button->row->addWidget(remove);
        connect(button, &QPushButton::clicked, this, [this, hid] {
            QPointer<TicketBar> self(this);
            // A tap on the current ticket does not reach the owner, but Qt has unchecked the chip,
            // so `paint` must still run to check it again.
            if (_current != hid && _onSwitch)
                _onSwitch(hid);
            if (self)
                paint();
        });
        // The ticket is captured as a copy, since the next answer replaces `_tickets`.
        connect(remove, &QToolButton::clicked, this, [this, ticket] {
            if (_onDelete)
                _onDelete(ticket);
        });
        // In front of the stretch: with "New ticket" and the stretch in the row the count is 2, so
        // the first ticket goes to index 1.
        _row->insertWidget(_row->count() - 1, button);
        _chips.push_back({ hid, button, button->icon, remove });
    }
    paint();
}

void TicketBar::paint()
{
    // A closing editor takes the bar out from under its scope while style changes and the
    // tickets' stream still reach it; the next load paints it anew.
    if (!AppScope::find(this))
        return;
    const bool english = l().isEnglish();
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    const auto& scheme = quv::tavloTheme().scheme;
    const QColor variant = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;

    auto* newChip = static_cast<TicketChipButton*>(_newChip);
    newChip->label->setText(inLang(&l(), TicketTexts::newTicket));
    const bool none = !currentListed();
    newChip->setChecked(none);
    newChip->paintInk();
    _newIcon->setColour(none ? scheme.onPrimary : scheme.primary);
    newChip->updateGeometry();

    for (Chip& chip : _chips) {
        const bool current = _current && *_current == chip.hid;
        chip.button->setChecked(current);
        static_cast<TicketChipButton*>(chip.button)->paintInk();
        // Showing or hiding the icon changes the chip's width, hence the `updateGeometry` at the
        // end of the loop.
        chip.icon->setVisible(current);
        chip.icon->setColour(scheme.onPrimary);
        chip.remove->setIcon(quv::QuvSymbols::icon(quv::Sym::close, current ? scheme.onPrimary : variant));
        chip.button->updateGeometry();
    }
}

QStringList TicketBar::chipTexts() const
{
    QStringList texts { static_cast<TicketChipButton*>(_newChip)->label->text() };
    for (const Chip& chip : _chips)
        texts.append(static_cast<TicketChipButton*>(chip.button)->label->text());
    return texts;
}

QAbstractButton* TicketBar::ticketChip(qint64 hid) const
{
    // A chip found here lives until the next `render`, so callers should look it up again after
    // the tickets change.
    for (const Chip& chip : _chips) {
        if (chip.hid == hid)
            return chip.button;
    }
    return nullptr;
}

QAbstractButton* TicketBar::deleteMark(qint64 hid) const
{
    for (const Chip& chip : _chips) {
        if (chip.hid == hid)
            return chip.remove;
    }
    return nullptr;
}

bool TicketBar::showsCurrentIcon(qint64 hid) const
{
    for (const Chip& chip : _chips) {
        // `isHidden` tells whether the icon itself was hidden; `isVisible` would also be false
        // while the bar is off screen.
        if (chip.hid == hid)
            return !chip.icon->isHidden();
    }
    return false;
}

} // namespace tavlo
