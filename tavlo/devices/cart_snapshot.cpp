/*
 * Turns a cart into the "cart" message that the customer display shows. `CustDisplay` compares
 * these texts to tell whether a cart has changed, so equal carts must give equal texts;
 * `ordered_json` helps by keeping the members in the order written here.
 */
#include "tavlo/devices/cart_snapshot.h"

#include <nlohmann/json.hpp>

namespace tavlo {

QString CartSnapshot::toJsonText() const
{
    using Json = nlohmann::ordered_json;
    auto text = [](const QString& s) { return s.toStdString(); };
    // Starting from an explicit array gives a cart without lines `"lines":[]`; a default-made
    // value would be written as null.
    Json rows = Json::array();
    for (const CartLineSnap& l : lines) {
        rows.push_back(Json { { "name", text(l.name) }, { "nameEn", text(l.nameEn) },
            { "code", text(l.code) }, { "unit", text(l.unit) }, { "qty", text(l.qty) },
            { "price", text(l.price) }, { "dis", text(l.dis) }, { "tax", text(l.tax) },
            { "total", text(l.total) }, { "totalInc", text(l.totalInc) } });
    }
    const Json message { { "type", "cart" }, { "lines", rows }, { "sub", text(sub) }, { "dis", text(dis) },
        { "tax", text(tax) }, { "net", text(net) }, { "delivery", text(delivery) },
        { "currency", text(currency) }, { "paid", text(paid) }, { "change", text(change) },
        { "rows", lines.size() } };
    return QString::fromStdString(message.dump());
}

} // namespace tavlo
