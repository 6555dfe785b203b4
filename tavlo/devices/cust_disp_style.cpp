/*
 * Carries the customer display's configuration from the settings to the display as a JSON message,
 * and back from JSON into the same struct. `fromSettings` repairs an unusable column set, `toJson`
 * writes the message and `fromJson` reads it, starting from the struct's defaults. `CustDisplay`
 * compares the texts of two styles to decide whether to send a new one, so whatever the display
 * must react to has to be part of the JSON.
 */
#include "tavlo/devices/cust_disp_style.h"

#include "tavlo/services/display_json.h"
#include "tavlo/services/settings.h"

#include <nlohmann/json.hpp>

namespace tavlo {

using Json = nlohmann::ordered_json;
using displayjson::text;
using displayjson::utf8;

namespace {

// Bits 0 to 8 all set: 2^9 - 1.
constexpr int allColumns = 511;

} // namespace

CustDispStyle CustDispStyle::fromSettings(const Settings& settings)
{
    CustDispStyle style;
    style.locale = settings.locale();
    style.shopName = settings.shopName();
    style.currency = settings.currency();
    const int lines = settings.custDispLines();
    // The mask is used for the test alone, and the stored value is kept whole. 0 and 512 have none
    // of the nine bits and become 1; 153 stays 153, and 520 (512 + 8) stays 520.
    style.lines = (lines & allColumns) == 0 ? 1 : lines;
    style.totals = settings.custDispTotals();
    style.imagePath = settings.custDispImagePath();
    style.welcome = settings.custDispWelcome();
    style.liveWeight = settings.custDispLiveWeight();
    return style;
}

Json CustDispStyle::toJson() const
{
    return Json { { "type", "config" }, { "locale", utf8(locale) }, { "shopName", utf8(shopName) },
        { "currency", utf8(currency) }, { "lines", lines }, { "totals", totals },
        { "imagePath", utf8(imagePath) }, { "welcome", utf8(welcome) }, { "liveWeight", liveWeight } };
}

QString CustDispStyle::toJsonText() const
{
    return displayjson::compact(toJson());
}

CustDispStyle CustDispStyle::fromJson(const Json& object)
{
    CustDispStyle style;
    const auto has = [&](const char* key) {
        return object.is_object() && object.contains(key) && !object.at(key).is_null();
    };
    // The locale's default is not empty, so it is replaced only when the message really carries
    // one.
    if (has("locale"))
        style.locale = text(object, "locale");
    style.shopName = text(object, "shopName");
    style.currency = text(object, "currency");
    // `style` is still fresh here, so its own values, 153 and 15, serve as the fallbacks. The
    // repair of an empty column set belongs to `fromSettings` and is not repeated.
    style.lines = displayjson::integer(object, "lines", style.lines);
    style.totals = displayjson::integer(object, "totals", style.totals);
    style.imagePath = text(object, "imagePath");
    style.welcome = text(object, "welcome");
    style.liveWeight = displayjson::flag(object, "liveWeight");
    return style;
}

} // namespace tavlo
