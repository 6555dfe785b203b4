#pragma once

#include <QColor>
#include <QString>

// What the report pages share in how they show a figure.
namespace tavlo::ReportLook {

// Green at 0 and above, the theme's error colour below 0.
QColor signColour(double value);
// The text between U+2066 and U+2069, so digits and signs keep their order in Arabic text.
QString leftToRight(const QString& text);

} // namespace tavlo::ReportLook
