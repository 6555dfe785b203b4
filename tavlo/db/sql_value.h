#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavlo::db {

// One SQL value as SQLite stores it: NULL, a whole number, a real or a text.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(std::nullopt_t) { }
    SqlValue(int v)
        : _v(qint64(v))
    {
    }
    SqlValue(unsigned v)
        : _v(qint64(v))
    {
    }
    SqlValue(long v)
        : _v(qint64(v))
    {
    }
    SqlValue(long long v)
        : _v(qint64(v))
    {
    }
    SqlValue(bool v)
        : _v(qint64(v ? 1 : 0))
    {
    }
    SqlValue(double v)
        : _v(v)
    {
    }
    SqlValue(const QString& v)
        : _v(v)
    {
    }
    SqlValue(QString&& v)
        : _v(std::move(v))
    {
    }
    SqlValue(const char* v)
        : _v(QString::fromUtf8(v))
    {
    }
    // Date-times are stored as whole seconds since 1970; the fraction of a second is dropped.
    SqlValue(const QDateTime& v)
        : _v(v.isValid() ? Storage(v.toSecsSinceEpoch()) : Storage())
    {
    }
    template <typename T> SqlValue(const std::optional<T>& v)
    {
        if (v)
            *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(_v); }
    bool isReal() const { return std::holds_alternative<double>(_v); }
    bool isText() const { return std::holds_alternative<QString>(_v); }

    // Plain reads; a NULL or a value of another kind gives the fallback. A real reads as a whole
    // number truncated toward zero; one that has none (NaN, an infinity, outside the 64-bit
    // range) makes the row unreadable: RowReadError.
    qint64 toInt(qint64 fallback = 0) const;
    double toReal(double fallback = 0.0) const;
    QString toText() const;
    // A stored quantity or amount read by the program's own number rules: a number as it is (an
    // infinity or NaN is none), a text as a typed one reads ("2,000" is 2000), else none.
    std::optional<double> toNumber() const;
    const Storage& storage() const { return _v; }

    // A short readable form for logs and row texts: NULL, 12, 1.5, 'text'.
    QString debugText() const;

    bool operator==(const SqlValue& o) const { return _v == o._v; }

private:
    Storage _v;
};

using SqlArgs = std::vector<SqlValue>;

// The whole number of a real truncated toward zero, or none when it is NaN, an infinity or
// outside the 64-bit range, where converting it would be undefined.
std::optional<qint64> wholeNumberOf(double d);

} // namespace tavlo::db
