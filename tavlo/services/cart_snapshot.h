#pragma once

#include <QString>

#include <vector>

namespace tavlo {

// The cart as the customer display and the pole display show it. Every field is a
// display text; an empty text is not shown.

struct CartLineSnap {
    QString name;
    QString nameEn;
    QString code;
    QString unit;
    QString qty;
    QString price;
    QString dis;
    QString tax;
    QString total;
    QString totalInc;

    bool operator==(const CartLineSnap&) const = default;
};

struct CartSnapshot {
    std::vector<CartLineSnap> lines;
    QString sub;
    QString dis;
    QString tax;
    QString net;
    QString delivery;
    QString currency;
    QString paid;
    QString change;

    // The display message: {"type":"cart","lines":[...],"sub",...,"change","rows"}, compact.
    QString toJsonText() const;

    bool operator==(const CartSnapshot&) const = default;
};

} // namespace tavlo
