#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// What the report pages share in how they show a figure.
namespace tavlo::ReportLook {

// Green at 0 and above, the theme's error colour below 0.
QColor signColour(double value);
// The parts of a row's subtitle that are not empty, joined with "  ·  ".
QString joinParts(const QStringList& parts);
// The amount at the end of a list row: `Fmt.money`, a space and the main currency's symbol.
QString amountText(double value, const QString& symbol);
// A signed quantity: `Fmt.qty`, with "+" before a quantity above 0.
QString signedQty(double value);

} // namespace tavlo::ReportLook
