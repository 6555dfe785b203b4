/*
 * Converts the link between a shop and its data source to and from compact JSON text. fromText
 * parses stored text and hands the value to fromJson, which also reads the "link" object of an
 * import file, so both obey the same rules; toText writes what toJson builds. Bad input gives no
 * link instead of an exception, so buildPlan finds no earlier link when the stored text is
 * damaged.
 */
#include "tavlo/services/olvane_link.h"

#include "tavlo/core/json_depth.h"
#include "tavlo/services/olvane_import.h"

#include <nlohmann/json.hpp>

namespace tavlo {

namespace {

using Json = nlohmann::ordered_json;

// A stored link is one flat object.
constexpr int kStoredLinkDepth = 8;

QString fieldText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : OlvaneImport::textForm(*it);
}

} // namespace

std::optional<OlvaneLink> OlvaneLink::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto key = value.find("key");
    // A key that is an array or an object names no source.
    if (key == value.end() || key->is_structured())
        return std::nullopt;
    OlvaneLink link;
    // Numbers are accepted through their text form, and a refresh needs equal key texts, so 7 and
    // 7.0 name two sources.
    link.key = OlvaneImport::textForm(*key);
    if (link.key.isEmpty())
        return std::nullopt;
    link.company = fieldText(value, "company");
    link.storeName = fieldText(value, "storeName");
    link.branchName = fieldText(value, "branchName");
    link.asOf = fieldText(value, "asOf");
    link.importedAt = fieldText(value, "importedAt");
    const auto box = value.find("boxGuid");
    if (box != value.end() && !box->is_null())
        link.boxGuid = OlvaneImport::textForm(*box);
    return link;
}

Json OlvaneLink::toJson() const
{
    Json j = Json::object();
    j["key"] = key.toStdString();
    j["company"] = company.toStdString();
    j["storeName"] = storeName.toStdString();
    j["branchName"] = branchName.toStdString();
    j["asOf"] = asOf.toStdString();
    j["importedAt"] = importedAt.toStdString();
    j["boxGuid"] = boxGuid ? Json(boxGuid->toStdString()) : Json(nullptr);
    return j;
}

QString OlvaneLink::toText() const
{
    // Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
    return QString::fromStdString(toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<OlvaneLink> OlvaneLink::fromText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::string utf8 = text->toStdString();
    // The nesting is checked first, so deeply nested text never reaches the parser.
    if (!jsonNestsAtMost(utf8, kStoredLinkDepth))
        return std::nullopt;
    // With exceptions off, broken JSON comes back as a discarded value.
    const Json value = Json::parse(utf8, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return fromJson(value);
}

QString OlvaneLink::title() const
{
    QStringList parts;
    if (!company.isEmpty())
        parts.append(company);
    if (!storeName.isEmpty())
        parts.append(storeName);
    return parts.join(QStringLiteral(" \u2014 "));
}

} // namespace tavlo
