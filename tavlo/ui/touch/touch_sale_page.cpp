/*
 * Runs a sale on a touch screen. Tiles, scans and chips change one state object, `_s`, and then
 * ask for a rebuild, which draws the widgets from that state on the next turn of the event loop.
 * Work that needs the database, a dialog or a scan runs as a flow of steps, so the state may have
 * changed by the time an answer arrives. `load` takes the scale and the customer display, the
 * destructor gives them back, and a cart still filled when the page is popped is stored as a held
 * ticket.
 */
#include "tavlo/ui/touch/touch_sale_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/l10n/touch_sale_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/scan_page.h"
#include "tavlo/ui/controls/touch_button.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/sale/scale_chip.h"
#include "tavlo/ui/sale/ticket_bar.h"
#include "tavlo/ui/sale/weight_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/item_tile_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace TouchT = TouchSaleTexts;

namespace {

constexpr int touchTarget = TouchButton::target;
// A chip and, under it when the chips overflow, the strip's scroll bar.
constexpr int touchStripHeight = touchTarget + 12;
constexpr char32_t touchScanGlyph = 0xF206;
constexpr char32_t touchWeighedGlyph = 0xEB5F;
constexpr char32_t touchCheckoutGlyph = 0xEB88;

} // namespace

// Builds the widgets once and ties them to the state by callbacks. Later rebuilds change only
// texts, icons, visibility and the chips, so widget pointers other than those of the chips stay
// valid as long as the page.
TouchSalePage::TouchSalePage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("touchSalePage"));
    // Held in a replaceable function: `_scan` gets its code from here and knows nothing of the
    // scan page.
    scanCode = [](const ControlContext& ctx) { return ScanPage::scan(ctx); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Starts without currencies. `rebuildNow` hands over the list that `_initCurrency` reads, and
    // shows the box only when there are at least two to choose from.
    _currency = new CurrencyDropdown(
        {}, 0, [this](const db::Currency& c) { _changeCurrency(c); }, true);
    _currency->setObjectName(QStringLiteral("touchCurrency"));
    _currency->combo()->setMinimumHeight(touchTarget);
    _currency->hide();
    _scanButton = new QToolButton;
    _scanButton->setObjectName(QStringLiteral("touchScan"));
    _scanButton->setAutoRaise(true);
    _scanButton->setIconSize(QSize(24, 24));
    _scanButton->setMinimumSize(48, 48);
    connect(_scanButton, &QToolButton::clicked, this, [this] { act(_scan(), [] {}); });
    _scaleChip = new ScaleChip;
    _scaleChip->hide();
    _bar = new quv::QuvAppBar(
        TouchT::title.of(l()), quv::QuvAppBarOptions().withActions({ _scaleChip, _currency, _scanButton }));
    _bar->setObjectName(QStringLiteral("touchAppBar"));
    _bar->setBackVisible(true);
    _bar->backButton()->setMinimumSize(touchTarget, touchTarget);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _ticketBar = new TicketBar(
        22, std::nullopt, [this](std::optional<qint64> hid) { _switch(hid); },
        [this](const db::HeldInvoice& row) { _deleteTicket(row); });
    _ticketBar->setObjectName(QStringLiteral("touchTicketBar"));
    _ticketBar->setTouchSized(true);
    column->addWidget(_ticketBar);

    TileInputs inputs;
    // A tile tapped while the state is busy gets a finished future and adds no line.
    inputs.onTap
        = [this](const db::ItemView& item) { return _s.busy ? QtFuture::makeReadyFuture() : _add(item); };
    inputs.qtyOf = [this](const db::ItemView& item) { return _s.qtyOf(item); };
    inputs.priceOf = [this](const db::ItemView& item) { return _s.basePrice(item); };
    inputs.stockOf = [this](const db::ItemView& item) { return _s.stockOf(item); };
    inputs.takesOut = true;
    _tiles = new ItemTilePanel(std::move(inputs));
    _tiles->setObjectName(QStringLiteral("touchTilePanel"));
    _tiles->setTouchSized(true);
    column->addWidget(_tiles, 1);

    // The raised bottom panel: cart strip, foreign tag and summary row.
    auto* panel = new QFrame;
    _panel = panel;
    panel->setObjectName(QStringLiteral("touchPanel"));
    panel->setStyleSheet(
        QStringLiteral("#touchPanel { background: %1; }").arg(quv::tavloTheme().scheme.surface.name()));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setColor(quv::panelShadow());
    shadow->setBlurRadius(16);
    shadow->setOffset(0, -2);
    panel->setGraphicsEffect(shadow);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 8, 12, 8);
    panelColumn->setSpacing(6);

    _strip = new QScrollArea;
    _strip->setObjectName(QStringLiteral("touchCartStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    // Fixed, with room for the scroll bar, so the panel does not change height when the chips
    // begin to overflow.
    _strip->setFixedHeight(touchStripHeight);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setWidgetResizable(true);
    _stripRow = new QWidget;
    _stripLayout = new QHBoxLayout(_stripRow);
    _stripLayout->setContentsMargins(0, 0, 0, 0);
    _stripLayout->setSpacing(6);
    // The stretch has to stay last: chips are inserted by index in front of it, and it takes up
    // the spare width so that they stay together at the start.
    _stripLayout->addStretch(1);
    _strip->setWidget(_stripRow);
    _strip->hide();
    panelColumn->addWidget(_strip);

    _foreign = new ForeignTag(QString());
    _foreign->setObjectName(QStringLiteral("touchForeign"));
    _foreign->hide();
    auto* tagRow = new QHBoxLayout;
    tagRow->setContentsMargins(0, 0, 0, 0);
    tagRow->addWidget(_foreign);
    tagRow->addStretch(1);
    panelColumn->addLayout(tagRow);

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(8);
    _summary = new QLabel;
    _summary->setObjectName(QStringLiteral("touchSummary"));
    QFont bold = _summary->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    _summary->setFont(bold);
    summaryRow->addWidget(_summary, 1);
    _clearButton = new TouchButton(touchTarget);
    _clearButton->setObjectName(QStringLiteral("touchClear"));
    _clearButton->setProperty("quvKind", QStringLiteral("text"));
    connect(_clearButton, &QPushButton::clicked, this, [this] { _clear(); });
    summaryRow->addWidget(_clearButton);
    _checkoutButton = new TouchButton(44);
    _checkoutButton->setObjectName(QStringLiteral("touchCheckout"));
    _checkoutButton->setProperty("quvKind", QStringLiteral("filled"));
    connect(_checkoutButton, &QPushButton::clicked, this, [this] { _checkout(); });
    summaryRow->addWidget(_checkoutButton);
    panelColumn->addLayout(summaryRow);
    column->addWidget(panel);

    // Called directly, so the page has its texts and visibility before it is first painted. It
    // must come last, because it uses the widgets made above.
    rebuildNow();
}

TouchSalePage::~TouchSalePage()
{
    // The flag is set only where `load` acquires the scale, so the release here matches that one
    // acquire. The display below follows the same rule.
    if (_s.scaleHeld) {
        _s.scaleHeld = false;
        ScaleLive::instance().release();
    }
    if (_s.displayHeld) {
        _s.displayHeld = false;
        CustDisplay::instance().release();
    }
    // The widgets and the pending steps refer to the state: they go before it.
    const QObjectList kids = children();
    // Each delete takes the child out of the page's own list, so the loop walks a copy. Left to
    // the base class, the children would be deleted only after `_s` and the other members are
    // gone.
    for (QObject* kid : kids)
        delete kid;
}

// ---- Opening and leaving

void TouchSalePage::load()
{
    // A repeated call does nothing; otherwise the devices would be acquired twice and released
    // once.
    if (_s.started)
        return;
    _s.started = true;
    Settings& st = settings();
    if (st.scaleMode() == QLatin1String("device")) {
        _s.scaleHeld = true;
        ScaleLive::instance().acquire(ScaleDeviceConfig::fromSettings(st));
        // The scale chip's visibility follows `scaleHeld`, which has just changed.
        rebuild();
    }
    if (CustDisplay::wanted(st)) {
        _s.displayHeld = true;
        CustDisplay::instance().acquire(&st);
    }
    // After the first frame, so that neither the check nor the reads delay the screen.
    QTimer::singleShot(0, this, [this] {
        HwWatch::instance().saleOpened(&settings());
        // The currencies come first, and the stock levels follow from the same flow.
        act(_initCurrency(), [] {});
    });
    if (Navigator* nav = Navigator::of(this)) {
        // The signal reports other pages too, hence the comparison: a page popped from above this
        // one must not store the cart.
        connect(nav, &Navigator::popped, this, [this](QWidget* page) {
            if (page == this)
                _leavePage();
        });
    }
}

void TouchSalePage::_leavePage()
{
    // An empty cart has nothing to hold.
    if (_s.cart.empty())
        return;
    // The screen is going: the write is started and not waited for.
    const QString text = HeldTicket::encode(_s.toJson());
    // A cart opened from a ticket is written back under that ticket's id; one without an id
    // becomes a new held invoice. The new invoice's result is dropped, so that both branches have
    // the same type.
    QFuture<void> write = _s.ticketId ? db().posting().updateHeld(*_s.ticketId, text)
                                      : QFuture<void>(db().posting().holdInvoice(22, QString(), text));
    // Belongs to the application and not to the page, which may be deleted before the write is
    // answered; a failure can then still be reported.
    Flow(QCoreApplication::instance(), [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([write] { return write; }) // a failure reaches the error bar; no answer failed nowhere
        .start();
}

// ---- The cart

QString TouchSalePage::symbol() const
{
    return Money::symbol(_s.cur, settings().currency());
}

// Read from the settings at each scan, so a change there counts from the next code on. With scale
// labels switched off the list is empty and leaves `tryParse` no pattern to match.
std::vector<ScalePattern> TouchSalePage::_patterns() const
{
    const Settings& st = settings();
    if (!st.scaleLabels())
        return {};
    return ScalePattern::decodeList(st.scalePatterns());
}

QFuture<QString> TouchSalePage::_unitName(const db::ItemView& item)
{
    // Takes the first unit of the item. An item without units gets an empty name, and weighing
    // goes on all the same.
    return thenOn(db().catalogue().unitOptions(item), this, [](const std::vector<db::UnitOption>& units) {
        return units.empty() ? QString() : units.front().name;
    });
}

// Adds a line at the given price, or at the item's base price when none is given. This is the
// common end of tile taps, scanned codes and scale labels.
QFuture<void> TouchSalePage::_add(
    const db::ItemView& item, std::optional<double> price, std::optional<double> qty)
{
    const double p = price ? *price : _s.basePrice(item);
    // A given quantity settles a weighed item too: a label that yields 1.25 adds 1.25 at once,
    // while a tap on the same item's tile goes on to weighing. An item that is not weighed counts
    // as 1 unless told otherwise.
    if (!TouchSaleState::weighed(item) || qty) {
        _s.addLine(item, qty.value_or(1), p);
        rebuild();
        return QtFuture::makeReadyFuture();
    }
    // The steps hold their own copies of the item, since the caller's reference may be gone when
    // the weight arrives.
    return _partFlow()
        .then([this, item] { return _unitName(item); })
        .then([this, item, p](const QString& unit) {
            // The live scale's stable weight, or the dialog's; none when it was left.
            return weightFor(control(), item, symbol(), unit, p, _s.rate);
        })
        .then([this, item](const std::optional<Weighed>& weighed) {
            if (weighed) {
                // The weighing answers with both quantity and price, so the price may differ from
                // the `p` it was offered.
                _s.addLine(item, weighed->first, weighed->second);
                rebuild();
            }
        })
        .start();
}

QFuture<void> TouchSalePage::_tapChip(size_t index)
{
    // The index was fixed when the chip was made. The cart may have become shorter since, with the
    // rebuild that replaces the chip still waiting.
    if (index >= _s.cart.size())
        return QtFuture::makeReadyFuture();
    // A copy, because the steps below run after this call has returned and the cart may have moved
    // or dropped the line by then.
    const TouchCartLine line = _s.cart[index];
    if (!TouchSaleState::weighed(line.item)) {
        _s.cart[index].qty += 1;
        rebuild();
        return QtFuture::makeReadyFuture();
    }
    return _partFlow()
        .then([this, line] { return _unitName(line.item); })
        .then([this, line](const QString& unit) {
            // The dialog starts from the line as it stands, with its own quantity and price and
            // not the item's base price.
            WeighOptions options;
            options.initial = line.qty;
            options.rate = _s.rate;
            return askWeight(control(), line.item, symbol(), unit, line.price, options);
        })
        .then([this, index, mid = line.item.mat.mid](const std::optional<Weighed>& weighed) {
            // The cart may have changed while the dialog was open.
            if (weighed && index < _s.cart.size() && _s.cart[index].item.mat.mid == mid) {
                // The answer replaces the quantity, unlike the tap on a counted item, which adds
                // one: 0.8 entered over 0.5 leaves 0.8, not 1.3.
                _s.cart[index].qty = weighed->first;
                _s.cart[index].price = weighed->second;
                rebuild();
            }
        })
        .start();
}

void TouchSalePage::_dec(size_t index)
{
    _s.dec(index);
    rebuild();
}

void TouchSalePage::_clear()
{
    _s.cart.clear();
    rebuild();
}

QFuture<void> TouchSalePage::_scan()
{
    return _partFlow()
        .then([this] { return scanCode(control()); })
        .then([this](const std::optional<QString>& code) {
            // No code means that the scan was left. `Flow::Finish` is how this page ends a flow
            // early when nothing remains to be done.
            if (!code)
                throw Flow::Finish();
            // Scale labels are tried first, because they carry a quantity or a price that a plain
            // item lookup would miss.
            const std::optional<ScaleScan> label = ScaleBarcode::tryParse(_patterns(), *code);
            return label ? _addByLabel(*code, *label) : _addByCode(*code);
        })
        .start();
}

QFuture<void> TouchSalePage::_addByCode(const QString& code)
{
    // Shared by the steps: `itemForCode` takes the source by reference, and the capture in the
    // next step, though not used there, keeps it alive until the choice has arrived.
    auto source = std::make_shared<AppItemSource>(&db());
    return _partFlow()
        .then([this, source, code] { return itemForCode(control(), *source, code); })
        .then([this, source](const CodeChoice& choice) {
            // Tested before the missing item, so that leaving the choice does not bring up the
            // message for an unknown code.
            if (choice.cancelled)
                throw Flow::Finish();
            if (!choice.item) {
                ContextX::snack(this, TouchT::noItem.of(l()));
                throw Flow::Finish();
            }
            // The choice is used only for its id. The full item is read from the catalogue, and
            // that read may find nothing, so the next step checks again.
            return db().catalogue().itemById(choice.item->mid);
        })
        .then([this](const std::optional<db::ItemView>& item) {
            if (!item) {
                ContextX::snack(this, TouchT::noItem.of(l()));
                throw Flow::Finish();
            }
            // Without price and quantity, so a weighed item found by its code still goes through
            // weighing.
            return _add(*item);
        })
        .start();
}

QFuture<void> TouchSalePage::_addByLabel(const QString& code, const ScaleScan& label)
{
    return _partFlow()
        .then([this, label] { return ScaleBarcode::findItem(db(), label); })
        .then([this, code, label](const std::optional<db::ItemView>& item) {
            // An ordinary code can happen to fit a label pattern. When no item answers to the
            // label, the whole code is looked up as it was scanned.
            if (!item)
                return _addByCode(code);
            // A total-price label is in the main currency; the unit price is in the document's.
            ScaleScan scan = label;
            // With a rate of 4, a label total of 20 becomes 5 in the document's currency and can
            // be set against the base price, which is in that currency too. Labels of other modes
            // keep their value, and the test on the rate rules out a division by zero.
            if (scan.mode == 2 && _s.rate > 0)
                scan.value = scan.value / _s.rate;
            const auto [quantity, price]
                = ScaleBarcode::quantityFor(scan, item->digits(), _s.basePrice(*item));
            // Both values are passed on, so `_add` neither asks for a weight nor falls back to the
            // base price. A quantity of zero or less adds no line.
            if (quantity > 0)
                return _add(*item, price, quantity);
            ContextX::snack(this, TouchT::noWeight.of(l()));
            throw Flow::Finish();
        })
        .start();
}

// ---- The currency and the stock

void TouchSalePage::_setCurrency(std::optional<db::Currency> currency, std::optional<double> rate)
{
    _s.setCurrency(std::move(currency), rate);
    rebuild();
}

void TouchSalePage::_changeCurrency(const db::Currency& currency)
{
    _s.changeCurrency(currency);
    rebuild();
}

QFuture<void> TouchSalePage::_setDefaultCurrency()
{
    return _partFlow()
        .then([this] { return Money::defaultFor(db(), settings(), 22); })
        .then([this](const std::optional<db::Currency>& currency) { _setCurrency(currency); })
        .start();
}

QFuture<void> TouchSalePage::_initCurrency()
{
    // Both reads are asked for before the flow starts, so the second does not wait for the answer
    // to the first.
    QFuture<std::vector<db::Currency>> list = db().ledger().currencies();
    QFuture<std::optional<db::Currency>> wanted = Money::defaultFor(db(), settings(), 22);
    // A step receives only the answer of the step before it, so the list is kept here until the
    // default currency has arrived as well.
    auto currencies = std::make_shared<std::vector<db::Currency>>();
    return _partFlow()
        .then([list] { return list; })
        .then([wanted, currencies](const std::vector<db::Currency>& all) {
            *currencies = all;
            return wanted;
        })
        .then([this, currencies](const std::optional<db::Currency>& currency) {
            _s.currencies = *currencies;
            // A line added or a ticket opened while the reads were running keeps the currency it
            // has; the default is only for a page still untouched.
            if (_s.cart.empty() && !_s.ticketId)
                _s.setCurrency(currency);
            // Shows the currencies now, without waiting for the stock.
            rebuild();
            // Returned into the flow, so the opening counts as finished only when the stock has
            // been read too.
            return _loadStock();
        })
        .start();
}

QFuture<void> TouchSalePage::_loadStock()
{
    auto stores = std::make_shared<std::vector<db::Store>>();
    return _partFlow()
        .then([this] { return db().stock().stores(); })
        .then([this, stores](const std::vector<db::Store>& all) {
            // With one store or none the levels are not read. `stock` is reset and not filled with
            // an empty map, so the state can tell "not read" from "nothing in stock".
            if (all.size() < 2) {
                _s.stores = all;
                _s.stock.reset();
                rebuild();
                throw Flow::Finish();
            }
            *stores = all;
            // The store of an open ticket goes before the default one. Either way the next step
            // gets one store id.
            if (const std::optional<qint64> wid = _s.ticketStore(all))
                return QtFuture::makeReadyFuture(*wid);
            return defaultStoreFor(db(), settings(), 22);
        })
        .then([this](qint64 wid) { return db().stock().stockLevelsIn(wid); })
        .then([this, stores](const db::StockDb::StockMap& levels) {
            // Stores and levels are set together once both are known, so a rebuild during the
            // reads does not see the new stores beside the old levels.
            _s.stores = *stores;
            _s.stock = levels;
            rebuild();
        })
        .start();
}

// ---- The screen

QList<QPushButton*> TouchSalePage::chips() const
{
    return _chips;
}

QList<QToolButton*> TouchSalePage::chipDeletes() const
{
    return _chipDeletes;
}

void TouchSalePage::rebuild()
{
    // Gathers the calls of one event loop turn: three changes in a row start one timer and cost
    // one rebuild. Callers may therefore ask after each change, but the widgets are not up to date
    // when this returns.
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct `rebuildNow` in the meantime has cleared the flag, and the timer then has
        // nothing left to do.
        if (_rebuildPending)
            rebuildNow();
    });
}

void TouchSalePage::_refreshChips()
{
    for (QPushButton* chip : std::as_const(_chips)) {
        // Hidden at once, so that old and new chips do not show side by side, but deleted later,
        // since an event of the chip itself may still be on the stack.
        chip->hide();
        chip->deleteLater();
    }
    _chips.clear();
    // The delete buttons are children of their chips and go with them, so only the list is
    // emptied.
    _chipDeletes.clear();
    const QColor ink = quv::C::ink();
    for (size_t i = 0; i < _s.cart.size(); ++i) {
        const TouchCartLine& line = _s.cart[i];
        auto* chip = new TouchButton(touchTarget, _stripRow);
        chip->setObjectName(QStringLiteral("touchChip%1").arg(i));
        chip->setProperty("quvKind", QStringLiteral("chip"));
        // A tap leaves the keyboard focus where it was. The chip is replaced at the next rebuild
        // and could not keep it.
        chip->setFocusPolicy(Qt::NoFocus);
        // Chips keep their natural size, so a long cart scrolls instead of squeezing them.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(6);
        if (TouchSaleState::weighed(line.item)) {
            auto* weighed = new quv::QuvGlyph(touchWeighedGlyph, ink, 16, chip);
            weighed->setObjectName(QStringLiteral("touchChipWeighed"));
            row->addWidget(weighed);
        }
        // The name is isolated, so nothing outside it sets the line's direction: in Arabic a
        // right-to-left mark keeps the name first and the quantity after it, at the left.
        const QString chipLine = layoutDirection() == Qt::RightToLeft
            ? QChar(0x200F) + TouchSaleState::chipText(line)
            : TouchSaleState::chipText(line);
        auto* label = new QLabel(chipLine, chip);
        // The label covers most of the chip; without this a tap on the text might not reach the
        // button under it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("touchChipDelete%1").arg(i));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setIconSize(QSize(16, 16));
        remove->setIcon(quv::QuvSymbols::icon(quv::Sym::close, ink));
        row->addWidget(remove);
        // The index is captured by value and matches the cart as drawn. Chips are made anew at
        // each rebuild, so the numbers follow when a line goes.
        connect(chip, &QPushButton::clicked, this, [this, i] { act(_tapChip(i), [] {}); });
        connect(remove, &QToolButton::clicked, this, [this, i] { _dec(i); });
        // Old chips awaiting deletion may still be in the layout. Inserting at the cart index puts
        // the new ones in front of them and of the stretch, in cart order.
        _stripLayout->insertWidget(int(i), chip);
        // A widget created under a parent that is already visible starts out hidden.
        chip->show();
        _chips.append(chip);
        _chipDeletes.append(remove);
    }
}

void TouchSalePage::rebuildNow()
{
    // Cleared first, so a `rebuild` asked for by anything below starts a new timer and is not
    // lost.
    _rebuildPending = false;
    const L& texts = l();
    // Set before the chips are made, because `_refreshChips` reads the direction to build their
    // texts.
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    _bar->setTitle(TouchT::title.of(texts));
    _scanButton->setIcon(quv::QuvSymbols::icon(touchScanGlyph, quv::C::ink()));
    _clearButton->setText(TouchT::clear.of(texts));
    _checkoutButton->setText(TouchT::checkout.of(texts));
    _checkoutButton->setIcon(quv::QuvSymbols::icon(touchCheckoutGlyph, quv::tavloTheme().scheme.onPrimary));

    _scaleChip->setVisible(_s.scaleHeld);
    // Id 0 is passed while no currency is set.
    _currency->update(_s.currencies, _s.cur ? _s.cur->cid : 0);
    _currency->setVisible(_s.currencies.size() > 1);
    _ticketBar->setCurrent(_s.ticketId);
    // The panel asks the callbacks from the constructor again, so quantities, prices and stock
    // follow the cart, the currency and the store.
    _tiles->rebuild();

    _refreshChips();
    _strip->setVisible(!_s.cart.empty());
    const std::optional<QString> foreign = foreignText(_s.cur, settings().currency(), _s.rate);
    _foreign->setVisible(bool(foreign));
    if (foreign)
        _foreign->setText(*foreign);
    _summary->setText(_s.summaryText(texts, symbol()));
    _clearButton->setEnabled(!_s.cart.empty());
    _checkoutButton->setEnabled(!_s.cart.empty() && !_s.busy);
    _postDisplay();
}

void TouchSalePage::_postDisplay()
{
    // Checked before the snapshot is built, so a page without a customer display spends nothing on
    // it.
    if (!_s.displayHeld || _s.busy)
        return;
    // Moved on to the display service: a cart change copies no line.
    CartSnapshot cart = _s.snapshot(symbol());
    QPointer<TouchSalePage> self(this);
    // Posted on the next turn, with visibility and `busy` tested again there: the page may have
    // been covered or become busy in between, and must not then write over what the display shows.
    QTimer::singleShot(0, this, [self, cart = std::move(cart)]() mutable {
        if (self && self->isVisible() && !self->_s.busy)
            CustDisplay::instance().post(std::move(cart));
    });
}

} // namespace tavlo
