#pragma once

#include "tavlo/db/schema/mat_prices_row.h"
#include "tavlo/db/schema/mats_row.h"
#include "tavlo/db/schema/x_center_details_row.h"
#include "tavlo/db/schema/x_centers_row.h"

#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavlo::db {

// One item as every screen sees it: its item row, its price row and its stock over all stores.
struct ItemView {
    Mat mat;
    // A price row with the item's MID and all prices 0 when the item has none.
    MatPrice price;
    // tblMats.FBalance plus the live moves, in the item's base unit.
    double stock = 0.0;

    // Decimals in which the item's weight is entered and shown.
    int digits() const { return int(std::clamp<qint64>(mat.scaleDigits, 0, 4)); }

    bool operator==(const ItemView&) const = default;
};

using ItemViews = std::vector<ItemView>;
// The catalogue and the lists made from it are shared read-only; an unfiltered list is the very
// catalogue object.
using ItemList = std::shared_ptr<const ItemViews>;

// Why an item cannot be deleted, in the order a sentence names them.
enum class ItemUse { documents, opening, countDraft, parked };
using ItemUseSet = std::set<ItemUse>;
using ItemUses = std::map<qint64, ItemUseSet>;

// One unit in which an item can be entered on a document.
struct UnitOption {
    int index = 1; // 1 base unit, 2 second unit, 3 third unit
    std::optional<qint64> uid;
    QString name; // "" when the unit is unknown or deleted
    double factor = 1.0; // size in base units
    double price = 0.0; // sale price of one such unit

    bool operator==(const UnitOption&) const = default;
};

// An attribute with its live choices, by Number, then Id.
struct XCenterDef {
    XCenter attribute;
    std::vector<XCenterChoice> choices;

    bool operator==(const XCenterDef&) const = default;
};

} // namespace tavlo::db
