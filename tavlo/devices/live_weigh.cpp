/*
 * Converts a live weighing line to and from its JSON message, where ordered JSON keeps the keys as
 * written.
 */
#include "tavlo/devices/live_weigh.h"

#include "tavlo/services/display_json.h"

#include <nlohmann/json.hpp>

namespace tavlo {

using Json = nlohmann::ordered_json;
using displayjson::text;
using displayjson::utf8;

Json LiveWeigh::toJson() const
{
    return Json { { "type", "live" }, { "name", utf8(name) }, { "nameEn", utf8(nameEn) },
        { "weight", utf8(weight) }, { "unit", utf8(unit) }, { "price", utf8(price) },
        { "total", utf8(total) }, { "stable", stable } };
}

QString LiveWeigh::toJsonText() const
{
    return displayjson::compact(toJson());
}

LiveWeigh LiveWeigh::fromJson(const Json& object)
{
    // Filled by position, so this order must match the struct's fields: swapped texts would still
    // compile. "type" is not checked; the end message reads as empty texts with `stable` true.
    return { text(object, "name"), text(object, "nameEn"), text(object, "weight"), text(object, "unit"),
        text(object, "price"), text(object, "total"), displayjson::flag(object, "stable") };
}

QString LiveWeigh::endJsonText()
{
    return displayjson::compact(Json { { "type", "live" }, { "name", "" } });
}

} // namespace tavlo
