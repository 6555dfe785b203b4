/*
 * Reads one stored value as the type a caller asks for, testing the kinds it may hold in turn and
 * converting on the way. toInt sends reals through wholeNumberOf and puts debugText into its
 * error, while NULL ends in the fallback or an empty result.
 */
#include "tavlo/db/sql_value.h"

#include "tavlo/core/format.h"
#include "tavlo/db/schema/schema_errors.h"

#include <cmath>

namespace tavlo::db {

std::optional<qint64> wholeNumberOf(double d)
{
    // Truncating first makes the range test judge the very value that is cast: 2.9 gives 2 and
    // -0.5 gives 0.
    const double t = std::trunc(d);
    // -2^63 is exact in a double; 2^63 is the first value above the range.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

qint64 SqlValue::toInt(qint64 fallback) const
{
    if (const auto* i = std::get_if<qint64>(&_v))
        return *i;
    if (const auto* d = std::get_if<double>(&_v)) {
        if (const std::optional<qint64> whole = wholeNumberOf(*d))
            return *whole;
        throw RowReadError(QStringLiteral("the value %1 is no whole number").arg(debugText()));
    }
    if (const auto* s = std::get_if<QString>(&_v)) {
        // The whole text must be an integer: "12" gives 12, while "12.5" or an empty text gives
        // the fallback.
        bool ok = false;
        const qint64 v = s->toLongLong(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

std::optional<double> SqlValue::toNumber() const
{
    if (const auto* d = std::get_if<double>(&_v))
        return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
    if (const auto* i = std::get_if<qint64>(&_v))
        return double(*i);
    if (const auto* s = std::get_if<QString>(&_v))
        return Fmt::parse(*s);
    return std::nullopt;
}

double SqlValue::toReal(double fallback) const
{
    // Unlike toNumber, this passes NaN and infinities on unchanged.
    if (const auto* d = std::get_if<double>(&_v))
        return *d;
    if (const auto* i = std::get_if<qint64>(&_v))
        return double(*i);
    if (const auto* s = std::get_if<QString>(&_v)) {
        bool ok = false;
        const double v = s->toDouble(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

QString SqlValue::toText() const
{
    if (const auto* s = std::get_if<QString>(&_v))
        return *s;
    if (const auto* i = std::get_if<qint64>(&_v))
        return QString::number(*i);
    // Seventeen significant digits let a finite double be parsed back exactly, so 0.1 reads
    // 0.10000000000000001.
    if (const auto* d = std::get_if<double>(&_v))
        return QString::number(*d, 'g', 17);
    return {};
}

QString SqlValue::debugText() const
{
    if (isNull())
        return QStringLiteral("NULL");
    if (isText())
        return QLatin1Char('\'') + std::get<QString>(_v) + QLatin1Char('\'');
    return toText();
}

} // namespace tavlo::db
