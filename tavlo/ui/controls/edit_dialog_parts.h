#pragma once

#include <QDialogButtonBox>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

// The pieces the small add/edit dialogs of the settings lists are built from, so that they look
// and behave alike.

// Names the dialog `key`, gives it the reading direction of its language and the title, and
// returns its column with the title's heading ("dialogTitle") at the top.
QVBoxLayout* startEditDialog(QDialog* dialog, const QString& key, bool english, const QString& title);

// A captioned one-line field named `key`; `leftToRight` for codes and English names.
QLineEdit* addDialogField(QVBoxLayout* column, const QString& key, const QString& label, const QString& text,
    bool leftToRight = false);

// A button named `key` of the kit's kind ("text", "filled"), never the default by accident.
QPushButton* addDialogButton(QDialogButtonBox* box, const QString& key, const QString& text,
    QDialogButtonBox::ButtonRole role, const QString& kind);

} // namespace tavlo
