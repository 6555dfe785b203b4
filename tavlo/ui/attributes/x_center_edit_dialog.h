#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tavlo {

class L;

// What the attribute dialog was closed with, and its inputs at that moment.
struct XCenterEdit {
    enum class Action { none, remove, save };
    Action action = Action::none;
    QString aNa;
    QString eNa;
    // 1 choice list, 3 text, 4 number.
    qint64 type = 1;
    bool required = false;
    // The choices field as typed, kept while the field is hidden.
    QString choices;
};

// The dialog of one attribute, or of a new one when `attribute` is none: the names, the type, the
// required switch and, for a choice list only, the choices one per line. "Delete" is offered only
// for an existing attribute.
class XCenterEditDialog : public QDialog {
    Q_OBJECT
public:
    XCenterEditDialog(const L& l, const std::optional<db::XCenter>& attribute, const QString& choices,
        QWidget* parent = nullptr);

    XCenterEdit answer() const;

    QLineEdit* nameField() const { return _aNa; }
    QLineEdit* englishField() const { return _eNa; }
    QComboBox* typeField() const { return _type; }
    QCheckBox* requiredSwitch() const { return _required; }
    QPlainTextEdit* choicesField() const { return _choices; }
    // Whether the choices field is part of the dialog now (the type is a choice list).
    bool choicesShown() const;

private:
    void _close(XCenterEdit::Action action);
    void _follow();

    XCenterEdit::Action _action = XCenterEdit::Action::none;
    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
    QComboBox* _type = nullptr;
    QCheckBox* _required = nullptr;
    QLabel* _choicesCaption = nullptr;
    QPlainTextEdit* _choices = nullptr;
};

} // namespace tavlo
