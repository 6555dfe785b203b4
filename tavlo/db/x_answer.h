#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace tavlo::db {

// One attribute answer of a document line. A line's answers are stored as a compact JSON array of
// {"Id":..,"Type":..,"Text":..,"Row":..} objects, members in this order; the in-use check of an
// attribute searches the stored text for `"Id":<id>,`, so the order is part of the format.
struct XAnswer {
    qint64 id = 0; // the attribute's Id
    qint64 type = 1; // the attribute's Type when answered
    QString text; // typed text, or the chosen choice's ANa
    qint64 row = 0; // the chosen choice's Id; 0 for a typed answer

    bool operator==(const XAnswer&) const = default;

    nlohmann::ordered_json toJson() const;
    // Missing or null members give 0, 1, "" and 0; numbers are cut to whole numbers.
    static XAnswer fromJson(const nlohmann::ordered_json& object);

    // The line answers text, without whitespace.
    static QString encode(const std::vector<XAnswer>& answers);
    // An unreadable text gives an empty list, never a partial one.
    static std::vector<XAnswer> listFrom(const std::optional<QString>& text);
};

// The whole number a JSON number stands for (cut towards zero); none for anything else and for
// numbers no 64-bit integer holds.
std::optional<qint64> jsonWholeNumber(const nlohmann::ordered_json& value);

// Compact JSON text: UTF-8 as it stands, only the standard escapes.
QString compactJson(const nlohmann::ordered_json& value);

} // namespace tavlo::db
