#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/x_answer.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

// One line of an open invoice. It keeps no computed amount: every reader works from the quantity,
// the price, the discount and the tax rate, so the totals always agree with the lines.
struct InvoiceLine {
    InvoiceLine(db::ItemView item, int unitNo, double cu, std::optional<qint64> uid, QString unitName,
        double qty, double price, double taxRate, double dis = 0, std::optional<double> disPct = std::nullopt,
        std::optional<QString> lnGuid = std::nullopt, std::vector<db::XAnswer> answers = {});

    db::ItemView item;
    int unitNo = 1; // 1 the base unit, 2 or 3 the item's other units
    double cu = 1; // base units per chosen unit
    std::optional<qint64> uid;
    QString unitName;
    double qty = 0; // in the chosen unit
    double price = 0; // of one chosen unit, in the document currency
    double disAmt = 0; // used when disPct is none
    std::optional<double> disPct; // percent of the gross; none in amount mode
    double taxRate = 0; // percent
    std::optional<QString> lnGuid; // kept when the document is saved again
    // One answer per attribute id, in the order they were given.
    std::vector<db::XAnswer> answers;
    // Tells this line from the others while it is on the document (a copy is the same line): the
    // card and the line editor find their line again by it after a wait.
    quint64 key = nextKey();

    static quint64 nextKey();

    // round2(qty x price).
    double gross() const;
    // The amount, or the percent of the gross as an amount.
    double dis() const;
    // round2(gross - dis).
    double afterDis() const;
    // The quantity as shown: a weight with the item's decimals for a weighed item.
    QString qtyText() const;
    // The non-empty answer texts joined by " / ".
    QString answersText() const;
    // The line of the held-ticket JSON: "mid", "unitNo", "cu", "uid", "unitName", "qty", "price",
    // "dis" (the amount, also for a percent line), "disPct", "taxRate", "xcenter".
    nlohmann::ordered_json toJson() const;
};

} // namespace tavlo
