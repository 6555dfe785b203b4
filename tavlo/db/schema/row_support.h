#pragma once

#include "tavlo/db/schema/column_info.h"
#include "tavlo/db/schema/field.h"
#include "tavlo/db/sql_value.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The helpers the generated row and partial-row code is made of.
namespace tavlo::db {

// A partial row's members in column order: absent (nullopt), NULL or a value.
using Cells = std::vector<std::optional<SqlValue>>;
// SQL column name -> value, in column order: what an insert or update writes.
using ColumnMap = std::vector<std::pair<QString, SqlValue>>;

template <ColumnKind K> struct KindValue;
template <> struct KindValue<ColumnKind::Integer> {
    using type = qint64;
};
template <> struct KindValue<ColumnKind::Real> {
    using type = double;
};
template <> struct KindValue<ColumnKind::Text> {
    using type = QString;
};
template <> struct KindValue<ColumnKind::DateTime> {
    using type = QDateTime;
};

template <ColumnKind K> using KindValueT = typename KindValue<K>::type;

// The field of a row: optional where the column allows NULL.
template <ColumnKind K, Nullability N>
using RowFieldT = std::conditional_t<N == Nullability::Null, std::optional<KindValueT<K>>, KindValueT<K>>;

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// A value that the row reader has already converted to the column's kind.
template <typename T> T fromCell(const SqlValue& v)
{
    if constexpr (IsOptional<T>::value) {
        if (v.isNull())
            return std::nullopt;
        return fromCell<typename T::value_type>(v);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return v.toInt();
    } else if constexpr (std::is_same_v<T, double>) {
        return v.toReal();
    } else if constexpr (std::is_same_v<T, QString>) {
        return v.toText();
    } else {
        static_assert(std::is_same_v<T, QDateTime>);
        return QDateTime::fromSecsSinceEpoch(v.toInt());
    }
}

// Text forms inside the text of a row or partial row.
QString valueText(qint64 v);
QString valueText(double v);
QString valueText(const QString& v);
QString valueText(const QDateTime& v);
template <typename T> QString valueText(const std::optional<T>& v)
{
    return v ? valueText(*v) : QStringLiteral("null");
}
template <typename T> QString valueText(const Field<T>& f)
{
    if (f.isAbsent())
        return QStringLiteral("Value.absent()");
    if (f.isNull())
        return QStringLiteral("Value(null)");
    return QStringLiteral("Value(") + valueText(f.value()) + QLatin1Char(')');
}

// "Type(member: value, ...)".
class RowTextBuilder {
public:
    explicit RowTextBuilder(const char* typeName)
        : _type(QString::fromUtf8(typeName))
    {
    }
    template <typename T> void add(const char* member, const T& value)
    {
        _parts << QString::fromUtf8(member) + QStringLiteral(": ") + valueText(value);
    }
    QString finish() const
    {
        return _type + QLatin1Char('(') + _parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

private:
    QString _type;
    QStringList _parts;
};

inline size_t hashOf(qint64 v, size_t seed)
{
    return qHash(v, seed);
}
inline size_t hashOf(double v, size_t seed)
{
    return qHash(v, seed);
}
inline size_t hashOf(const QString& v, size_t seed)
{
    return qHash(v, seed);
}
// By the moment, as equality compares date-times.
inline size_t hashOf(const QDateTime& v, size_t seed)
{
    return v.isValid() ? qHash(v.toMSecsSinceEpoch(), seed) : qHash(-1, seed);
}
template <typename T> size_t hashOf(const std::optional<T>& v, size_t seed)
{
    return v ? hashOf(*v, seed ^ 0x9e3779b9u) : qHash(0, seed);
}

inline void hashCombine(size_t& h, size_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

template <typename T> std::optional<SqlValue> cellOf(const Field<T>& f)
{
    if (f.isAbsent())
        return std::nullopt;
    return f.toSql();
}

// The rowid member, for the three partial rows that have one.
template <typename C> std::optional<SqlValue> rowidCellOf(const C& c)
{
    if constexpr (requires { c.rowid; })
        return cellOf(c.rowid);
    else
        return std::nullopt;
}

template <typename C> void addRowidText(RowTextBuilder& b, const C& c)
{
    if constexpr (requires { c.rowid; })
        b.add("rowid", c.rowid);
}

} // namespace tavlo::db
