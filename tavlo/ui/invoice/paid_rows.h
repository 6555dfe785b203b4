#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavlo {

class AmountRow;
class CurrencyDropdown;
class L;
class NumField;
struct InvoiceState;

// The Paid rows of a cash sale, one per currency tendered, and under them the change to give back
// or the amount still due, in the chosen change currency; the change line keeps its place while
// nothing is paid, so the rows never move under the pointer. Every input writes the document's
// state at once and then emits `changed`; `refresh` shows the state again (the rows are made anew
// only when their number or currencies changed, so a field being typed in keeps its focus).
class PaidRowsBlock : public QWidget {
    Q_OBJECT
public:
    PaidRowsBlock(InvoiceState& state, const L* l, QWidget* parent = nullptr);

    void refresh();

    // The row's amount field, currency picker (null with one currency) and add or remove button
    // (null on the first row with one currency).
    struct Row {
        NumField* amount = nullptr;
        CurrencyDropdown* picker = nullptr;
        QToolButton* addOrRemove = nullptr;
    };
    const QList<Row>& rows() const { return _rows; }
    // Null while every amount is 0.
    AmountRow* changeRow() const;
    QLabel* changeLabel() const { return _changeLabel; }
    // The change currency: a picker with several currencies, else its symbol.
    CurrencyDropdown* changePicker() const { return _changePicker; }
    QLabel* changeSymbol() const { return _changeSymbol; }

signals:
    void changed();
    // Enter in an amount field: the amount is typed, the sale can be saved.
    void entered();

private:
    QString _shape() const;
    void _build();
    void _addRow();
    void _removeRow(int index);

    InvoiceState& _state;
    const L* _l;
    QString _builtShape;
    QVBoxLayout* _rowsColumn;
    QWidget* _rowsBox = nullptr;
    QList<Row> _rows;
    AmountRow* _change;
    QLabel* _changeLabel;
    CurrencyDropdown* _changePicker;
    QLabel* _changeSymbol;
};

} // namespace tavlo
