/*
 * Turns a double into CSV text by rounding to four decimals, then trimming from the end.
 */
#include "tavlo/services/grid_col.h"

#include <QRegularExpression>

namespace tavlo {

QString GridColBase::plainNumber(double x)
{
    QString text = QString::number(x, 'f', 4);
    if (text.contains(u'.')) {
        static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
        const QRegularExpressionMatch match = trailingZeros.match(text);
        if (match.hasMatch())
            text.remove(match.capturedStart(), match.capturedLength());
    }
    // -0.00001 rounds to "-0.0000", which the trim leaves as "-0".
    if (text == u"-0")
        return QStringLiteral("0");
    return text;
}

} // namespace tavlo
