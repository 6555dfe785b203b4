/*
 * Shows the sums of an invoice being edited and writes the user's input into the shared
 * InvoiceState, which is held by reference and must outlive the panel. The constructor builds the
 * widgets with empty values and refresh fills them from the state. A handler that changes the
 * state calls refresh before it emits changed, so a listener finds the panel up to date. The
 * discount field is the one widget made later: the first refresh with open totals creates it, and
 * a change of mode or currencies replaces it.
 */
#include "tavlo/ui/invoice/totals_panel.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_view_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/fit_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/invoice/amount_row.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t totalsOpenGlyph = 0xE5CF; // expand more: the totals above are shown
constexpr char32_t totalsClosedGlyph = 0xE5CE;
const QString totalsFoldKey = QStringLiteral("invoice.totals");

} // namespace

// ---- The rules the panel shows

std::optional<QString> InvoiceTotalsPanel::discountProblem(const InvoiceState& state, const L* l)
{
    // Text that does not parse counts as 0 and is not an error of its own.
    const double value = Fmt::parse(state.invDisCtl).value_or(0);
    // A percent may run from 0 to 100. An amount may pass the base by half a cent, so rounding
    // alone raises no error: on a base of 20, 20.004 is accepted and 20.01 is not.
    const bool bad = value < 0 || (state.invDisPct ? value > 100 : value > state.disBase() + 0.005);
    if (!bad)
        return std::nullopt;
    return inLang(l, state.invDisPct ? InvoiceViewTexts::percentOver : InvoiceViewTexts::discountOver);
}

std::optional<db::Currency> InvoiceTotalsPanel::netInTarget(const InvoiceState& state)
{
    if (state.currencies.size() < 2)
        return std::nullopt;
    std::optional<db::Currency> target;
    if (state.netInCid)
        target = state.curById(*state.netInCid);
    // Without a usable choice, a document in the main currency gets the first other currency of
    // the list. A document in another currency, or with none set, gets the main one.
    if (!target) {
        if (state.cur && state.cur->isMain == 1) {
            for (const db::Currency& c : state.currencies) {
                if (c.isMain != 1) {
                    target = c;
                    break;
                }
            }
        } else {
            target = state.mainCur();
        }
    }
    // A choice equal to the document's own currency gives no row, not the default. netInCid keeps
    // its value, so the choice counts again once the document's currency changes.
    if (!target || (state.cur && target->cid == state.cur->cid))
        return std::nullopt;
    return target;
}

double InvoiceTotalsPanel::netInAmount(const InvoiceState& state, const db::Currency& target)
{
    double amount = state.total();
    const double r = rateIn(target, state.cur, state.rate);
    // Multiplies by the document's rate and divides by the target's: a total of 100 at rate 3 with
    // a target rate of 1.5 gives 100 * 3 / 1.5 = 200. If either rate is not above 0, the total is
    // passed on unconverted. Rounding waits until after the division so that it happens once.
    if (state.rate > 0 && r > 0)
        amount = amount * state.rate / r;
    return r2(amount);
}

// ---- The panel

AmountRow* InvoiceTotalsPanel::_tot(const QString& label, bool big, QWidget* parent)
{
    auto* caption = new OneLineLabel(label);
    caption->setObjectName(QStringLiteral("totalLabel"));
    (big ? quv::T::bold(18) : quv::T::reg(quv::C::ink(), 14)).applyTo(caption);
    // The amount starts empty; refresh writes it.
    return new AmountRow(caption, QString(), quv::T::bold(big ? 22 : 15), parent);
}

InvoiceTotalsPanel::InvoiceTotalsPanel(InvoiceState& state, const L* l, QWidget* parent)
    : QWidget(parent)
    , _state(state)
    , _l(l)
{
    setObjectName(QStringLiteral("invoiceTotals"));
    auto* column = new QVBoxLayout(this);
    // Tight rows: beside the tiles the panel sits under the lines and shares their height.
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);

    _totalsBox = new QWidget(this);
    _totalsBox->setObjectName(QStringLiteral("totalsBox"));
    auto* totals = new QVBoxLayout(_totalsBox);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setSpacing(4);
    _subtotal = _tot(inLang(l, InvoiceViewTexts::subtotal), false, _totalsBox);
    _subtotal->setObjectName(QStringLiteral("subtotalRow"));
    totals->addWidget(_subtotal);

    _disRow = new QWidget(_totalsBox);
    auto* disRow = new QHBoxLayout(_disRow);
    disRow->setContentsMargins(0, 0, 0, 0);
    // A tap only passes the request on: invDisPct is not touched here, and refresh sets the toggle
    // from it.
    _toggle = new DiscountModeToggle(
        _state.invDisPct, _state.docSymbol(), [this](bool pct) { emit disModeRequested(pct); }, _disRow);
    _disAmount = new FitText(QString(), quv::T::bold(15), _disRow);
    _disAmount->setObjectName(QStringLiteral("discountAmount"));
    _disAmount->setMaximumWidth(100);
    // The row is still without its field, and the toggle and amount are not in its layout yet;
    // _buildDiscountField places all three. Until a refresh has run with the totals open,
    // discountField() returns null.
    totals->addWidget(_disRow);

    _tax = _tot(inLang(l, InvoiceViewTexts::tax), false, _totalsBox);
    _tax->setObjectName(QStringLiteral("taxRow"));
    totals->addWidget(_tax);
    _delivery = _tot(inLang(l, InvoiceViewTexts::deliveryFee), false, _totalsBox);
    _delivery->setObjectName(QStringLiteral("deliveryRow"));
    totals->addWidget(_delivery);
    column->addWidget(_totalsBox);

    // The net row, with the chevron of the totals above it; a tap folds them.
    auto* netLeading = new QWidget;
    auto* netLeadingRow = new QHBoxLayout(netLeading);
    netLeadingRow->setContentsMargins(0, 0, 0, 0);
    netLeadingRow->setSpacing(4);
    _chevron = new quv::QuvGlyph(totalsOpenGlyph, quv::tavloTheme().scheme.onSurface, 22, netLeading);
    _chevron->setObjectName(QStringLiteral("totalsChevron"));
    netLeadingRow->addWidget(_chevron, 0, Qt::AlignVCenter);
    _netLabel = new OneLineLabel(QString(), netLeading);
    _netLabel->setObjectName(QStringLiteral("netLabel"));
    quv::T::bold(18).applyTo(_netLabel);
    netLeadingRow->addWidget(_netLabel, 1);
    _net = new AmountRow(netLeading, QString(), quv::T::bold(22), this);
    _net->setObjectName(QStringLiteral("netRow"));
    _net->setCursor(Qt::PointingHandCursor);
    // Taps on the row reach toggleTotals through eventFilter.
    _net->installEventFilter(this);
    column->addWidget(_net);

    auto* netInLeading = new QWidget;
    auto* netInLeadingRow = new QHBoxLayout(netInLeading);
    netInLeadingRow->setContentsMargins(0, 0, 0, 0);
    _netInLabel = new QLabel(inLang(l, InvoiceViewTexts::netIn), netInLeading);
    _netInLabel->setObjectName(QStringLiteral("netInLabel"));
    netInLeadingRow->addWidget(_netInLabel);
    // Starts with an empty list; refresh hands it the currencies and the target.
    _netInPicker = new CurrencyDropdown(
        {}, 0,
        [this](const db::Currency& c) {
            _state.netInCid = c.cid;
            refresh();
            emit changed();
        },
        false, netInLeading);
    _netInPicker->setObjectName(QStringLiteral("netInCurrency"));
    netInLeadingRow->addWidget(_netInPicker);
    netInLeadingRow->addStretch(1);
    _netIn = new AmountRow(netInLeading, QString(), quv::T::bold(15), this);
    _netIn->setObjectName(QStringLiteral("netInRow"));
    column->addWidget(_netIn);

    _paid = new PaidRowsBlock(_state, l, this);
    // This refresh also refreshes the block that sent the signal, so the block's own refresh must
    // not emit changed, or the two would call each other without end.
    connect(_paid, &PaidRowsBlock::changed, this, [this] {
        refresh();
        emit changed();
    });
    connect(_paid, &PaidRowsBlock::entered, this, &InvoiceTotalsPanel::paidEntered);
    column->addWidget(_paid);

    auto* buttons = new QHBoxLayout;
    _save = new QPushButton(inLang(l, InvoiceViewTexts::save), this);
    _save->setObjectName(QStringLiteral("saveButton"));
    _save->setProperty("quvKind", QStringLiteral("filled"));
    // An auto-default button inside a QDialog can become the one that Enter presses, so Enter in a
    // field could start a save.
    _save->setAutoDefault(false);
    _savePrint = new QPushButton(
        inLang(l, InvoiceViewTexts::save) + QStringLiteral(" + ") + inLang(l, InvoiceViewTexts::print), this);
    _savePrint->setObjectName(QStringLiteral("savePrintButton"));
    _savePrint->setProperty("quvKind", QStringLiteral("outlined"));
    _savePrint->setAutoDefault(false);
    buttons->addWidget(_save, 1);
    buttons->addWidget(_savePrint, 1);
    connect(_save, &QPushButton::clicked, this, [this] { emit saveRequested(false); });
    connect(_savePrint, &QPushButton::clicked, this, [this] { emit saveRequested(true); });
    column->addLayout(buttons);

    // Comes last because it writes to widgets made throughout the constructor.
    refresh();
}

bool InvoiceTotalsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the release to the widget that took the press, wherever the pointer is by then. The
    // rect check therefore lets the user drop a tap by dragging off the row.
    if (watched == _net && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && _net->rect().contains(mouse->position().toPoint())) {
            toggleTotals();
            return true;
        }
    }
    // Takes the press so that it does not travel on to the parent widgets, as an ignored one
    // would.
    if (watched == _net && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void InvoiceTotalsPanel::toggleTotals()
{
    _state._totalsOpen = !_state._totalsOpen;
    // Without an AppScope above the panel the fold still works through the state, but it is not
    // stored.
    if (AppScope* scope = AppScope::find(this))
        scope->settings().setFoldOpen(totalsFoldKey, _state._totalsOpen);
    refresh();
    emit changed();
}

QString InvoiceTotalsPanel::_discountShape() const
{
    // A key of what the discount field was built from; refresh rebuilds the field when the key
    // differs. The convert button receives the currencies, the document's currency and the rate at
    // construction, so in amount mode they are part of it. Currencies 1 and 2, a document in 2 and
    // a rate of 1.5 give "amt,1,2|2|1.5". Seventeen digits keep any two different rates apart.
    QString shape = _state.invDisPct ? QStringLiteral("pct") : QStringLiteral("amt");
    if (!_state.invDisPct && _state.currencies.size() > 1) {
        for (const db::Currency& c : _state.currencies)
            shape += QStringLiteral(",%1").arg(c.cid);
        shape += QStringLiteral("|%1|%2").arg(_state.cur ? _state.cur->cid : 0).arg(_state.rate, 0, 'g', 17);
    }
    return shape;
}

void InvoiceTotalsPanel::_buildDiscountField()
{
    _disShape = _discountShape();
    bool hadFocus = false;
    if (_disField) {
        // Read before the field is hidden, because hiding a focused widget takes its focus away.
        hadFocus = _disField->input()->hasFocus();
        // The old field may be the one whose signal is being handled.
        _disField->hide();
        _disField->deleteLater();
    }
    NumFieldOptions options;
    if (_state.invDisPct)
        options.suffix = QStringLiteral("%");
    _disField = new NumField(_l, inLang(_l, InvoiceViewTexts::discount), options, _disRow);
    _disField->setObjectName(QStringLiteral("invDisField"));
    _disField->setText(_state.invDisCtl);
    if (!_state.invDisPct) {
        _disField->setSuffixIcon(
            ConvertButton::maybe(_disField->input(), _state.currencies, _state.cur, _state.rate));
    }
    connect(_disField->input(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // When refresh copies the state into the field, the text already equals the state, and
        // stopping here keeps that from starting another refresh and a false changed.
        if (text == _state.invDisCtl)
            return;
        _state.invDisCtl = text;
        refresh();
        emit changed();
    });
    auto* row = static_cast<QHBoxLayout*>(_disRow->layout());
    // Deleting a layout item leaves its widget alive, so the toggle and the amount can be added
    // again behind the new field.
    while (row->count() > 0)
        delete row->takeAt(0);
    row->addWidget(_disField, 1);
    row->addWidget(_toggle, 0, Qt::AlignVCenter);
    row->addWidget(_disAmount, 0, Qt::AlignVCenter);
    // A child added to a parent that is already visible stays hidden until it is shown.
    _disField->show();
    // Lets the user go on typing when a rebuild happens under the cursor.
    if (hadFocus)
        _disField->input()->setFocus();
}

void InvoiceTotalsPanel::refresh()
{
    const bool open = _state._totalsOpen;
    _totalsBox->setVisible(open);
    // While the totals are closed their widgets keep old values; toggleTotals calls refresh, which
    // brings them up to date on opening.
    if (open) {
        _subtotal->amount()->setText(Fmt::money(_state.matTotal()));
        // Comes before the text and error are set, since a rebuild replaces _disField.
        if (_discountShape() != _disShape || !_disField)
            _buildDiscountField();
        // Only on a difference: setting the text of a line edit moves its cursor to the end, which
        // would disturb typing in the middle.
        if (_disField->text() != _state.invDisCtl)
            _disField->setText(_state.invDisCtl);
        _disField->setErrorText(discountProblem(_state, _l));
        _toggle->setPct(_state.invDisPct);
        _toggle->setLabel(_state.docSymbol());
        const double dis = _state.discount();
        const double input = _state.disInput();
        // The amount is shown only beside a percent from 0 to 100 that takes something off. With
        // an input of 120 it stays hidden.
        const bool showAmount = _state.invDisPct && dis != 0 && input >= 0 && input <= 100;
        _disAmount->setVisible(showAmount);
        _disAmount->setText(showAmount ? Fmt::money(dis) : QString());
        _tax->setVisible(_state.taxOn());
        _tax->amount()->setText(Fmt::money(_state.taxTotal()));
        const double delivery = _state.deliveryAmount();
        _delivery->setVisible(delivery != 0);
        _delivery->amount()->setText(Fmt::money(delivery));
    }

    _chevron->setCodePoint(open ? totalsOpenGlyph : totalsClosedGlyph);
    _netLabel->setText(inLang(_l, InvoiceViewTexts::net) + QLatin1Char(' ') + _state.docSymbol());
    _net->amount()->setText(Fmt::money(_state.total()));

    const std::optional<db::Currency> target = netInTarget(_state);
    _netIn->setVisible(target.has_value());
    if (target) {
        std::vector<db::Currency> others;
        for (const db::Currency& c : _state.currencies) {
            // netInTarget refuses the document's own currency, so it is not offered here either. A
            // document without a currency offers the whole list.
            if (!_state.cur || c.cid != _state.cur->cid)
                others.push_back(c);
        }
        _netInPicker->update(others, target->cid);
        _netIn->amount()->setText(Fmt::money(netInAmount(_state, *target)));
    }

    _paid->setVisible(_state.paidOn());
    if (_state.paidOn())
        _paid->refresh();

    // Keeps a second save from being requested by button during a running one. Whoever changes
    // saving has to call refresh for the buttons to follow.
    _save->setEnabled(!_state.saving);
    _savePrint->setEnabled(!_state.saving);
}

} // namespace tavlo
