/*
 * Shows one invoice for editing and turns input into changes of a shared `InvoiceState`. Helpers
 * for the lines, the document's life, held tickets and sheet import work on that state and signal
 * `changed`; `rebuild` merges such signals into one queued `rebuildNow`, which copies the state
 * back into the widgets. The header, code row, lines box and totals are built once and moved
 * between containers when the width or the tiles setting asks for another arrangement. `load` has
 * to be called to start the reading, and the destructor deletes helpers and widgets before the
 * state they refer to.
 */
#include "tavlo/ui/invoice/invoice_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_page_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/after_pending.h"
#include "tavlo/ui/controls/app_party_source.h"
#include "tavlo/ui/controls/clamp_lines.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/pay_method_field.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "tavlo/ui/invoice/invoice_sheet_import.h"
#include "tavlo/ui/invoice/invoice_tickets.h"
#include "tavlo/ui/invoice/line_card.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/sale/scale_chip.h"
#include "tavlo/ui/sale/ticket_bar.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/item_tile_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tavlo {

namespace PageT = InvoicePageTexts;

namespace {

// A frame that reports a click anywhere on it: the summary strip.
class InvoiceStripFrame : public QFrame {
public:
    std::function<void()> onTap;

protected:
    // The widget that took the press also gets the release, wherever the pointer is by then, so a
    // press dragged off the strip must be told apart by position. `onTap` runs before the base
    // call and must not destroy the frame; the strip's handler only queues a rebuild.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// An empty scroll area; its widget is set before the pieces go into it, so that they join a tree
// already in the window.
// The summary strip's text: up to two lines at its width, what does not fit cut with an
// ellipsis, and the height the lines take in the fonts their scripts fall back to (an Arabic
// symbol in English stands taller than the Latin lines around it).
class InvoiceStripText : public QLabel {
public:
    InvoiceStripText()
    {
        setWordWrap(true);
        // The ignored width keeps a long summary from widening the header: the label takes what
        // the row leaves it, and `_cut` fits the text to that. The height follows the width, as
        // the text may need one line or two.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setSummary(const QString& summary)
    {
        // Header refreshes pass the summary again even when nothing in it changed; the same text
        // at the same width needs no new cut.
        if (summary == _summary && _cutAt == contentsRect().width())
            return;
        _summary = summary;
        _cut();
    }
    // The whole text, not the cut one the label shows.
    const QString& summary() const { return _summary; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // The new text can change the label's height and so bring another resize; cutting only on
        // a new width ends that circle.
        if (_cutAt != contentsRect().width())
            _cut();
    }

private:
    void _cut()
    {
        _cutAt = contentsRect().width();
        // Whole until the width is known.
        const QStringList lines = _cutAt > 0 ? clampLines(_summary, font(), _cutAt, 2, layoutDirection())
                                             : QStringList { _summary };
        setText(lines.join(u'\n'));
    }

    QString _summary;
    // The width of the last cut. No laid-out width is -1, so the first `setSummary` cuts even when
    // the summary is empty.
    int _cutAt = -1;
};

// Runs `then` once, after the watched widget's first paint and the events waiting then.
class InvoiceAfterPaint : public QObject {
public:
    // A child of the watched widget: if that widget goes before it is painted, this goes with it
    // and `then` does not run.
    InvoiceAfterPaint(QWidget* watched, std::function<void()> then)
        : QObject(watched)
        , _then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && _then) {
            watched->removeEventFilter(this);
            // The filter sees the event before the widget has painted, so the work is put off
            // instead of done here. Exchanging `_then` for an empty function makes a second run
            // impossible.
            runAfterPending(parent(), std::exchange(_then, {}));
        }
        // Lets the paint event go on to the widget.
        return false;
    }

private:
    std::function<void()> _then;
};

// The returned area owns `inside`, so deleting the area deletes whatever still sits in it. The
// area itself has no parent until the caller puts it into a layout.
QScrollArea* invoiceScroll(QWidget* inside)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A press on a card's button leaves the focus where it was, so the area takes none; a focused
    // card scrolls into view by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(inside);
    return scroll;
}

// A raised panel put in `into` at once; the caller fills its column.
QVBoxLayout* invoiceRaised(QBoxLayout* into, int width)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("invoiceRaised"));
    panel->setFrameShape(QFrame::StyledPanel);
    // A width of 0 leaves the size to the layout, as the narrow arrangement wants; the two wide
    // ones pass 380 and 400.
    if (width > 0)
        panel->setFixedWidth(width);
    into->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A column of no margins and no spacing on `host`.
QVBoxLayout* invoiceColumn(QWidget* host)
{
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// The border of a credit document's strip: the kit's amber at 35 %.
QColor invoiceAmberLine()
{
    QColor c = quv::C::amber();
    c.setAlphaF(0.35f);
    return c;
}

// Takes the piece out of whatever container held it, so that the old container can go.
void invoiceDetach(QWidget* piece)
{
    // Taking the parent away also hides a widget, which is why `_arrange` shows the pieces again
    // after placing them.
    if (piece && piece->parentWidget())
        piece->setParent(nullptr);
}

} // namespace

InvoicePage::InvoicePage(
    int iType, std::optional<QString> guid, std::optional<qint64> heldId, QWidget* parent)
    : EditorPage(parent)
    , _state(std::make_unique<InvoiceState>(iType, std::move(guid), heldId))
{
    setObjectName(QStringLiteral("invoicePage"));
    const AppScope& scope = AppScope::of(this);
    _state->settings = &scope.settings();
    // Only a first value, since the page has not been laid out yet; `resizeEvent` puts in the real
    // width.
    _state->windowWidth = width();
    // Made before the header, whose date field is given a reference to it.
    _datePicker = std::make_unique<CalendarDatePicker>(*scope.host(), &scope.l());

    _lines = new InvoiceLines(*_state, this);
    _editor = new InvoiceEditor(*_state, this, [this](std::function<void()> onEnd, bool printAfter) {
        return beginSave(std::move(onEnd), printAfter);
    });
    _tickets = new InvoiceTickets(*_state, *_lines, this);
    _sheetImport = new InvoiceSheetImport(*_state, this);
    // The editor, the tickets and the import reach one another's operations through the functions
    // set here, so they have to be in place before `load` starts the reading.
    _sheetImport->loadStoreStock = [this] { return _editor->loadStoreStock(); };
    _editor->loadTicket = [this](qint64 hid) { return _tickets->loadTicket(hid); };
    _tickets->defaults = [this] { return _editor->defaults(); };
    _tickets->doneLoading = [this] { _editor->doneLoading(); };

    connect(_lines, &InvoiceLines::changed, this, &InvoicePage::rebuild);
    connect(_editor, &InvoiceEditor::changed, this, &InvoicePage::rebuild);
    connect(_tickets, &InvoiceTickets::changed, this, &InvoicePage::rebuild);
    connect(_sheetImport, &InvoiceSheetImport::changed, this, &InvoicePage::rebuild);
    // The focus is set in a later turn, and the field is looked at only then: `_code` is null
    // until the pieces are built and not visible while the document loads. In both cases the
    // request is dropped.
    auto focusCode = [this] {
        QTimer::singleShot(0, this, [this] {
            if (_code && _code->isVisible())
                _code->setFocus(Qt::OtherFocusReason);
        });
    };
    connect(_lines, &InvoiceLines::codeFocusRequested, this, focusCode);
    connect(_editor, &InvoiceEditor::codeFocusRequested, this, focusCode);
    connect(_editor, &InvoiceEditor::closeRequested, this, [this](bool saved) { _close(saved); });
    connect(_tickets, &InvoiceTickets::closeRequested, this, [this] { _close(false); });

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _buildAppBar();

    _loadingView = new QWidget;
    auto* spin = new QVBoxLayout(_loadingView);
    auto* progress = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar, as the load reports no progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    spin->addStretch(1);
    spin->addWidget(progress, 0, Qt::AlignCenter);
    spin->addStretch(1);
    _column->addWidget(_loadingView, 1);
    // The pieces are made once the loading view is on the screen, and put in place in the turn
    // after, while the document is read: no turn holds the screen for long, and the read's end
    // only fills them in.
    new InvoiceAfterPaint(_loadingView, [this] {
        // If the document is in before this runs, nothing is needed here: `rebuildNow` builds and
        // arranges the pieces itself once loading is over.
        if (!_state->loading)
            return;
        _buildPieces();
        runAfterPending(this, [this] {
            if (_state->loading)
                _arrangeIfStale();
        });
    });

    _shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { _saveByKey(false); });
    _shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { _saveByKey(true); });
    _shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        // Works for a type 22 document that has no stored head and is not loading; `nullopt` means
        // no held ticket is named.
        if (_state->iType == 22 && !_state->head && !_state->loading)
            _tickets->switchTicket(std::nullopt);
    });
    _shortcut(QKeySequence(Qt::Key_F2), [this] {
        if (_code && _code->isVisible())
            _code->setFocus(Qt::ShortcutFocusReason);
    });

    // Called directly rather than queued, so that the title and the visible buttons are right
    // before the first paint.
    rebuildNow();
}

InvoicePage::~InvoicePage()
{
    // Comes first, while the state, the helpers and the widgets still exist.
    _editor->dispose();
    // The operations and the widgets refer to the state: they go before it, the pieces that no
    // arrangement holds (made while the document was read) too.
    for (QWidget* piece : std::initializer_list<QWidget*> { _header, _codeRow, _linesBox, _totals,
             static_cast<QWidget*>(_tilePanel), static_cast<QWidget*>(_ticketBar) }) {
        // A piece that has a parent is deleted with it in the loop below; only those without one
        // need this.
        if (piece && !piece->parentWidget())
            delete piece;
    }
    // The base class would delete the children too, but only after this class's members, `_state`
    // among them, are destroyed. The list is copied because each delete takes the child out of
    // `children()`.
    const QObjectList kids = children();
    for (QObject* kid : kids)
        delete kid;
}

QFuture<bool> InvoicePage::open(
    QWidget* from, int iType, std::optional<QString> guid, std::optional<qint64> heldId)
{
    Navigator* nav = Navigator::of(from);
    // With no navigator above `from` there is nothing to push onto: no page is made and the answer
    // is false at once.
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    // The navigator is given as parent right in the constructor call, because the constructor
    // already looks up the scope from the page.
    return nav->pushForResult(new InvoicePage(iType, std::move(guid), heldId, nav));
}

void InvoicePage::load()
{
    // A second pass would connect `popped` again, and leaving the page would then park the ticket
    // twice.
    if (_state->started)
        return;
    _editor->didChangeDependencies();
    // A new sale left with lines goes back to the held tickets once the page is off the stack;
    // the write is not waited for.
    if (Navigator* nav = Navigator::of(this)) {
        connect(nav, &Navigator::popped, this, [this](QWidget* page) {
            // The navigator reports other pages here as well, so the page is compared before
            // anything is parked.
            if (page == this)
                _tickets->parkOnLeave();
        });
    }
}

void InvoicePage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    if (_state->windowWidth != width()) {
        _state->windowWidth = width();
        // A rebuild makes the line cards anew, so dragging the window's edge causes one only when
        // another arrangement is due. During loading nothing is needed, as the rebuild at its end
        // looks at the width itself.
        if (_wantedArrangement() != _arrangement && !_state->loading)
            rebuild();
    }
}

// The context limits the keys to times when the focus is on this page or on a widget inside it, so
// a page elsewhere in the same window does not react to them.
void InvoicePage::_shortcut(const QKeySequence& keys, std::function<void()> run)
{
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
}

// Ctrl+S, Ctrl+P and Enter in the paid field come through here, so one set of checks covers all
// three.
void InvoicePage::_saveByKey(bool printAfter)
{
    // A held key repeats: the editor's own guard refuses a second save while one is under way.
    if (_state->saving || _state->loading || _editor->readOnly())
        return;
    _editor->save(printAfter);
}

void InvoicePage::_openImport()
{
    // Repeats the rule that decides whether the bar shows the button, because the bar is refreshed
    // in a later turn and a click can come before that.
    if (_state->loading || (_state->iType != 20 && _state->iType != 21))
        return;
    _sheetImport->importExcel();
}

void InvoicePage::_close(bool saved)
{
    // The signal is handed over as an action, so that the base class decides when `finished` goes
    // out with the result.
    closeEditor([this, saved] { emit finished(saved); });
}

void InvoicePage::_buildPieces()
{
    // `_header` is the first piece made and stands for all of them, which lets `_arrangeIfStale`
    // call this on every pass. The pieces have no parent until `_arrange` places them, and the
    // destructor looks after any that were not placed.
    if (_header)
        return;
    _buildHeader();
    _buildCodeEntry();

    _linesBox = new QWidget;
    _linesBox->setObjectName(QStringLiteral("invoiceLines"));
    _linesColumn = new QVBoxLayout(_linesBox);
    _linesColumn->setContentsMargins(12, 4, 12, 4);
    _linesColumn->setSpacing(6);

    _totals = new InvoiceTotalsPanel(*_state, &l());
    connect(_totals, &InvoiceTotalsPanel::changed, this, &InvoicePage::rebuild);
    connect(_totals, &InvoiceTotalsPanel::saveRequested, this, [this](bool printAfter) {
        // Read-only documents are not tested here, since the editor's own `save` refuses them.
        if (!_state->saving && !_state->loading)
            _editor->save(printAfter);
    });
    // Enter in Paid ends the sale as Ctrl+S does.
    connect(_totals, &InvoiceTotalsPanel::paidEntered, this, [this] { _saveByKey(false); });
    connect(_totals, &InvoiceTotalsPanel::disModeRequested, this,
        [this](bool percent) { _editor->setInvDisMode(percent); });
}

// ---- App bar

void InvoicePage::_buildAppBar()
{
    const L& texts = l();
    const int type = _state->iType;
    // Starts without currencies; `_refreshAppBar` passes the list in once the document is loaded.
    _barCurrency
        = new CurrencyDropdown({}, 0, [this](const db::Currency& c) { _editor->changeCurrency(c, true); });
    _barCurrency->setObjectName(QStringLiteral("invoiceCurrency"));
    _tilesToggle = barButton({ 0xE9B0, PageT::itemTiles.of(texts), QStringLiteral("invoice.tiles") });
    _tilesToggle->setCheckable(true);
    // Switches from what the state says, not from the button's own check mark, which
    // `_refreshAppBar` sets again from `tiles()`.
    connect(
        _tilesToggle, &QToolButton::clicked, this, [this] { settings().setInvoiceTiles(!_state->tiles()); });
    _drawer = barButton({ 0xE8A1, PageT::openDrawer.of(texts), QStringLiteral("invoice.drawer") });
    connect(_drawer, &QToolButton::clicked, this, [this] { _editor->openDrawer(); });
    _import = barButton({ 0xE9FC, PageT::importExcel.of(texts), QStringLiteral("invoice.import") });
    connect(_import, &QToolButton::clicked, this, [this] { _openImport(); });
    _hold = barButton({ 0xE034, PageT::hold.of(texts), QStringLiteral("invoice.hold") });
    connect(_hold, &QToolButton::clicked, this, [this] { _tickets->holdTicket(); });
    _print = barButton({ 0xE8AD, PageT::print.of(texts), QStringLiteral("invoice.print") });
    // A press opens the menu straight away; the button has no print action of its own.
    _print->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(_print);
    const std::pair<const UiText*, QString> modes[] = { { &PageT::printRoll, QStringLiteral("thermal") },
        { &PageT::printA4, QStringLiteral("a4") }, { &PageT::sharePdf, QStringLiteral("pdf") } };
    for (const auto& [text, mode] : modes) {
        QAction* entry = menu->addAction(text->of(texts));
        entry->setObjectName(QStringLiteral("invoice.print.") + mode);
        // `mode` is a structured binding into a local array, so it is captured through an
        // initialiser that copies the string for as long as the connection lives.
        connect(entry, &QAction::triggered, this, [this, mode = mode] { _editor->print(mode); });
    }
    _print->setMenu(menu);
    _delete = barButton({ 0xE872, QString(), QStringLiteral("invoice.delete") });
    // The button is made with an empty text, so its name for screen readers is set by hand.
    _delete->setAccessibleName(PageT::remove.of(texts));
    connect(_delete, &QToolButton::clicked, this, [this] { _editor->deleteRow(); });

    _scaleChip = new ScaleChip;
    _scaleChip->hide();
    QList<QWidget*> actions { _scaleChip, _barCurrency, _tilesToggle, _drawer, _import, _hold, _print,
        _delete };
    _bar = makeAppBar(docTypeName(texts, type), QStringLiteral("invoiceAppBar"), actions);
    _column->addWidget(_bar);
}

void InvoicePage::_refreshAppBar()
{
    const InvoiceState& s = *_state;
    const L& texts = l();
    QString title = docTypeName(texts, s.iType);
    // A document with no stored head has no number yet. With `iNum` 125 the title ends in two
    // spaces and "#125".
    if (s.head)
        title += QStringLiteral("  #") + QString::number(s.head->iNum);
    _bar->setTitle(title);

    _scaleChip->setVisible(s.scaleHeld);
    // With a single currency there is nothing to choose, so the dropdown stays hidden.
    const bool manyCurrencies = s.currencies.size() > 1;
    _barCurrency->setVisible(!s.loading && manyCurrencies);
    if (_barCurrency->isVisible())
        _barCurrency->update(s.currencies, s.cur ? s.cur->cid : 0);
    _tilesToggle->setVisible(s.saleSide());
    _tilesToggle->setChecked(s.tiles());
    // The drawer button belongs to type 22 only, and goes away when the setting says "none".
    _drawer->setVisible(s.iType == 22 && settings().drawerMode() != QStringLiteral("none"));
    _import->setVisible((s.iType == 20 || s.iType == 21) && !s.loading);
    // Holding is offered as long as the document has no stored head, and the button is enabled
    // once there is a line to hold.
    _hold->setVisible(!s.head && !s.loading);
    _hold->setEnabled(!s.lines.empty());
    // Printing and deleting both need a stored head. A read-only document keeps the print button
    // and loses the delete button.
    _print->setVisible(bool(s.head));
    _delete->setVisible(bool(s.head) && !_editor->readOnly());
}

// ---- Header

void InvoicePage::_buildHeader()
{
    const L& texts = l();
    const int type = _state->iType;
    _header = new QWidget;
    _header->setObjectName(QStringLiteral("invoiceHeader"));
    auto* column = new QVBoxLayout(_header);
    column->setContentsMargins(12, 8, 12, 4);
    column->setSpacing(8);

    auto* strip = new InvoiceStripFrame;
    // The tap only flips the state; the queued rebuild then shows or hides the fields and turns
    // the chevron.
    strip->onTap = [this] {
        _state->headerOpen = !_state->headerOpen;
        rebuild();
    };
    _strip = strip;
    _strip->setObjectName(QStringLiteral("invoiceStrip"));
    _strip->setCursor(Qt::PointingHandCursor);
    auto* stripColumn = new QVBoxLayout(_strip);
    stripColumn->setContentsMargins(12, 8, 12, 8);
    _stripTag = new ForeignTag(QString());
    _stripTag->setObjectName(QStringLiteral("invoiceForeign"));
    stripColumn->addWidget(_stripTag, 0, Qt::AlignLeading);
    auto* stripRow = new QHBoxLayout;
    _stripText = new InvoiceStripText;
    _stripText->setObjectName(QStringLiteral("invoiceStripText"));
    _stripChevron = new QLabel;
    stripRow->addWidget(_stripText, 1);
    stripRow->addWidget(_stripChevron);
    stripColumn->addLayout(stripRow);
    column->addWidget(_strip);

    _fields = new QWidget;
    auto* fields = new QVBoxLayout(_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    _fieldsTag = new ForeignTag(QString());
    _fieldsTag->setObjectName(QStringLiteral("invoiceForeign"));
    fields->addWidget(_fieldsTag, 0, Qt::AlignLeading);

    auto* dateRow = new QHBoxLayout;
    _date = new DateField(
        PageT::date.of(texts), _state->date,
        [this](const QDateTime& picked) {
            _state->date = picked;
            rebuild();
        },
        *_datePicker);
    _date->setObjectName(QStringLiteral("invoiceDate"));
    auto* toggle = new QWidget;
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(0);
    auto* group = new QButtonGroup(toggle);
    _cashButton = new QPushButton(PageT::cash.of(texts));
    _cashButton->setObjectName(QStringLiteral("invoiceCash"));
    _creditButton = new QPushButton(PageT::credit.of(texts));
    _creditButton->setObjectName(QStringLiteral("invoiceCredit"));
    // The button ids are the `howBill` values themselves: the loop gives cash 1 and credit 2, so
    // the order of the two buttons in it matters.
    int segment = 1;
    for (QPushButton* b : { _cashButton, _creditButton }) {
        b->setCheckable(true);
        b->setProperty("quvKind", QStringLiteral("segment"));
        b->setMinimumHeight(48);
        group->addButton(b, segment++);
        toggleRow->addWidget(b, 1);
    }
    // This signal comes from clicks, not from `setChecked`, so refreshing the buttons from the
    // state does not write back into it.
    connect(group, &QButtonGroup::idClicked, this, [this](int howBill) {
        _state->howBill = howBill;
        rebuild();
    });
    dateRow->addWidget(_date, 1);
    dateRow->addWidget(toggle, 1);
    fields->addLayout(dateRow);

    auto* partyRow = new QHBoxLayout;
    _partyCaption = new QLabel(_state->saleSide() ? PageT::customer.of(texts) : PageT::supplier.of(texts));
    _party = new QPushButton;
    _party->setObjectName(QStringLiteral("invoiceParty"));
    _party->setMinimumHeight(48);
    _party->setStyleSheet(QStringLiteral("text-align: start; padding: 0 12px;"));
    connect(_party, &QPushButton::clicked, this, &InvoicePage::_pickParty);
    _partyClear = new QToolButton;
    _partyClear->setObjectName(QStringLiteral("invoicePartyClear"));
    _partyClear->setIcon(quv::QuvSymbols::icon(quv::Sym::close, quv::C::ink()));
    _partyClear->setToolTip(PageT::clearParty.of(texts));
    _partyClear->setAutoRaise(true);
    _partyClear->setMinimumSize(48, 48);
    connect(_partyClear, &QToolButton::clicked, this, [this] {
        // With the party empty, `_partyText` shows the cash customer or cash supplier on the next
        // refresh.
        _state->party.reset();
        rebuild();
    });
    partyRow->addWidget(_partyCaption);
    partyRow->addWidget(_party, 1);
    partyRow->addWidget(_partyClear);
    fields->addLayout(partyRow);

    _store = new StoreField({}, std::nullopt, PageT::store.of(texts), [this](qint64 wid) {
        // The store goes into the state before the stock is read, because `loadStoreStock` takes
        // no argument and works from the state.
        _state->wid = wid;
        _editor->loadStoreStock();
        rebuild();
    });
    _store->setObjectName(QStringLiteral("invoiceStore"));
    fields->addWidget(_store);

    auto* currencyRow = new QHBoxLayout;
    _currency = new CurrencyField(0, [this](const db::Currency& c) { _editor->changeCurrency(c, true); });
    _currency->setObjectName(QStringLiteral("invoiceCurrencyField"));
    _payMethod = new PayMethodField(0, [this](qint64 payId) {
        _state->payId = payId;
        rebuild();
    });
    _payMethod->setObjectName(QStringLiteral("invoicePayMethod"));
    currencyRow->addWidget(_currency, 1);
    currencyRow->addWidget(_payMethod, 1);
    fields->addLayout(currencyRow);

    RateFieldOptions rateOptions;
    rateOptions.onChanged = [this](double rate) { _editor->rateTyped(rate); };
    rateOptions.tinted = true;
    _rate = new RateField(&texts, rateOptions);
    _rate->setObjectName(QStringLiteral("invoiceRate"));
    fields->addWidget(_rate);

    _deliveryRow = new QWidget;
    auto* deliveryRow = new QHBoxLayout(_deliveryRow);
    deliveryRow->setContentsMargins(0, 0, 0, 0);
    auto* deliveryColumn = new QVBoxLayout;
    deliveryColumn->addWidget(new QLabel(PageT::delivery.of(texts)));
    _delivery = new QComboBox;
    _delivery->setObjectName(QStringLiteral("invoiceDelivery"));
    _delivery->setMinimumHeight(40);
    deliveryColumn->addWidget(_delivery);
    // `activated` reports the user's choice only; refilling the box in `_refreshHeader` therefore
    // leaves `deliveryId` as it is.
    connect(_delivery, &QComboBox::activated, this, [this](int index) {
        _state->deliveryId = _delivery->itemData(index).toLongLong();
        rebuild();
    });
    NumFieldOptions feeOptions;
    feeOptions.onChanged = [this](std::optional<double>) {
        // The text as typed is kept, not the parsed number, so a half-typed amount is not
        // rewritten by the rebuild that follows.
        _state->deliveryFeeCtl = _deliveryFee->text();
        rebuild();
    };
    _deliveryFee = new NumField(&texts, PageT::deliveryFee.of(texts), feeOptions);
    _deliveryFee->setObjectName(QStringLiteral("invoiceDeliveryFee"));
    deliveryRow->addLayout(deliveryColumn, 3);
    deliveryRow->addWidget(_deliveryFee, 2);
    fields->addWidget(_deliveryRow);

    _link = new QPushButton;
    _link->setObjectName(QStringLiteral("invoiceLink"));
    _link->setMinimumHeight(48);
    _link->setStyleSheet(QStringLiteral("text-align: start; padding: 0 12px;"));
    connect(_link, &QPushButton::clicked, this, [this] { _editor->pickReturnLink(); });
    fields->addWidget(_link);

    _note = new QLineEdit;
    _note->setObjectName(QStringLiteral("invoiceNote"));
    _note->setPlaceholderText(PageT::note.of(texts));
    _note->setMinimumHeight(40);
    // The note does not rebuild: the strip shows it from the next rebuild.
    connect(_note, &QLineEdit::textEdited, this, [this](const QString& text) { _state->noteCtl = text; });
    fields->addWidget(_note);
    column->addWidget(_fields);
    (void)type;
}

QString InvoicePage::_partyText() const
{
    const InvoiceState& s = *_state;
    if (s.party)
        return s.party->aNa;
    return s.saleSide() ? PageT::cashCustomer.of(l()) : PageT::cashSupplier.of(l());
}

std::optional<QString> InvoicePage::_foreignText() const
{
    return foreignText(_state->cur, _state->fallbackSymbol(), _state->rate);
}

// A cash sale with no party, foreign tag, delivery or note, in a single store, gives four parts:
// payment kind, cash customer, currency symbol and date. The order of the statements is the order
// on the strip.
QString InvoicePage::_summaryStrip() const
{
    const InvoiceState& s = *_state;
    const L& texts = l();
    QStringList parts;
    parts << (s.howBill == 2 ? PageT::credit.of(texts) : PageT::cash.of(texts));
    // Names and the note in either script are set apart, so that the parts keep their order.
    parts << (s.party ? firstStrongIsolate(s.party->aNa) : _partyText());
    // The symbol is listed only when no foreign tag stands above the text.
    if (!_foreignText())
        parts << s.docSymbol();
    // Left to right in both languages, whatever stands beside it.
    parts << ltrIsolate(Fmt::date(s.date));
    if (s.stores.size() > 1)
        parts << firstStrongIsolate(storeName(s.stores, s.wid.value_or(0)));
    if (s.saleSide() && s.deliveryId != 0)
        parts << PageT::deliveryFee.of(texts) + u' ' + Fmt::money(s.deliveryAmount());
    if ((s.iType == 21 || s.iType == 23) && s.retGuid)
        parts << PageT::linkedInvoice.of(texts);
    if (!s.noteCtl.trimmed().isEmpty())
        parts << PageT::note.of(texts) + QStringLiteral(": ") + firstStrongIsolate(s.noteCtl.trimmed());
    return parts.join(QStringLiteral("  ·  "));
}

QString InvoicePage::summaryText() const
{
    // `isHidden` asks about the strip alone, so the summary can be read even while the page itself
    // is not on the screen.
    return _strip && !_strip->isHidden() ? static_cast<InvoiceStripText*>(_stripText)->summary() : QString();
}

bool InvoicePage::headerFieldsShown() const
{
    // A header without a parent has been built but not yet arranged, and its fields do not count
    // as shown.
    return _fields && !_fields->isHidden() && _header && _header->parentWidget();
}

void InvoicePage::_pickParty()
{
    // Shared between the steps, because the picker takes the source by reference and answers long
    // after this function has returned.
    auto source = std::make_shared<AppPartySource>(db());
    const int kind = _state->saleSide() ? 1 : 2;
    flow()
        .then([this, source, kind] { return pickParty(control(), *source, kind); })
        .then([this, source](const std::optional<PartyEntry>& picked) {
            // Ends the flow, so a picker closed without a choice leaves the current party in
            // place.
            if (!picked)
                throw Flow::Stop();
            // The picked entry serves only for its id; the full party is read from the database,
            // and if none is found the document's party stays.
            return db().ledger().partyById(picked->mid);
        })
        .then([this](const std::optional<db::Party>& party) {
            if (party)
                _editor->setParty(party);
        })
        .start();
}

void InvoicePage::_lookUpLink()
{
    const std::optional<QString>& link = _state->retGuid;
    // Called from each refresh that shows the link, so the guid looked up last is remembered and
    // one guid is read once. It is noted before the answer comes, which also keeps refreshes
    // during the read from starting another.
    if (_linkLooked == link)
        return;
    _linkLooked = link;
    _linkText.clear();
    if (!link || link->isEmpty())
        return;
    // A copy, because `link` refers to the state, and that may change before the answer arrives.
    const QString wanted = *link;
    act(db().posting().invoiceByGuid(wanted), [this, wanted](const std::optional<db::InvoiceHead>& head) {
        // The user may have picked another link during the read; that one has its own lookup, and
        // this late answer must not replace its text.
        if (_state->retGuid != wanted)
            return;
        _linkText = head
            ? u'#' + QString::number(head->iNum) + QStringLiteral("  ·  ") + Fmt::date(head->iDate)
            : QString();
        // This leads back into `_lookUpLink`, which finds the same guid already looked up and
        // returns, so the two do not call each other without end.
        _refreshHeader();
    });
}

void InvoicePage::_refreshHeader()
{
    const InvoiceState& s = *_state;
    const L& texts = l();
    // A wide page without tiles has no strip and keeps the fields open. In the other cases, narrow
    // or with tiles, the strip is shown and the fields appear only while `headerOpen` is set.
    const bool stripShown = !s.wide() || s.tiles();
    const bool fieldsShown = s.headerOpen || (s.wide() && !s.tiles());
    const std::optional<QString> foreign = _foreignText();

    _strip->setVisible(stripShown);
    if (stripShown) {
        _stripTag->setVisible(bool(foreign));
        if (foreign)
            _stripTag->setText(*foreign);
        static_cast<InvoiceStripText*>(_stripText)->setSummary(_summaryStrip());
        const char32_t chevron = s.headerOpen ? quv::Sym::expandLess : char32_t(0xE5CF);
        _stripChevron->setPixmap(quv::QuvSymbols::pixmap(chevron, quv::C::muted(), 24, devicePixelRatioF()));
        _strip->setProperty("credit", s.howBill == 2);
        // The rule names the strip by its object name; without that, the border and background
        // would also fall on the labels inside it.
        _strip->setStyleSheet(s.howBill == 2
                ? QStringLiteral(
                    "#invoiceStrip { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(quv::tavloTheme().scheme.tertiaryContainer.name(),
                          invoiceAmberLine().name(QColor::HexArgb))
                : QStringLiteral(
                    "#invoiceStrip { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(quv::tavloTheme().scheme.surface.name(),
                          quv::tavloTheme().scheme.outlineVariant.name()));
    }

    _fields->setVisible(fieldsShown);
    // Hidden fields are not filled and may hold old values; opening the header queues a rebuild,
    // which comes through here again and fills them.
    if (!fieldsShown)
        return;
    // True just when the strip is hidden, and since the strip has a tag of its own, the foreign
    // text shows once.
    _fieldsTag->setVisible(bool(foreign) && s.wide() && !s.tiles());
    if (foreign)
        _fieldsTag->setText(*foreign);
    _date->setValue(s.date);
    _cashButton->setChecked(s.howBill != 2);
    _creditButton->setChecked(s.howBill == 2);
    _party->setText(_partyText());
    _partyClear->setVisible(bool(s.party));

    _store->setVisible(s.stores.size() > 1);
    if (s.stores.size() > 1)
        _store->update(s.stores, s.wid);
    _currency->setCid(s.cur ? s.cur->cid : 0);
    // Paying on credit takes no payment method, so the field shows for 1, cash.
    _payMethod->setVisible(s.howBill == 1);
    if (s.howBill == 1)
        _payMethod->setNatId(s.payId);

    // The main currency needs no rate, and a document without a currency counts as not foreign.
    const bool foreignCur = s.cur && s.cur->isMain != 1;
    _rate->setVisible(foreignCur);
    if (foreignCur)
        _rate->update(s.rate, s.docSymbol(), s.fallbackSymbol());

    const bool deliveryShown = s.saleSide() && !s.deliveryMethods.empty();
    _deliveryRow->setVisible(deliveryShown);
    if (deliveryShown) {
        // Filled anew on each refresh, with the "none" entry at index 0 and id 0. With methods 5
        // and 8 and `deliveryId` 8, the entries stand at 0, 1 and 2, and `count() - 1` right after
        // adding 8 gives 2. An id not in the list shows as none, while the state keeps it.
        _delivery->clear();
        _delivery->addItem(PageT::none.of(texts), qint64(0));
        int chosen = 0;
        for (const db::PayMethod& m : s.deliveryMethods) {
            _delivery->addItem(m.aNa, m.natId);
            if (m.natId == s.deliveryId)
                chosen = _delivery->count() - 1;
        }
        _delivery->setCurrentIndex(chosen);
        if (_deliveryFee->text() != s.deliveryFeeCtl)
            _deliveryFee->setText(s.deliveryFeeCtl);
        // Without a delivery method the fee cannot be edited, though its text stays.
        _deliveryFee->setEnabled(s.deliveryId != 0);
    }

    const bool linkShown = s.iType == 21 || s.iType == 23;
    _link->setVisible(linkShown);
    if (linkShown) {
        // Comes before the text is set, since it clears `_linkText` when the link has changed; the
        // old invoice's number would otherwise stay on the button. An empty text covers no link, a
        // read still running and an invoice not found.
        _lookUpLink();
        _link->setText(PageT::linkedInvoice.of(texts) + QStringLiteral(":  ")
            + (_linkText.isEmpty() ? PageT::none.of(texts) : _linkText));
    }
    // Setting equal text would still move the cursor to the end, in the middle of the user's
    // typing.
    if (_note->text() != s.noteCtl)
        _note->setText(s.noteCtl);
}

// ---- Code entry and lines

void InvoicePage::_buildCodeEntry()
{
    const L& texts = l();
    _codeRow = new QWidget;
    _codeRow->setObjectName(QStringLiteral("invoiceCodeRow"));
    auto* row = new QHBoxLayout(_codeRow);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(4);
    _code = new QLineEdit;
    _code->setObjectName(QStringLiteral("invoiceCode"));
    // Codes are typed left to right, also when the page runs right to left.
    _code->setLayoutDirection(Qt::LeftToRight);
    _code->setPlaceholderText(PageT::codeEntry.of(texts));
    _code->setAccessibleName(PageT::codeEntry.of(texts));
    _code->setMinimumHeight(48);
    connect(_code, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Kept up with the typing, since `rebuildNow` writes `codeCtl` into the field and would
        // otherwise wipe what was typed. Only beside the tile panel does the text also serve as
        // the search, which needs a rebuild at each key.
        _state->codeCtl = text;
        if (_state->tiles() && _state->wide())
            rebuild();
    });
    auto submit = [this] {
        // Text put in by the program does not raise `textEdited`, so the field is read once more
        // before the code is submitted.
        _state->codeCtl = _code->text();
        _lines->submitCode();
        // Shows at once what `submitCode` left in the state, without waiting for a queued rebuild.
        _code->setText(_state->codeCtl);
    };
    connect(_code, &QLineEdit::returnPressed, this, submit);
    _addItem = barButton({ 0xE8B6, PageT::addItem.of(texts), QStringLiteral("invoiceAddItem") });
    connect(_addItem, &QToolButton::clicked, this, [this] { _lines->search(); });
    // The arrow points forward: to the right in English, to the left in Arabic.
    const char32_t forward = layoutDirection() == Qt::RightToLeft ? 0xE5C4 : 0xE5C8;
    _submit = barButton({ forward, PageT::codeEntry.of(texts), QStringLiteral("invoiceSubmitCode") });
    connect(_submit, &QToolButton::clicked, this, submit);
    row->addWidget(_code, 1);
    row->addWidget(_addItem);
    row->addWidget(_submit);
}

void InvoicePage::_refreshLines()
{
    // The cards are made anew: a focused one hands the focus to its successor.
    std::optional<quint64> focusedKey;
    // Noted before the old cards are hidden, because hiding a focused widget takes the focus away
    // from it.
    if (auto* focused = qobject_cast<LineCard*>(QApplication::focusWidget());
        focused && _linesBox->isAncestorOf(focused))
        focusedKey = focused->lineKey();
    while (QLayoutItem* item = _linesColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop; hidden now, the old cards do not show beside the
            // new ones until then.
            w->hide();
            w->deleteLater();
        }
        // `takeAt` gives up the layout item but does not free it. Stretches come through here too,
        // with no widget.
        delete item;
    }
    const InvoiceState& s = *_state;
    if (s.lines.empty()) {
        auto* hint
            = new HintText(&l(), PageT::emptyLines.of(l()), {}, nullptr, std::nullopt, Qt::AlignCenter);
        hint->setObjectName(QStringLiteral("invoiceEmptyHint"));
        _linesColumn->addStretch(1);
        _linesColumn->addWidget(hint);
        _linesColumn->addStretch(1);
        hint->show();
        // The focused card's line is gone, so the focus returns to the code field and the next
        // scan lands there.
        if (focusedKey)
            _code->setFocus(Qt::OtherFocusReason);
        // Back to zero, so that the next first line counts as an added one.
        _linesShown = 0;
        _toNewest = false;
        return;
    }
    // Added up once for the whole list and handed to each card.
    const std::map<qint64, double> taken = s.takenByItem();
    LineCard* refocus = nullptr;
    for (int i = 0; i < int(s.lines.size()); ++i) {
        auto* card = new LineCard(*_state, *_lines, s.lines[size_t(i)], taken);
        _linesColumn->addWidget(card);
        // A layout shows a newly added child only in a later turn; shown here, the card can take
        // the focus below at once.
        card->show();
        if (focusedKey && card->lineKey() == *focusedKey)
            refocus = card;
    }
    _linesColumn->addStretch(1);
    if (refocus)
        refocus->setFocus(Qt::OtherFocusReason);
    else if (focusedKey)
        _code->setFocus(Qt::OtherFocusReason);
    // The line just scanned shows, even when the header and the older lines scroll away for it;
    // after the scroll area has laid the new cards out.
    _toNewest = s.lines.size() > _linesShown;
    _linesShown = s.lines.size();
    if (_toNewest && _linesScroll)
        _linesScroll->verticalScrollBar()->setValue(_linesScroll->verticalScrollBar()->maximum());
}

QScrollArea* InvoicePage::_scrollOfLines(QWidget* inside)
{
    QScrollArea* scroll = invoiceScroll(inside);
    _linesScroll = scroll;
    // The new lines are laid out after the build: the end is known once the range grows.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, scroll](int, int max) {
        // The scroll area of an earlier arrangement lives until its deferred deletion, so only the
        // current one follows its range.
        if (_toNewest && _linesScroll == scroll)
            scroll->verticalScrollBar()->setValue(max);
    });
    return scroll;
}

// Done after each refresh, because the cards are new every time and the order has to run through
// them: code, lines, discount, paid amounts, then the two save buttons.
void InvoicePage::_chainTabs()
{
    QList<QWidget*> chain { _code };
    for (int i = 0; i < _linesColumn->count(); ++i) {
        // The stretch at the end of the column has no widget, and the empty hint is no card; the
        // cast passes over both.
        if (auto* card = qobject_cast<LineCard*>(_linesColumn->itemAt(i)->widget()))
            chain << card;
    }
    // The panel may have no discount field to offer; the chain then goes straight on to the paid
    // amounts.
    if (NumField* discount = _totals->discountField())
        chain << discount->input();
    for (const PaidRowsBlock::Row& row : _totals->paidRows()->rows())
        chain << row.amount->input();
    chain << _totals->saveButton() << _totals->savePrintButton();
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// ---- Arrangement

InvoicePage::Arrangement InvoicePage::arrangement() const
{
    // `_arrangement` can already name the coming layout while the document is still being read, as
    // the pieces are placed behind the loading view.
    return _state->loading ? Arrangement::Loading : _arrangement;
}

InvoicePage::Arrangement InvoicePage::_wantedArrangement() const
{
    if (_state->wide())
        return _state->tiles() ? Arrangement::TilesWide : Arrangement::Wide;
    // A narrow page has this one arrangement, with the tiles setting on or off.
    return Arrangement::Narrow;
}

// The order counts: the pieces are detached first, because the old `_content` deletes whatever is
// still inside it. Then come the new container, the ticket bar and the branch that fills it.
void InvoicePage::_arrange(Arrangement arrangement)
{
    // The pieces outlive the containers: each arrangement puts them in new ones.
    for (QWidget* piece : std::initializer_list<QWidget*> { _header, _codeRow, _linesBox, _totals,
             static_cast<QWidget*>(_tilePanel), static_cast<QWidget*>(_ticketBar) })
        invoiceDetach(piece);
    if (_content) {
        // Taken out of the layout now, since it lives on until the event loop deletes it and would
        // otherwise share the page's height with its successor.
        _column->removeWidget(_content);
        _content->deleteLater();
        _content = nullptr;
    }
    _arrangement = arrangement;
    // Every container joins the page before anything goes into it: a widget moved under a new
    // parent has its style sheet matched anew, with all it holds, so each piece moves once,
    // straight into its place.
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("invoiceContent"));
    // Behind the loading view until the document is in. Hidden before it has a parent: shown
    // without one it would become a window of its own.
    if (_state->loading)
        _content->hide();
    _column->addWidget(_content, 1);
    QVBoxLayout* column = invoiceColumn(_content);
    if (_state->ticketMode()) {
        if (!_ticketBar) {
            _ticketBar = new TicketBar(
                22, _state->ticketId, [this](std::optional<qint64> hid) { _tickets->switchTicket(hid); },
                [this](const db::HeldInvoice& row) { _tickets->deleteTicket(row); });
            _ticketBar->setObjectName(QStringLiteral("invoiceTicketBar"));
        }
        column->addWidget(_ticketBar);
        // Detaching hid the bar, so a bar carried over from the last arrangement has to be shown
        // again.
        _ticketBar->show();
    } else if (_ticketBar) {
        // Detached above, the bar has no container left that would delete it.
        _ticketBar->deleteLater();
        _ticketBar = nullptr;
    }

    // The lines' scroll area, in place before its column is filled.
    const auto scrolledColumn = [this](QBoxLayout* into) {
        auto* scrolled = new QWidget;
        into->addWidget(_scrollOfLines(scrolled), 1);
        QVBoxLayout* inside = invoiceColumn(scrolled);
        // The header goes first inside the scroll area, so in all three arrangements it scrolls
        // away with the lines.
        inside->addWidget(_header);
        return inside;
    };

    if (arrangement == Arrangement::TilesWide) {
        // Made at the first wide arrangement with tiles and kept from then on.
        if (!_tilePanel) {
            TileInputs inputs;
            inputs.onTap = [this](const db::ItemView& item) { return _lines->tapTile(item); };
            inputs.qtyOf = [this](const db::ItemView& item) { return _state->inInvoice(item); };
            inputs.priceOf = [this](const db::ItemView& item) { return _state->tilePrice(item); };
            inputs.stockOf = [this](const db::ItemView& item) { return _state->stockOf(item); };
            inputs.takesOut = _state->takesOutStock();
            // The query and `takesOut` are values copied here, while quantity, price and stock are
            // functions asked when needed. Later queries reach the panel through `setQuery` in
            // `rebuildNow`.
            inputs.query = _state->codeCtl;
            inputs.onClearQuery = [this] {
                _state->codeCtl.clear();
                rebuild();
            };
            _tilePanel = new ItemTilePanel(std::move(inputs));
            _tilePanel->setObjectName(QStringLiteral("invoiceTilePanel"));
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        column->addLayout(row, 1);
        auto* start = new QVBoxLayout;
        row->addLayout(start, 1);
        start->addWidget(_codeRow);
        start->addWidget(_tilePanel, 1);
        auto* end = new QWidget;
        invoiceRaised(row, 400)->addWidget(end, 1);
        QVBoxLayout* endColumn = invoiceColumn(end);
        QVBoxLayout* scrolled = scrolledColumn(endColumn);
        scrolled->addWidget(_linesBox);
        scrolled->addStretch(1);
        // Below the scroll area rather than in it, so the totals stay in sight however many lines
        // there are.
        endColumn->addWidget(_totals);
    } else if (arrangement == Arrangement::Wide) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        column->addLayout(row, 1);
        QVBoxLayout* scrolled = scrolledColumn(row);
        scrolled->addWidget(_codeRow);
        scrolled->addWidget(_linesBox);
        scrolled->addStretch(1);
        auto* totalsBox = new QWidget;
        // Here the totals have a scroll area of their own, so the lines and the totals move
        // independently.
        invoiceRaised(row, 380)->addWidget(invoiceScroll(totalsBox), 1);
        auto* totalsColumn = new QVBoxLayout(totalsBox);
        totalsColumn->setContentsMargins(0, 0, 0, 0);
        totalsColumn->addWidget(_totals);
        totalsColumn->addStretch(1);
    } else {
        QVBoxLayout* scrolled = scrolledColumn(column);
        scrolled->addWidget(_codeRow);
        scrolled->addWidget(_linesBox);
        scrolled->addStretch(1);
        invoiceRaised(column, 0)->addWidget(_totals, 1);
    }
    for (QWidget* piece : { _header, _codeRow, _linesBox, static_cast<QWidget*>(_totals) })
        piece->show();
    if (_tilePanel && arrangement == Arrangement::TilesWide) {
        _tilePanel->show();
    } else if (_tilePanel) {
        // Kept under the page, hidden, for the next wide arrangement: its streams go on answering
        // (a saved item, new group counts), and what they draw finds the scope through the page.
        _tilePanel->setParent(this);
        _tilePanel->hide();
    }
    // Matched against the style sheet now rather than in the turn that shows it.
    _content->ensurePolished();
}

void InvoicePage::_arrangeIfStale()
{
    _buildPieces();
    const bool ticketBarWanted = _state->ticketMode();
    // Three things call for a new arrangement: none exists yet, the width or the tiles setting
    // wants another, or the ticket bar has to come or go. Otherwise the containers stay and only
    // their contents are refreshed.
    if (!_content || _wantedArrangement() != _arrangement || ticketBarWanted != bool(_ticketBar))
        _arrange(_wantedArrangement());
}

// ---- Rebuild

void InvoicePage::rebuild()
{
    // However many changes are reported in one turn, a single run is queued. An operation may
    // therefore signal after each small step without the cards being made again each time.
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    // The page is the timer's context, so a page destroyed in the meantime gets no call.
    QTimer::singleShot(0, this, &InvoicePage::rebuildNow);
}

void InvoicePage::rebuildNow()
{
    // Cleared before the work, so a change reported during the refresh queues another run instead
    // of being lost.
    _rebuildPending = false;
    // A page on its way out (the save that ended it lifts its guard first) shows nothing more.
    if (closing())
        return;
    InvoiceState& s = *_state;
    _refreshAppBar();
    _loadingView->setVisible(s.loading);
    if (s.loading) {
        if (_content)
            _content->hide();
        // The pieces may not exist yet at this point, and the lines below use them without a test.
        return;
    }
    _arrangeIfStale();
    _content->show();
    _refreshHeader();
    if (_code->text() != s.codeCtl)
        _code->setText(s.codeCtl);
    const bool tileSheet = s.tiles() && !s.wide();
    _addItem->setIcon(quv::QuvSymbols::icon(tileSheet ? char32_t(0xE9B0) : char32_t(0xE8B6), quv::C::ink()));
    _refreshLines();
    _totals->refresh();
    // After the lines and the totals, since it links the new cards and the current paid rows.
    _chainTabs();
    // A panel kept hidden for later is left alone; it gets the current query here when its
    // arrangement returns.
    if (_tilePanel && _arrangement == Arrangement::TilesWide) {
        _tilePanel->setQuery(s.codeCtl);
        _tilePanel->rebuild();
    }
    if (_ticketBar)
        _ticketBar->setCurrent(s.ticketId);
    _postDisplay();
}

void InvoicePage::_postDisplay()
{
    // Nothing is posted unless the display is held, nor while loading, when the cart is not
    // complete.
    if (!_state->displayHeld || _state->loading)
        return;
    // Moved on to the display service: a cart change copies no line.
    CartSnapshot cart = _state->snapshot(_state->docSymbol());
    QPointer<InvoicePage> self(this);
    // Posted in a later turn, so the refresh itself does not wait for it. The lambda is mutable
    // because it moves the cart out of its capture.
    QTimer::singleShot(0, this, [self, cart = std::move(cart)]() mutable {
        // A page no longer visible by then posts nothing, so it cannot replace what another page
        // has put on the display.
        if (self && self->isVisible())
            CustDisplay::instance().post(std::move(cart));
    });
}

} // namespace tavlo
