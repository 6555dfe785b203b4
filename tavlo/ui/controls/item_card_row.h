#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"

#include <QString>

#include <optional>
#include <set>

namespace tavlo {

class L;

// A number field's text as the card filled it, with the exact value behind it. The text shows
// at most four decimals, so a field the user left alone gives back the value, not the text.
struct KeptNumber {
    QString initialText;
    std::optional<double> original;

    // The number the field stands for: the original while the text is unchanged, else the text
    // read (none when empty or unreadable).
    std::optional<double> read(const QString& text) const;
    // Fills from a stored value; `blankZero` shows 0 as an empty text.
    static KeptNumber of(double value, bool blankZero = false);
};

// What the card's inputs hold at save time, numbers already read.
struct ItemCardInput {
    std::optional<qint64> mid;
    QString guid;
    QString code;
    QString aNa;
    QString eNa;
    std::optional<qint64> uid;
    std::optional<qint64> uid2;
    std::optional<double> cu2;
    std::optional<qint64> uid3;
    std::optional<double> cu3;
    bool service = false;
    bool scale = false;
    QString digits;
    std::optional<double> taxSale;
    std::optional<double> taxBuy;
    std::optional<double> opening;
    bool perStore = false;
    std::set<qint64> xIds;
    std::optional<qint64> catId;
};

struct ItemCardTax {
    bool enabled = false;
    double saleRate = 0.0;
    double purchaseRate = 0.0;
};

// The weight decimals a text stands for: a whole number clamped to 0..4; none or unreadable = 3.
int itemCardDigits(const QString& text);

// The item row a save passes on: the item's columns from the inputs, `Unit`, the audit columns
// (and the id and GUID of a new item) absent.
db::MatsCompanion itemCardRow(const ItemCardInput& in, const ItemCardTax& tax);

// The reasons of one item, in the order documents, opening, count draft, parked, joined by ", "
// in English and "، " in Arabic.
QString itemUsesText(const L* l, const db::ItemUseSet& uses);

} // namespace tavlo
