#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <vector>

namespace tavlo {

// The cart as the customer display and the pole display show it. Every field is a display text,
// formatted by the code that builds the record; an empty text is not shown.

struct CartLineSnap {
    QString name;
    // The pole display shows it; the customer display does not.
    QString nameEn;
    QString code;
    QString unit;
    QString qty;
    QString price;
    // Empty when the line has no discount.
    QString dis;
    // Empty when tax is off.
    QString tax;
    QString total;
    QString totalInc;

    // The number of line columns; the column index is the bit of the display's column set.
    static constexpr int columns = 9;
    // The text of column `index` in display order: item, code, unit, quantity, price, discount,
    // tax, total, total with tax; any other index gives the total with tax.
    const QString& operator[](int index) const;

    // {"name",...,"totalInc"}, all texts, in this order.
    nlohmann::ordered_json toJson() const;
    // A missing key or null gives an empty text; any other value its text.
    static CartLineSnap fromJson(const nlohmann::ordered_json& object);

    bool operator==(const CartLineSnap&) const = default;
};

struct CartSnapshot {
    std::vector<CartLineSnap> lines;
    QString sub;
    QString dis;
    QString tax;
    QString net;
    // Empty when there is no delivery fee.
    QString delivery;
    // Empty lets the display use the symbol of its configuration.
    QString currency;
    // Empty when nothing was paid.
    QString paid;
    // Empty when there is no change to show.
    QString change;

    bool isEmpty() const { return lines.empty(); }

    // The display message {"type":"cart","lines":[...],"sub",...,"change","rows"}.
    nlohmann::ordered_json toJson() const;
    // The same, as compact text: equal carts always give equal text.
    QString toJsonText() const;
    // Reads a "cart" message; "lines" may be missing, "rows" is not read. Throws AppError when
    // "lines" is not an array or one of its elements is not an object.
    static CartSnapshot fromJson(const nlohmann::ordered_json& object);

    bool operator==(const CartSnapshot&) const = default;
};

} // namespace tavlo
