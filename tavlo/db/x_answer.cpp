/*
 * Converts answers to and from JSON text. `encode` builds an array from `toJson`, and `listFrom`
 * parses one, checks each element and hands it to `fromJson`. Both number checks rest on
 * `jsonWholeNumber`, so they agree on what counts as whole.
 */
#include "tavlo/db/x_answer.h"

#include <cmath>

namespace tavlo::db {

using Json = nlohmann::ordered_json;

std::optional<qint64> jsonWholeNumber(const Json& value)
{
    if (value.is_number_integer()) {
        // The library counts unsigned values as integers too; 9223372036854775808 would not fit,
        // so it gives none.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
        const double d = std::trunc(value.get<double>());
        // Outside this range the conversion is undefined.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

QString compactJson(const Json& value)
{
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json XAnswer::toJson() const
{
    Json o = Json::object();
    o["Id"] = id;
    o["Type"] = type;
    o["Text"] = text.toStdString();
    o["Row"] = row;
    return o;
}

XAnswer XAnswer::fromJson(const Json& object)
{
    XAnswer a;
    // A missing, null or unusable number takes the fallback.
    auto whole = [&](const char* key, qint64 fallback) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return fallback;
        return jsonWholeNumber(*it).value_or(fallback);
    };
    a.id = whole("Id", 0);
    a.type = whole("Type", 1);
    a.row = whole("Row", 0);
    const auto text = object.find("Text");
    // Text that is not a string is kept as its JSON: 5 becomes "5".
    if (text != object.end() && !text->is_null())
        a.text = text->is_string() ? QString::fromStdString(text->get<std::string>()) : compactJson(*text);
    return a;
}

QString XAnswer::encode(const std::vector<XAnswer>& answers)
{
    Json list = Json::array();
    for (const XAnswer& a : answers)
        list.push_back(a.toJson());
    return compactJson(list);
}

std::vector<XAnswer> XAnswer::listFrom(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // With exceptions off, bad input comes back as a discarded value.
    const Json decoded = Json::parse(text->toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_array())
        return {};
    std::vector<XAnswer> answers;
    answers.reserve(decoded.size());
    for (const Json& element : decoded) {
        if (!element.is_object())
            return {};
        // Stricter than `fromJson`: an Id of "5" in one element empties the whole list instead of
        // becoming 0.
        for (const char* key : { "Id", "Type", "Row" }) {
            const auto it = element.find(key);
            if (it != element.end() && !it->is_null() && !jsonWholeNumber(*it))
                return {};
        }
        answers.push_back(fromJson(element));
    }
    return answers;
}

} // namespace tavlo::db
