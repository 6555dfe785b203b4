/*
 * Turns JSON values into text, int and bool without throwing on a missing key or another type. The
 * three readers share valueOf, which folds a non-object, a missing key and null into one null
 * pointer.
 */
#include "tavlo/services/display_json.h"

#include "tavlo/core/strict_utf8.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavlo::displayjson {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text)
{
    const QByteArray bytes = strictUtf8(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString compact(const Json& message)
{
    // An indent of -1 gives a single line; the replace handler puts a replacement character for
    // invalid UTF-8 where dump would otherwise throw.
    return QString::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace {

const Json* valueOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

} // namespace

QString text(const Json& object, const char* key)
{
    const Json* value = valueOf(object, key);
    if (!value)
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return compact(*value);
}

int integer(const Json& object, const char* key, int fallback)
{
    const Json* value = valueOf(object, key);
    if (!value || !value->is_number())
        return fallback;
    if (value->is_number_integer()) {
        // Read unsigned first, as a value above the int64 range would turn negative: 3000000000 is
        // held at 2147483647.
        if (value->is_number_unsigned()) {
            const auto n = value->get<std::uint64_t>();
            return n > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : int(n);
        }
        const auto n = value->get<std::int64_t>();
        if (n > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (n < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return int(n);
    }
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(value->get<double>());
    // NaN compares false with both bounds below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(d))
        return fallback;
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d);
}

bool flag(const Json& object, const char* key)
{
    const Json* value = valueOf(object, key);
    // A missing key, null, 0 and the string "false" all give true.
    return !(value && value->is_boolean() && !value->get<bool>());
}

Json parseObject(const QString& text)
{
    // With exceptions off, bad text yields a discarded value, which is no object and so becomes
    // null.
    const Json parsed = Json::parse(utf8(text), nullptr, false);
    return parsed.is_object() ? parsed : Json();
}

} // namespace tavlo::displayjson
