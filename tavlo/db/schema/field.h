#pragma once

#include "tavlo/db/sql_value.h"

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavlo::db {

// One member of a partial row: absent (not written), NULL, or a value. NULL can be given for any
// column, also one that refuses it, so that the integrity check can report it.
template <typename T> class Field {
public:
    using ValueType = T;

    // Absent.
    Field() = default;
    Field(std::nullptr_t)
        : _state(State::Null)
    {
    }
    Field(const T& v)
        : _state(State::Value)
        , _value(v)
    {
    }
    Field(T&& v)
        : _state(State::Value)
        , _value(std::move(v))
    {
    }
    // Anything a T can be made from ("text" for a QString, 5 for a double ...).
    template <typename U>
    requires(
        !std::is_same_v<std::remove_cvref_t<U>,
            T> && !std::is_same_v<std::remove_cvref_t<U>, Field> && !std::is_same_v<std::remove_cvref_t<U>, std::nullptr_t> && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> && std::is_constructible_v<T, U&&>)
        Field(U&& v)
        : _state(State::Value)
        , _value(T(std::forward<U>(v)))
    {
    }
    // A nullable field of a row: its value, or NULL when it has none.
    Field(const std::optional<T>& v)
        : _state(v ? State::Value : State::Null)
        , _value(v)
    {
    }

    static Field absent() { return Field(); }
    static Field null() { return Field(nullptr); }

    bool isPresent() const { return _state != State::Absent; }
    bool isAbsent() const { return _state == State::Absent; }
    bool isNull() const { return _state == State::Null; }
    bool hasValue() const { return _state == State::Value; }
    // Only when hasValue().
    const T& value() const { return *_value; }

    // The value to bind; NULL for a NULL member (and for an absent one, which is never written).
    SqlValue toSql() const { return hasValue() ? SqlValue(*_value) : SqlValue(); }

    bool operator==(const Field& o) const = default;

private:
    enum class State { Absent, Null, Value };
    State _state = State::Absent;
    std::optional<T> _value;
};

} // namespace tavlo::db
