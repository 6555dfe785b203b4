#pragma once

#include "tavlo/core/ui_text.h"

#include <QString>

#include <initializer_list>

class QLabel;
class QLineEdit;
class QWidget;

namespace tavlo {

// An error line for under a field, red and wrapped, hidden until it has something to say.
QLabel* textLimitLine(const QString& objectName, QWidget* parent = nullptr);

// Shows `tooLong` (filled with textFieldMax) on `message` while the field's text is beyond that
// limit, which a save refuses. The field takes one character more than the limit, so that a
// longer paste or stored text shows as too long instead of being cut to a length a save would take.
void holdToTextLimit(QLineEdit* field, QLabel* message, const UiText& tooLong, const L& l);

// Whether one of the fields is beyond textFieldMax: a dialog does not close on such a save.
bool anyTextTooLong(std::initializer_list<const QLineEdit*> fields);

} // namespace tavlo
