#pragma once

// The readers of the loosely typed values of an ERP exchange file's rows. The file's JSON keeps
// whole numbers apart from reals (1 and 1.0 differ in text form), as nlohmann::ordered_json does.
#include <nlohmann/json.hpp>

#include <QString>

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavlo::db::erp_import {

using Json = nlohmann::ordered_json;

// A real as its shortest round-trip digits: 100.0, 0.1, 1e+21, 1.5e-7.
QString realText(double value);
// The value's text form, untrimmed: integers in plain digits, reals by realText, true and false
// as words, "" for null.
QString textForm(const Json& value);
// Text: "" for missing or null, else the value's text form trimmed.
QString valueText(const Json* value);
QString valueText(const Json& row, const char* key);
// A number as a real; else valueText parsed as a finite real; 0 when missing or unreadable.
double valueReal(const Json* value);
double valueReal(const Json& row, const char* key);
// valueReal rounded to the nearest integer, halves away from zero (clamped to the 64-bit range).
qint64 valueWhole(const Json* value);
qint64 valueWhole(const Json& row, const char* key);
// The values under a fixed list of keys, read from each of many rows in one pass over the row's
// members: a search a key walks the members again for every key a row is read by.
class RowFields {
public:
    explicit RowFields(std::span<const char* const> keys);
    // Takes `row`'s values; a key the row lacks, or a row that is no object, gives null.
    void read(const Json& row);
    // The value under the key at `slot` in the constructor's list, as row.find would give it.
    const Json* operator[](size_t slot) const { return _values[slot]; }

private:
    std::unordered_map<std::string_view, size_t> _slots;
    std::vector<const Json*> _values;
};

// The objects of the array under `key`, in file order; other elements skipped.
std::vector<const Json*> rowsOf(const Json& file, const char* key);

} // namespace tavlo::db::erp_import
