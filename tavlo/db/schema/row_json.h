#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The JSON form of rows: keyed by member names, date-times as milliseconds since 1970.
namespace tavlo::db {

inline nlohmann::ordered_json jsonOf(qint64 v)
{
    return v;
}
inline nlohmann::ordered_json jsonOf(double v)
{
    return v;
}
inline nlohmann::ordered_json jsonOf(const QString& v)
{
    return v.toStdString();
}
inline nlohmann::ordered_json jsonOf(const QDateTime& v)
{
    return v.isValid() ? nlohmann::ordered_json(v.toMSecsSinceEpoch()) : nlohmann::ordered_json();
}
template <typename T> nlohmann::ordered_json jsonOf(const std::optional<T>& v)
{
    return v ? jsonOf(*v) : nlohmann::ordered_json();
}

} // namespace tavlo::db
