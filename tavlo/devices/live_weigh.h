#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

namespace tavlo {

// The live weighing line of the customer display and the pole display; all fields but `stable`
// are display texts.
struct LiveWeigh {
    QString name;
    // For the pole display.
    QString nameEn;
    QString weight;
    QString unit;
    QString price;
    // Weight times price.
    QString total;
    bool stable = true;

    // {"type":"live","name",...,"total","stable"}.
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const;
    // Missing texts read empty; "stable" is true unless it is the boolean false.
    static LiveWeigh fromJson(const nlohmann::ordered_json& object);
    // The message that ends the live line: {"type":"live","name":""}.
    static QString endJsonText();

    bool operator==(const LiveWeigh&) const = default;
};

} // namespace tavlo
