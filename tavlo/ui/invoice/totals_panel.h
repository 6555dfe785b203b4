#pragma once

#include "tavlo/db/ledger_types.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class AmountRow;
class CurrencyDropdown;
class DiscountModeToggle;
class FitText;
class L;
class NumField;
class OneLineLabel;
class PaidRowsBlock;
struct InvoiceState;

// The totals and payment panel of the invoice editor: subtotal, header discount, tax and delivery
// (while the totals are open), the net, the net in a second currency, the Paid rows of a cash sale
// with the change, and the two save buttons. Every amount comes from the document's getters.
//
// Inputs write the state at once and then emit `changed`; what belongs to the editor's own
// operations (saving, switching the discount mode) is asked for by a signal. `refresh` shows the
// state again; it keeps the fields that are being typed in, so the screen calls it after every
// change instead of making the panel anew.
class InvoiceTotalsPanel : public QWidget {
    Q_OBJECT
public:
    InvoiceTotalsPanel(InvoiceState& state, const L* l, QWidget* parent = nullptr);

    void refresh();
    // A tap on the net row: opens or closes the totals and remembers it for the next editor.
    void toggleTotals();

    // The error line of the header discount, or none.
    static std::optional<QString> discountProblem(const InvoiceState& state, const L* l);
    // The currency of the "Net in" row, or none when there is no row.
    static std::optional<db::Currency> netInTarget(const InvoiceState& state);
    // The net in that currency, rounded to cents.
    static double netInAmount(const InvoiceState& state, const db::Currency& target);

    QWidget* totalsBox() const { return _totalsBox; }
    AmountRow* subtotalRow() const { return _subtotal; }
    NumField* discountField() const { return _disField; }
    DiscountModeToggle* modeToggle() const { return _toggle; }
    // The discount amount beside a percent.
    FitText* discountAmount() const { return _disAmount; }
    AmountRow* taxRow() const { return _tax; }
    AmountRow* deliveryRow() const { return _delivery; }
    AmountRow* netRow() const { return _net; }
    quv::QuvGlyph* chevron() const { return _chevron; }
    AmountRow* netInRow() const { return _netIn; }
    QLabel* netInLabel() const { return _netInLabel; }
    CurrencyDropdown* netInPicker() const { return _netInPicker; }
    PaidRowsBlock* paidRows() const { return _paid; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* savePrintButton() const { return _savePrint; }

signals:
    void changed();
    void saveRequested(bool printAfter);
    // Enter in a Paid field.
    void paidEntered();
    void disModeRequested(bool percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AmountRow* _tot(const QString& label, bool big, QWidget* parent);
    QString _discountShape() const;
    void _buildDiscountField();

    InvoiceState& _state;
    const L* _l;
    QWidget* _totalsBox;
    AmountRow* _subtotal;
    QWidget* _disRow;
    NumField* _disField = nullptr;
    QString _disShape;
    DiscountModeToggle* _toggle;
    FitText* _disAmount;
    AmountRow* _tax;
    AmountRow* _delivery;
    AmountRow* _net;
    OneLineLabel* _netLabel;
    quv::QuvGlyph* _chevron;
    AmountRow* _netIn;
    QLabel* _netInLabel;
    CurrencyDropdown* _netInPicker;
    PaidRowsBlock* _paid;
    QPushButton* _save;
    QPushButton* _savePrint;
};

} // namespace tavlo
