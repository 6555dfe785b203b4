#pragma once

#include "tavlo/db/ledger_types.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace tavlo {

class L;
class NumField;
class RateField;

// What the currency dialog was closed with, and its inputs at that moment.
struct CurrencyEdit {
    enum class Action { cancel, remove, setMain, save };
    Action action = Action::cancel;
    QString aNa;
    QString eNa;
    QString code;
    // The last valid rate taken or typed (main-currency units per unit); 0 when none.
    double rate = 0;
    QString decimals;
};

// The dialog of one currency, or of a new one when `currency` is none. The rate input follows the
// symbol and name typed; for the main currency it shows 1 and takes no typing. Delete and
// "Set as main" are offered only for an existing currency that is not the main one.
class CurrencyEditDialog : public QDialog {
    Q_OBJECT
public:
    CurrencyEditDialog(const L& l, const std::optional<db::Currency>& currency, const QString& mainSym,
        QWidget* parent = nullptr);

    // The inputs with the action that closes the dialog.
    CurrencyEdit answer(CurrencyEdit::Action action) const;
    CurrencyEdit::Action action() const { return _action; }

    QLineEdit* nameField() const { return _aNa; }
    QLineEdit* englishField() const { return _eNa; }
    QLineEdit* symbolField() const { return _code; }
    RateField* rateField() const { return _rateField; }
    NumField* decimalsField() const { return _decimals; }

private:
    void _close(CurrencyEdit::Action action);
    // The rate input's currency symbol: the symbol typed, else the name, else "Currency".
    QString _rateSymbol() const;

    const L& _l;
    bool _isMain;
    QString _mainSym;
    double _rate;
    CurrencyEdit::Action _action = CurrencyEdit::Action::cancel;
    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
    QLineEdit* _code = nullptr;
    RateField* _rateField = nullptr;
    NumField* _decimals = nullptr;
};

} // namespace tavlo
