/*
 * Edits one invoice line in a modal dialog and writes the result back to the document. The flow
 * reads the item's units and cost-centre fields, copies the line into a setup, opens the dialog on
 * that copy, and puts the outcome on the line when it closes. The line is held by key across the
 * waits and looked up again after them, since the document may change meanwhile. Inside the
 * dialog, edits to the number fields, the unit and the discount mode end in one refresh, which
 * derives the stock hint, the discount error and the state of the OK button from the current
 * texts.
 */
#include "tavlo/ui/invoice/line_editor.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_view_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/keypad_exclusions.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/num_pad.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/controls/x_answer_fields.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "tavlo/ui/invoice/stock_row.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

namespace {

// The answer of `future`, or an empty one when it ended without an answer.
template <typename T> QFuture<T> answerOrNone(QFuture<T> future, QObject* guard)
{
    // The continuation is tied to `guard`. A failure still passes through to the caller; just the
    // ending without a result becomes an empty T, so T must be default-constructible.
    return thenOn(std::move(future), guard, [](QFuture<T> done) {
        done.waitForFinished(); // rethrows the failure
        // A cancelled future finishes with no result, and result() needs one, so the count is
        // tested first.
        return done.resultCount() > 0 ? done.result() : T();
    });
}

// Gives null when the line has been removed. The pointer is for immediate use: adding or erasing
// lines can invalidate it, so code that waits keeps the key and calls this again.
InvoiceLine* lineWithKey(InvoiceState& state, quint64 key)
{
    for (InvoiceLine& line : state.lines) {
        if (line.key == key)
            return &line;
    }
    return nullptr;
}

QString unitEntryText(const db::UnitOption& unit)
{
    // The factor is the number of base units in one of this unit, so a unit of factor 12 gets ×12
    // after its name and one of factor 1 shows the name alone.
    return unit.factor != 1 ? unit.name + QStringLiteral("  ×") + Fmt::qty(unit.factor) : unit.name;
}

} // namespace

// ---- Setting up and applying

LineEditorSetup LineEditor::setupFor(const InvoiceState& state, const InvoiceLines& lines, const L& l,
    const InvoiceLine& line, std::vector<db::UnitOption> units, std::vector<db::XCenterDef> defs)
{
    // Everything is copied out of the line and the state, so the dialog works on its own values
    // and cancelling leaves nothing to undo.
    LineEditorSetup s;
    s.item = line.item;
    s.qtyText = line.qtyText();
    s.priceText = Fmt::qty(line.price);
    // The mode follows the discount the line already has, a percentage before an amount. A line
    // without a discount takes the setting for the document type, and amount mode when there are
    // no settings.
    if (line.disPct)
        s.percent = true;
    else if (line.disAmt != 0)
        s.percent = false;
    else
        s.percent = state.settings && state.settings->discountPercent(state.iType);
    // A line without a discount leaves the text empty rather than showing 0.
    if (line.disPct)
        s.disText = Discount::percentText(*line.disPct);
    else if (line.disAmt != 0)
        s.disText = Fmt::qty(line.disAmt);
    // Without settings the discount row is offered.
    s.lineDiscount = !state.settings || state.settings->lineDiscount(state.iType);
    s.symbol = state.docSymbol();
    s.keypad = state.tiles();
    // Has to run before the units are moved into the setup below, which leaves the parameter
    // unusable.
    for (const db::UnitOption& unit : units)
        s.unitPrices[unit.index] = state.priceFor(line.item, unit);
    s.units = std::move(units);
    s.unitNo = line.unitNo;
    s.unitName = line.unitName;
    s.defs = std::move(defs);
    s.answers = line.answers;
    // A document that has a head gets no stock figure. That leaves out the hint row and makes
    // stockShort() answer false.
    if (!state.head)
        s.stock = state.stockOf(line.item);
    const std::map<qint64, double> taken = state.takenByItem();
    const auto it = taken.find(line.item.mat.mid);
    // The total per item includes this line, so its own share is taken off in base units. With 30
    // taken in all and this line at 2 of a unit of factor 12, the others hold 30 - 24 = 6.
    s.others = (it == taken.end() ? 0.0 : it->second) - line.qty * line.cu;
    s.takesOut = state.takesOutStock();
    if (s.stock) {
        // Both texts are made now, because the dialog has no access to the lines model when the
        // unit changes later.
        s.stockInBase = lines.stockLine(l, line.item, true, *s.stock);
        s.stockInOther = lines.stockLine(l, line.item, false, *s.stock);
    }
    s.lineQty = line.qty;
    s.linePrice = line.price;
    s.currencies = state.currencies;
    s.cur = state.cur;
    s.rate = state.rate;
    return s;
}

// Writes unit, quantity, price, discount and answers without emitting anything; the caller reports
// the change. It expects an "ok" outcome and does not look at `remove`.
void LineEditor::apply(InvoiceLine& line, const LineEditorSetup& setup, const LineEditorOutcome& outcome)
{
    const db::UnitOption* unit = nullptr;
    for (const db::UnitOption& u : setup.units) {
        if (u.index == outcome.unitNo) {
            unit = &u;
            break;
        }
    }
    // An unknown unit number falls back to the first unit, the same choice _factor() makes, so the
    // stock hint and the stored line count alike. With no units read, the line keeps the unit it
    // had.
    if (!unit && !setup.units.empty())
        unit = &setup.units.front();
    if (unit) {
        line.unitNo = unit->index;
        line.cu = unit->factor;
        line.uid = unit->uid;
        line.unitName = unit->name;
    }
    // A text that did not parse leaves the line's quantity as it was, and the price below is
    // treated the same way.
    double qty = outcome.qty.value_or(line.qty);
    // Weighed items are rounded to the item's own number of digits; other quantities are stored as
    // typed.
    if (line.item.mat.scaleItem == 1)
        qty = Fmt::roundWeight(line.item.digits(), qty);
    line.qty = qty;
    line.price = outcome.price.value_or(line.price);
    const double d = setup.lineDiscount ? outcome.discount : 0.0;
    // At most one of the two discount fields is set. 10 in percent mode gives disPct 10 and disAmt
    // 0; 5 in amount mode gives no disPct and disAmt 5. A zero percentage is stored as none, so on
    // the next opening the mode comes from the settings again.
    line.disPct = outcome.percent && d != 0 ? std::optional<double>(d) : std::nullopt;
    line.disAmt = outcome.percent ? 0.0 : d;
    line.answers = outcome.answers;
}

// `state` and `lines` are captured by reference and used after this returns, so the state must
// live as long as the lines model that guards the steps.
QFuture<void> LineEditor::editLine(InvoiceState& state, InvoiceLines& lines, quint64 lineKey)
{
    InvoiceLine* line = lineWithKey(state, lineKey);
    if (!line || !lines.screen())
        return QtFuture::makeReadyFuture();
    // A copy, because the reads below finish later, when `line` may no longer point at anything.
    const db::ItemView item = line->item;
    // Shared between the steps, which run after this function has returned and its locals are
    // gone.
    auto units = std::make_shared<std::vector<db::UnitOption>>();
    auto setup = std::make_shared<LineEditorSetup>();
    // Set once the dialog has been started; it decides which of the two ways an error is reported.
    auto opened = std::make_shared<bool>(false);
    // Each wait is the lines model's: once it goes nothing more happens and the edit's future
    // completes cancelled. A failed read shows in the snack bar and the editor does not open. The
    // dialog answers without failing: an error after it opened is the applying's, and goes where
    // an uncaught one would. A dialog gone without an answer only ends the edit.
    Flow flow(&lines, [&lines, opened](std::exception_ptr error) {
        if (*opened)
            ErrorReport::report(error);
        else if (lines.screen())
            ContextX::snackError(lines.screen(), error);
    });
    flow.then([&lines, item] { return lines.unitsOf(item); })
        .then([&lines, item, units](const std::vector<db::UnitOption>& read) {
            *units = read;
            // A line without cost-centre fields (no answer) still opens.
            return answerOrNone(lines.xdefs(item), &lines);
        })
        .then([&state, &lines, lineKey, units, setup, opened](const std::vector<db::XCenterDef>& defs) {
            QWidget* screen = lines.screen();
            // The screen may have closed or the line been deleted during the reads, so both are
            // looked up afresh and the flow stops without a dialog if either is gone.
            InvoiceLine* line = lineWithKey(state, lineKey);
            const ControlContext ctx = screen ? ContextX::control(screen) : ControlContext();
            if (!line || !ctx.shown() || !ctx.host)
                throw Flow::Stop();
            const L& l = ContextX::l(screen);
            *setup = setupFor(state, lines, l, *line, *units, defs);
            auto* dialog = new LineEditor(&l, *setup, screen);
            QFuture<std::optional<LineEditorOutcome>> outcome = runDialog<std::optional<LineEditorOutcome>>(
                *ctx.host, dialog,
                [dialog](int code) -> std::optional<LineEditorOutcome> {
                    if (code == QDialog::Accepted)
                        return dialog->outcome();
                    // Deleting has its own result code and needs no field values, so the outcome
                    // carries just the remove flag.
                    if (code == deleteCode) {
                        LineEditorOutcome gone;
                        gone.remove = true;
                        return gone;
                    }
                    // Cancelling gives no outcome: the next step leaves the line alone but still
                    // moves the focus.
                    return std::nullopt;
                },
                std::nullopt);
            *opened = true;
            return outcome;
        })
        .then([&state, &lines, lineKey, setup](const std::optional<LineEditorOutcome>& outcome) {
            // The dialog may have been open for long, so the screen is tested and the line found
            // by key once more. If the line has gone in the meantime, nothing is written and no
            // change is emitted.
            if (outcome && lines.screen()) {
                if (outcome->remove) {
                    std::erase_if(state.lines, [lineKey](const InvoiceLine& l) { return l.key == lineKey; });
                    emit lines.changed();
                } else if (InvoiceLine* line = lineWithKey(state, lineKey)) {
                    apply(*line, *setup, *outcome);
                    emit lines.changed();
                }
            }
            // However it closed, the next scan goes to the code field.
            if (lines.screen())
                emit lines.codeFocusRequested();
        });
    return startSettled(flow);
}

// ---- The dialog

LineEditor::LineEditor(const L* l, LineEditorSetup setup, QWidget* parent)
    : QDialog(parent)
    , _l(l)
    , _setup(std::move(setup))
    , _unitNo(_setup.unitNo)
    , _percent(_setup.percent)
{
    setObjectName(QStringLiteral("lineEditor"));
    setWindowTitle(_setup.item.mat.aNa);
    const bool weighed = _setup.item.mat.scaleItem == 1;

    auto* outer = new QVBoxLayout(this);
    // The fields scroll and the buttons sit outside the scroll area, so OK and Cancel stay
    // reachable on a low screen or with the keypad shown.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // With a single unit there is nothing to choose, so `_unitBox` stays null and `_unitNo` keeps
    // the value from the setup.
    if (_setup.units.size() > 1) {
        auto* caption = new QLabel(inLang(l, InvoiceViewTexts::unit), body);
        column->addWidget(caption);
        _unitBox = new QComboBox(body);
        _unitBox->setObjectName(QStringLiteral("unitBox"));
        for (const db::UnitOption& unit : _setup.units)
            _unitBox->addItem(unitEntryText(unit), unit.index);
        _unitBox->setCurrentIndex(_unitBox->findData(_unitNo));
        caption->setBuddy(_unitBox);
        // `activated` comes from the user's choice and not from setCurrentIndex, so opening the
        // dialog keeps the line's own price. It also fires when the current unit is picked again,
        // which puts that unit's list price back.
        connect(_unitBox, &QComboBox::activated, this,
            [this](int index) { _chooseUnit(_unitBox->itemData(index).toInt()); });
        column->addWidget(_unitBox);
    }

    NumFieldOptions qtyOptions;
    qtyOptions.autofocus = true;
    if (weighed)
        qtyOptions.suffix = _setup.unitName;
    _qty = new NumField(
        l, inLang(l, weighed ? InvoiceViewTexts::weight : InvoiceViewTexts::qty), qtyOptions, body);
    _qty->setObjectName(QStringLiteral("qtyField"));
    _qty->setText(_setup.qtyText);
    column->addWidget(_qty);

    if (_setup.stock) {
        // Created empty; the refresh at the end of the constructor gives it its text.
        _stockHint = new StockRow(QString(), false, body);
        _stockHint->setObjectName(QStringLiteral("stockHint"));
        column->addWidget(_stockHint);
    }

    NumFieldOptions priceOptions;
    priceOptions.suffix = _setup.symbol;
    _price = new NumField(l, inLang(l, InvoiceViewTexts::price), priceOptions, body);
    _price->setObjectName(QStringLiteral("priceField"));
    _price->setText(_setup.priceText);
    _price->setSuffixIcon(ConvertButton::maybe(_price->input(), _setup.currencies, _setup.cur, _setup.rate));
    column->addWidget(_price);

    // Without line discounts `_dis`, `_toggle` and `_pctAmount` stay null, and the methods below
    // test `_dis` before touching the group.
    if (_setup.lineDiscount) {
        auto* row = new QWidget(body);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        _dis = new NumField(l, inLang(l, InvoiceViewTexts::discount), NumFieldOptions(), row);
        _dis->setObjectName(QStringLiteral("disField"));
        _dis->setText(_setup.disText);
        _disConvert = ConvertButton::maybe(_dis->input(), _setup.currencies, _setup.cur, _setup.rate);
        _dis->setSuffixIcon(_disConvert);
        rowLayout->addWidget(_dis, 1);
        _toggle = new DiscountModeToggle(
            _percent, _setup.symbol, [this](bool pct) { _setPercent(pct); }, row);
        rowLayout->addWidget(_toggle, 0, Qt::AlignTop);
        column->addWidget(row);
        _pctAmount = new QLabel(body);
        _pctAmount->setObjectName(QStringLiteral("percentAmount"));
        ThemeText::bodySmall().applyTo(_pctAmount);
        column->addWidget(_pctAmount);
    }

    if (_setup.keypad) {
        // Built after the discount field so that the keypad can serve it too when it exists.
        QList<QLineEdit*> fields { _qty->input(), _price->input() };
        if (_dis)
            fields.append(_dis->input());
        _pad = new NumPad(fields, &KeypadExclusions::instance(), body);
        column->addWidget(_pad);
    }

    if (!_setup.defs.empty()) {
        _answerFields = new XAnswerFields(
            l, _setup.defs, _setup.answers, [] {}, body);
        column->addWidget(_answerFields);
    }
    column->addStretch(1);

    // The box orders them as every other dialog's, by the layout direction.
    auto* actions = new QDialogButtonBox(this);
    _delete = new QPushButton(inLang(l, InvoiceViewTexts::deleteLine), this);
    _delete->setObjectName(QStringLiteral("deleteButton"));
    _delete->setProperty("quvKind", QStringLiteral("text"));
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take
    // Enter. Turning it off for Delete and Cancel leaves Enter to OK.
    _delete->setAutoDefault(false);
    _delete->setStyleSheet(
        QStringLiteral("color: %1;").arg(quv::tavloTheme().scheme.error.name(QColor::HexArgb)));
    _cancel = new QPushButton(inLang(l, InvoiceViewTexts::cancel), this);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setProperty("quvKind", QStringLiteral("text"));
    _cancel->setAutoDefault(false);
    _ok = new QPushButton(inLang(l, InvoiceViewTexts::ok), this);
    _ok->setObjectName(QStringLiteral("okButton"));
    _ok->setProperty("quvKind", QStringLiteral("filled"));
    _ok->setDefault(true);
    actions->addButton(_delete, QDialogButtonBox::DestructiveRole);
    actions->addButton(_cancel, QDialogButtonBox::RejectRole);
    actions->addButton(_ok, QDialogButtonBox::AcceptRole);
    outer->addWidget(actions);
    // A result code apart from QDialog's Accepted (1) and Rejected (0), so that editLine can tell
    // the three ways of closing apart.
    connect(_delete, &QPushButton::clicked, this, [this] { done(deleteCode); });
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, [this] {
        if (!_setup.lineDiscount || disOk())
            accept();
    });

    // Connected after the starting texts are set, so filling the fields does not set off refreshes
    // on a half-built dialog.
    for (NumField* field : { _qty, _price, _dis }) {
        if (field)
            connect(field->input(), &QLineEdit::textChanged, this, [this] { _refresh(); });
    }
    // Must come last, as it reaches `_ok` and the optional widgets created above.
    _refresh();
}

// Base units in one of the chosen unit; 1 when the item came with no units.
double LineEditor::_factor() const
{
    for (const db::UnitOption& unit : _setup.units) {
        if (unit.index == _unitNo)
            return unit.factor;
    }
    return _setup.units.empty() ? 1.0 : _setup.units.front().factor;
}

double LineEditor::base() const
{
    const double q = Fmt::parse(_qty->text()).value_or(_setup.lineQty);
    const double p = Fmt::parse(_price->text()).value_or(_setup.linePrice);
    return r2(q * p);
}

bool LineEditor::disOk() const
{
    // No discount field means nothing to check, so OK stays available.
    if (!_dis)
        return true;
    // An empty or unreadable discount counts as 0 and passes.
    const double d = Fmt::parse(_dis->text()).value_or(0);
    if (d < 0)
        return false;
    // The half-cent margin absorbs floating-point error in amount mode. For 3 × 3.33 the base is
    // 9.99, so a discount of 9.99 passes and 10 does not. Percentages stop at exactly 100.
    return _percent ? d <= 100 : d <= base() + 0.005;
}

// Affects the look of the hint and nothing else: OK is not blocked by it.
bool LineEditor::stockShort() const
{
    if (!_setup.stock)
        return false;
    const double typed = Fmt::parse(_qty->text()).value_or(0);
    // Compares in base units. With 30 in stock and 6 on other lines, 2 of a unit of factor 12 make
    // exactly 30 and fit, while 3 make 42 and are short. The 1e-9 keeps rounding noise at an exact
    // fit from counting as short.
    return _setup.takesOut && _setup.others + typed * _factor() > *_setup.stock + 1e-9;
}

LineEditorOutcome LineEditor::outcome() const
{
    LineEditorOutcome o;
    o.unitNo = _unitNo;
    // Quantity and price stay empty when they do not parse, which apply() reads as "keep the
    // line's value"; an unreadable discount becomes 0 instead.
    o.qty = Fmt::parse(_qty->text());
    o.price = Fmt::parse(_price->text());
    o.discount = _dis ? Fmt::parse(_dis->text()).value_or(0) : 0.0;
    o.percent = _percent;
    o.answers = _setup.answers;
    return o;
}

void LineEditor::_chooseUnit(int unitNo)
{
    // Set before the price text, because changing that text triggers a refresh that already needs
    // the new unit's factor.
    _unitNo = unitNo;
    const auto it = _setup.unitPrices.find(unitNo);
    if (it != _setup.unitPrices.end())
        _price->setText(Fmt::qty(it->second));
    // Needed even after setText, which emits nothing when the new price equals the shown one or
    // when the unit has no price.
    _refresh();
}

void LineEditor::_setPercent(bool percent)
{
    if (!_dis || percent == _percent)
        return;
    // Converted while the field still holds the value of the old mode. The new mode is set before
    // the text is replaced, so the refresh set off by setText checks the converted number against
    // the right limit.
    const QString flipped = Discount::flip(_dis->text(), percent, base());
    _percent = percent;
    _toggle->setPct(percent);
    _dis->setText(flipped);
    _refresh();
}

// Safe to repeat: it changes neither the number texts nor the mode, so it cannot trigger itself
// through textChanged.
void LineEditor::_refresh()
{
    if (_stockHint) {
        const bool isShort = stockShort();
        _stockHint->setStock(_factor() == 1 ? _setup.stockInBase : _setup.stockInOther, isShort);
    }
    if (_dis) {
        _dis->setSuffix(_percent ? QStringLiteral("%") : _setup.symbol);
        // Currency conversion makes sense for an amount and not for a percentage. The button is
        // optional, hence the null test.
        if (_disConvert)
            _disConvert->setVisible(!_percent);
        const bool ok = disOk();
        _dis->setErrorText(ok
                ? std::nullopt
                : std::optional<QString>(
                    inLang(_l, _percent ? InvoiceViewTexts::percentOver : InvoiceViewTexts::discountOver)));
        const double d = Fmt::parse(_dis->text()).value_or(0);
        // The money value of the percentage is shown just for a valid one above 0; in amount mode
        // the field already says it.
        const bool showAmount = _percent && d > 0 && ok;
        _pctAmount->setVisible(showAmount);
        _pctAmount->setText(showAmount ? inLang(_l, InvoiceViewTexts::discount) + QStringLiteral(": ")
                    + Fmt::money(Discount::toAmount(base(), d)) + QLatin1Char(' ') + _setup.symbol
                                       : QString());
        _ok->setEnabled(ok);
    } else {
        _ok->setEnabled(true);
    }
}

} // namespace tavlo
