#pragma once

#include "tavlo/db/stock/stock_types.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace tavlo {

class L;

// What the store dialog was closed with, and its three inputs at that moment.
struct StoreEdit {
    bool saved = false;
    QString aNa;
    QString eNa;
    QString wNo;
};

// The dialog that adds a store (`store` none) or edits one: its Arabic name, English name and
// number. Only "Save" yields `saved`; Cancel and every other way out give nothing.
class StoreEditDialog : public QDialog {
    Q_OBJECT
public:
    StoreEditDialog(const L& l, const std::optional<db::Store>& store, QWidget* parent = nullptr);

    StoreEdit answer() const;

    QLineEdit* nameField() const { return _aNa; }
    QLineEdit* englishField() const { return _eNa; }
    QLineEdit* numberField() const { return _wNo; }

private:
    bool _saved = false;
    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
    QLineEdit* _wNo = nullptr;
};

} // namespace tavlo
