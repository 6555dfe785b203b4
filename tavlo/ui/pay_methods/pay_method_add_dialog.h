#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace tavlo {

class L;

// What the add dialog was closed with: its name and the chosen kind.
struct PayMethodAdd {
    bool saved = false;
    QString aNa;
    int tp = 7;
};

// The dialog that adds a pay method: a name and a kind of cash box (37), card (27) or wallet /
// bank (7, chosen at first). Only "Save" yields `saved`.
class PayMethodAddDialog : public QDialog {
    Q_OBJECT
public:
    explicit PayMethodAddDialog(const L& l, QWidget* parent = nullptr);

    PayMethodAdd answer() const;

    QLineEdit* nameField() const { return _aNa; }
    QComboBox* kindField() const { return _kind; }

private:
    bool _saved = false;
    QLineEdit* _aNa = nullptr;
    QComboBox* _kind = nullptr;
};

} // namespace tavlo
