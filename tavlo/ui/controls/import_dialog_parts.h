#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

// The pieces the import previews are built from, so that they look and behave alike.

// A button named `key` of the kit's kind ("text", "filled"), never the default by accident.
QPushButton* importDialogButton(const QString& key, const QString& text, const QString& kind);

// A scroll area named `scrollKey` at the top of `outer`, as tall as its content up to the screen
// and on the dialog's own background; returns the column inside it, `spacing` apart.
QVBoxLayout* addImportScrollColumn(QVBoxLayout* outer, const QString& scrollKey, int spacing);

// Cancel ("cancelButton", rejects the dialog) and Import ("importButton") at the trailing end of
// `outer`; returns Import, which the caller connects.
QPushButton* addCancelImportButtons(
    QDialog* dialog, QVBoxLayout* outer, const QString& cancelText, const QString& importText);

} // namespace tavlo
