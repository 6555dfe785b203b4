#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo::db {
class AppDatabase;
}

namespace tavlo {

// The ERP source this shop is linked to: recorded by the first import of an ERP exchange file and
// replaced by every later import of the same source. Kept as compact JSON text in the meta store
// under "olvaneLink".
struct OlvaneLink {
    static constexpr const char* metaKey = "olvaneLink";

    QString key; // never empty in a valid link
    QString company;
    QString storeName;
    QString branchName;
    QString asOf;
    QString importedAt;
    std::optional<QString> boxGuid;

    // None when the value is not an object or its "key" is missing, empty or not a text or
    // number. The other fields take the text form of their values, "" for missing or null;
    // "boxGuid" stays absent for missing or null.
    static std::optional<OlvaneLink> fromJson(const nlohmann::ordered_json& value);
    // The seven keys in the order of the fields; an absent boxGuid is null.
    nlohmann::ordered_json toJson() const;
    QString toText() const;
    // None for missing or empty text, and for text that is not a link (damaged values are not
    // errors: the next import is then a first one).
    static std::optional<OlvaneLink> fromText(const std::optional<QString>& text);

    // The stored link, or none. The database must outlive the future.
    static QFuture<std::optional<OlvaneLink>> read(db::AppDatabase& db);
    // Stores this link in place of any earlier one.
    QFuture<void> write(db::AppDatabase& db) const;

    // Company and store name, the empty ones left out, joined with " — ".
    QString title() const;

    bool operator==(const OlvaneLink&) const = default;
};

} // namespace tavlo
