#include "tavlo/ui/reports/report_look.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"

namespace tavlo::ReportLook {

QColor signColour(double value)
{
    if (value >= 0)
        return quv::C::mean(QColor(0x2E, 0x7D, 0x32));
    return quv::tavloTheme().scheme.error;
}

QString leftToRight(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace tavlo::ReportLook
