// The value readers of ERP exchange files.
#include "tavlo/db/erp_import/erp_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tavlo::db::erp_import {

namespace {

// A finite real in the whole text, or none.
std::optional<double> parseReal(const QString& text)
{
    std::string utf8 = text.toStdString();
    std::string_view s = utf8;
    // from_chars refuses a leading plus, so one is removed: +5 reads as 5. A second sign keeps the
    // plus in place, so +-5 is still refused and does not slip through as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end must be reached, so 12abc is no number. The finite test is needed because from_chars
    // also accepts inf and nan.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives null both for a missing key and for a row that is not an object. The pointer leads into
// the row and lives no longer than it.
const Json* member(const Json& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &*it;
}

} // namespace

QString realText(double value)
{
    // Zero is handled apart, and the comparison also catches negative zero, whose sign is kept.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest digits that read back as the same real, as d.ddde±x.
    char buffer[64];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    const std::string_view s(buffer, size_t(end - buffer));
    const size_t e = s.find('e');
    const bool negative = s.front() == '-';
    std::string digits;
    for (const char c : s.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    // stoi takes either sign and leading zeros: +02 gives 2 and -07 gives -7.
    const int exponent = std::stoi(std::string(s.substr(e + 1)));
    const double magnitude = std::fabs(value);
    std::string out = negative ? "-" : "";
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int point = exponent + 1; // digits before the decimal point
        // 0.05 has digits 5 and exponent -2, so point is -1 and one zero follows the 0. prefix.
        if (point <= 0) {
            out += "0.";
            out.append(size_t(-point), '0');
            out += digits;
        } else if (size_t(point) >= digits.size()) {
            // 250 has digits 25 and point 3, so one zero is appended and the result is 250.0.
            out += digits;
            out.append(size_t(point) - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, size_t(point));
            out += '.';
            out += digits.substr(size_t(point));
        }
    } else {
        // Outside the plain range the first digit stands alone before the point: 1e21 becomes
        // 1e+21 and 2.5e-7 stays 2.5e-7.
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Text for any JSON value: strings without quotes, numbers and booleans as JSON writes them, null
// as an empty text, and objects and arrays as compact JSON.
QString textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
    case Json::value_t::binary:
        break;
    }
    // The replace handler matters because dump throws by default on a string with invalid UTF-8.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString valueText(const Json* value)
{
    // A missing member and a null both end as empty text, so callers cannot tell them apart here.
    return value ? textForm(*value).trimmed() : QString();
}

QString valueText(const Json& row, const char* key)
{
    return valueText(member(row, key));
}

double valueReal(const Json* value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    // Anything but a number goes through its trimmed text: the string " 12.5 " gives 12.5, while
    // true, an empty text or 1,5 gives 0.
    return parseReal(valueText(value)).value_or(0);
}

double valueReal(const Json& row, const char* key)
{
    return valueReal(member(row, key));
}

qint64 valueWhole(const Json* value)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double d = std::round(valueReal(value));
    // 2^63 is the first real beyond the range; the reals below it convert exactly.
    constexpr double limit = 9223372036854775808.0;
    // The limits are tested before the cast, since converting a real outside the range of qint64
    // is undefined behaviour.
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

qint64 valueWhole(const Json& row, const char* key)
{
    return valueWhole(member(row, key));
}

RowFields::RowFields(std::span<const char* const> keys)
    : _values(keys.size(), nullptr)
{
    // Slots are numbered in the order of the keys, so the value for keys[i] is found at position
    // i.
    size_t slot = 0;
    for (const char* key : keys)
        _slots.emplace(key, slot++);
}

void RowFields::read(const Json& row)
{
    // Cleared first, so a member absent from this row, or a row that is not an object, does not
    // show the previous row's value.
    std::fill(_values.begin(), _values.end(), nullptr);
    if (!row.is_object())
        return;
    // One pass over the members fills all slots, in place of a search per key. The stored pointers
    // lead into the row, which must outlive their use.
    for (const auto& [key, value] : row.get_ref<const Json::object_t&>()) {
        const auto slot = _slots.find(std::string_view(key));
        // The first member of a name, as find gives it.
        if (slot != _slots.end() && !_values[slot->second])
            _values[slot->second] = &value;
    }
}

// Lists the objects of the array under `key` in file order and passes over other elements. A
// missing key or a value that is not an array gives an empty list. The pointers stay good only
// while the file object is alive and unchanged.
std::vector<const Json*> rowsOf(const Json& file, const char* key)
{
    std::vector<const Json*> rows;
    if (!file.is_object())
        return rows;
    const auto it = file.find(key);
    if (it == file.end() || !it->is_array())
        return rows;
    rows.reserve(it->size());
    for (const Json& element : *it) {
        if (element.is_object())
            rows.push_back(&element);
    }
    return rows;
}

} // namespace tavlo::db::erp_import
