/*
 * Shows the payments of a sale as editable rows and, below them, the change or the amount still
 * due. The document's state is the single source: an input handler writes the state first, then
 * calls refresh(), then emits `changed`. refresh() compares a short text describing currencies and
 * rows with the one last built, makes the row widgets anew when they differ, and otherwise updates
 * the existing ones in place. The state is held by reference and has to outlive the widget.
 */
#include "tavlo/ui/invoice/paid_rows.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_view_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/ui/controls/fit_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/invoice/amount_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

namespace {
constexpr char32_t paidAddGlyph = 0xE145;
constexpr char32_t paidRemoveGlyph = 0xE15D;
} // namespace

PaidRowsBlock::PaidRowsBlock(InvoiceState& state, const L* l, QWidget* parent)
    : QWidget(parent)
    , _state(state)
    , _l(l)
{
    setObjectName(QStringLiteral("paidRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _rowsColumn = new QVBoxLayout;
    _rowsColumn->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_rowsColumn);

    auto* leading = new QWidget;
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    _changeLabel = new QLabel(leading);
    _changeLabel->setObjectName(QStringLiteral("changeLabel"));
    leadingRow->addWidget(_changeLabel);
    // Starts with no currencies; refresh() supplies the list and the selection.
    _changePicker = new CurrencyDropdown(
        {}, 0,
        [this](const db::Currency& c) {
            _state.changeCid = c.cid;
            refresh();
            emit changed();
        },
        false, leading);
    _changePicker->setObjectName(QStringLiteral("changeCurrency"));
    leadingRow->addWidget(_changePicker);
    _changeSymbol = new QLabel(leading);
    _changeSymbol->setObjectName(QStringLiteral("changeSymbol"));
    leadingRow->addWidget(_changeSymbol);
    leadingRow->addStretch(1);
    _change = new AmountRow(leading, QString(), quv::T::bold(18), this);
    _change->setObjectName(QStringLiteral("changeRow"));
    // Its place stays while it is hidden: the panel grows from the bottom of the screen, and a
    // line appearing under the Paid rows would move them from under the pointer.
    QSizePolicy keep = _change->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _change->setSizePolicy(keep);
    column->addWidget(_change);
    // The first call finds no rows box, so it also builds the rows.
    refresh();
}

// Currencies 1 and 2 with one row in each give "c1,c2,|r1,r2,". Amounts and rates are left out on
// purpose of the comparison: typing must not change the result, or the field would be rebuilt
// under the cursor.
QString PaidRowsBlock::_shape() const
{
    QString shape;
    for (const db::Currency& c : _state.currencies)
        shape += QStringLiteral("c%1,").arg(c.cid);
    shape += QLatin1Char('|');
    for (const PaidRow& row : _state.paidRows)
        shape += QStringLiteral("r%1,").arg(row.cid);
    return shape;
}

void PaidRowsBlock::_build()
{
    _builtShape = _shape();
    // Cleared before the old box goes, so that `_rows` does not keep pointers to widgets about to
    // be deleted.
    _rows.clear();
    // The old rows may be the ones whose signal is being handled.
    if (_rowsBox) {
        // deleteLater() waits for the event loop, so the old box is hidden to keep both sets of
        // rows from showing until then.
        _rowsBox->hide();
        _rowsBox->deleteLater();
    }
    _rowsBox = new QWidget(this);
    auto* column = new QVBoxLayout(_rowsBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const bool several = _state.currencies.size() > 1;
    const QColor ink = quv::tavloTheme().scheme.onSurface;
    // The handlers below capture the row's index. That holds because a change in the number of
    // rows changes the shape, and the next refresh makes new rows with new indexes.
    for (int i = 0; i < int(_state.paidRows.size()); ++i) {
        auto* line = new QWidget(_rowsBox);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        Row parts;
        NumFieldOptions options;
        parts.amount = new NumField(_l, inLang(_l, InvoiceViewTexts::paid), options, line);
        parts.amount->setObjectName(QStringLiteral("paidAmount"));
        // Set before the signal is connected, so filling the field is not taken for typing.
        parts.amount->setText(_state.paidRows[size_t(i)].amtCtl);
        connect(parts.amount->input(), &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // The index test covers a state whose rows shrank before this widget was refreshed.
            // The text test ends the echo when refresh() itself writes the state's text into the
            // field.
            if (size_t(i) >= _state.paidRows.size() || _state.paidRows[size_t(i)].amtCtl == text)
                return;
            _state.paidRows[size_t(i)].amtCtl = text;
            // The shape is unchanged by an amount, so this recomputes the change line and leaves
            // the field and its cursor alone.
            refresh();
            emit changed();
        });
        connect(parts.amount->input(), &QLineEdit::returnPressed, this, &PaidRowsBlock::entered);
        row->addWidget(parts.amount, 1);
        if (several) {
            parts.picker = new CurrencyDropdown(
                _state.currencies, _state.paidRows[size_t(i)].cid,
                [this, i](const db::Currency& c) {
                    if (size_t(i) >= _state.paidRows.size())
                        return;
                    // The rate follows the new currency.
                    _state.paidRows[size_t(i)].cid = c.cid;
                    _state.paidRows[size_t(i)].rate.reset();
                    // A different currency changes the shape, so the rows, including this picker,
                    // are replaced while its own callback is still running. This is why the old
                    // box is deleted later and not at once.
                    refresh();
                    emit changed();
                },
                false, line);
            parts.picker->setObjectName(QStringLiteral("paidCurrency"));
            row->addWidget(parts.picker, 0, Qt::AlignBottom);
        }
        // The first row carries the add button, and just when there is another currency to add.
        // Later rows carry a remove button even if one currency is left.
        if (i == 0 && several) {
            auto* add = new QToolButton(line);
            add->setObjectName(QStringLiteral("addCurrency"));
            add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            add->setAutoRaise(true);
            add->setIcon(quv::QuvSymbols::icon(paidAddGlyph, ink));
            add->setText(inLang(_l, InvoiceViewTexts::addCurrency));
            connect(add, &QToolButton::clicked, this, [this] { _addRow(); });
            parts.addOrRemove = add;
            row->addWidget(add, 0, Qt::AlignBottom);
        } else if (i > 0) {
            auto* remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("removeCurrency"));
            remove->setAutoRaise(true);
            remove->setIcon(quv::QuvSymbols::icon(paidRemoveGlyph, ink));
            connect(remove, &QToolButton::clicked, this, [this, i] { _removeRow(i); });
            parts.addOrRemove = remove;
            row->addWidget(remove, 0, Qt::AlignBottom);
        }
        column->addWidget(line);
        _rows.append(parts);
    }
    _rowsColumn->addWidget(_rowsBox);
}

void PaidRowsBlock::_addRow()
{
    // A new row starts in the main currency, or with id 0 when there is none, and with an empty
    // amount.
    const std::optional<db::Currency> main = _state.mainCur();
    _state.paidRows.emplace_back(main ? main->cid : 0, QString());
    refresh();
    emit changed();
}

void PaidRowsBlock::_removeRow(int index)
{
    // The first row stays.
    if (index < 1 || size_t(index) >= _state.paidRows.size())
        return;
    _state.paidRows.erase(_state.paidRows.begin() + index);
    // The row count has changed, so this rebuilds the rows and gives those after the removed one
    // their new indexes.
    refresh();
    emit changed();
}

AmountRow* PaidRowsBlock::changeRow() const
{
    // isVisibleTo() tells whether the line would show once this block does, so the answer is right
    // even while the block or its window is still hidden.
    return _change->isVisibleTo(this) ? _change : nullptr;
}

void PaidRowsBlock::refresh()
{
    if (_shape() != _builtShape || !_rowsBox)
        _build();
    // Both limits are tested so that neither list is read past its end.
    for (int i = 0; i < _rows.size() && size_t(i) < _state.paidRows.size(); ++i) {
        const PaidRow& row = _state.paidRows[size_t(i)];
        // Written just when it differs, since setText moves the cursor to the end and would
        // disturb someone typing in the middle of a number.
        if (_rows[i].amount->text() != row.amtCtl)
            _rows[i].amount->setText(row.amtCtl);
        if (_rows[i].picker)
            _rows[i].picker->update(_state.currencies, row.cid);
    }

    // Filled while hidden too, so that the place kept for the line is as tall as the line.
    const PaidInfo info = _state.paidInfo();
    _change->setVisible(!info.isEmpty());
    const double change = info.change();
    // Less than half a cent short counts as settled: -0.004 shows as change, while -5 shows as
    // still due in the error colour.
    const bool due = change < -0.005;
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    _changeLabel->setText(inLang(_l, due ? InvoiceViewTexts::stillDue : InvoiceViewTexts::change));
    QPalette labelPalette = _changeLabel->palette();
    labelPalette.setColor(QPalette::WindowText, due ? scheme.error : scheme.onSurface);
    _changeLabel->setPalette(labelPalette);
    const bool several = _state.currencies.size() > 1;
    // The picker and the plain symbol share one place, and one of them is visible depending on the
    // number of currencies.
    _changePicker->setVisible(several);
    _changeSymbol->setVisible(!several);
    if (several)
        _changePicker->update(_state.currencies, info.changeCid);
    else
        _changeSymbol->setText(info.changeSym);
    // Shown without a sign, because the label and the colour already say which way the money goes.
    _change->amount()->setText(Fmt::money(std::abs(change)));
    _change->amount()->setStyle(quv::T::bold(18, due ? scheme.error : scheme.primary));
}

} // namespace tavlo
