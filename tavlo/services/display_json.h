#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <string>

namespace tavlo::displayjson {

// How the display messages read and write their values: a missing key or null gives the
// field's default; any other value of a text key becomes its text (a number its decimal text).

std::string utf8(const QString& text);
// Compact, with no blanks between tokens; equal values always give equal text.
QString compact(const nlohmann::ordered_json& message);
// The value under `key` as text; empty when the object is not an object, the key is missing or
// the value is null.
QString text(const nlohmann::ordered_json& object, const char* key);
// The integer part of a number under `key`, held within the range of int; `fallback` when
// missing, null or not a number.
int integer(const nlohmann::ordered_json& object, const char* key, int fallback);
// True unless the value under `key` is the boolean false.
bool flag(const nlohmann::ordered_json& object, const char* key);
// The object of a message text; null when the text is not a JSON object.
nlohmann::ordered_json parseObject(const QString& text);

} // namespace tavlo::displayjson
