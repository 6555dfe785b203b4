#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

// One amount tendered for a cash sale, in the currency it was paid in.
struct PaidPart {
    qint64 cid = 0; // 0 when unknown
    QString sym; // the currency's symbol when it was paid
    double amt = 0;
    double rate = 1; // main-currency units per unit

    // {"cid","sym","amt","rate"} in this order.
    nlohmann::ordered_json toJson() const;
    // None when a member has the wrong type; missing or null members take their defaults.
    static std::optional<PaidPart> fromJson(const nlohmann::ordered_json& object);

    bool operator==(const PaidPart&) const = default;
};

// The payment breakdown of one cash sale with its change, and its stored JSON text (the invoice
// head's PaidJson): compact, keys in a fixed order, whole reals written as "100.0".
struct PaidInfo {
    std::vector<PaidPart> parts; // in the order of the paid rows
    qint64 changeCid = 0; // 0 = the main currency
    QString changeSym;
    double changeRate = 1;
    double netMain = 0;

    // The sum of amt x rate over the parts, in order, unrounded.
    double paidMain() const;
    // What is due back in the change currency, rounded; negative while the customer still owes.
    double change() const;
    // No part has an amount.
    bool isEmpty() const;
    // A part at a rate other than 1, or change given in a currency at a rate other than 1.
    bool mixed() const;
    // "$ 10.00 @ 13,000 + ل.س 5,000.00  ·  Change ل.س 1,000.00".
    QString text(const QString& changeLabel) const;

    // The JSON text, or the empty text when no part has an amount.
    QString encode() const;
    // None for a blank text and for anything that is not exactly the stored shape.
    static std::optional<PaidInfo> decode(const QString& text);

    bool operator==(const PaidInfo&) const = default;
};

} // namespace tavlo
