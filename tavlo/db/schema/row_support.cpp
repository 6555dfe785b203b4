#include "tavlo/db/schema/row_support.h"

namespace tavlo::db {

QString valueText(qint64 v)
{
    return QString::number(v);
}

QString valueText(double v)
{
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Whole numbers keep a decimal part, so that 1.0 does not read as the integer 1.
    bool plain = true;
    for (QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('-'))
            plain = false;
    }
    return plain ? text + QStringLiteral(".0") : text;
}

QString valueText(const QString& v)
{
    return v;
}

QString valueText(const QDateTime& v)
{
    return v.isValid() ? v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("null");
}

} // namespace tavlo::db
