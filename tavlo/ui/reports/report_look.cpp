/*
 * Turns figures and text parts into the colours and strings that report rows show, leaving the
 * number format itself to Fmt.
 */
#include "tavlo/ui/reports/report_look.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "tavlo/core/format.h"

namespace tavlo::ReportLook {

QColor signColour(double value)
{
    // Zero counts as a good figure and gets the green, though signedQty puts no plus before it.
    if (value >= 0)
        return quv::C::mean(QColor(0x2E, 0x7D, 0x32));
    return quv::tavloTheme().scheme.error;
}

QString joinParts(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(QStringLiteral("  \u00B7  "));
}

QString amountText(double value, const QString& symbol)
{
    return Fmt::money(value) + QLatin1Char(' ') + symbol;
}

QString signedQty(double value)
{
    const QString text = Fmt::qty(value);
    return value > 0 ? QLatin1Char('+') + text : text;
}

} // namespace tavlo::ReportLook
