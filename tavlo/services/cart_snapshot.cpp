/*
 * Turns a cart and its lines into a JSON message and back, with the amounts carried as ready text,
 * so nothing is calculated here. Writing goes from the cart through each line to compact text;
 * reading checks the shape of the line list before it builds the lines. The keys written and read
 * must stay the same on both sides.
 */
#include "tavlo/services/cart_snapshot.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/display_json.h"

#include <nlohmann/json.hpp>

namespace tavlo {

using Json = nlohmann::ordered_json;
using displayjson::text;
using displayjson::utf8;

const QString& CartLineSnap::operator[](int index) const
{
    // Indexes 0 to 7 follow this order; any other index, negative ones included, gives totalInc
    // instead of failing. nameEn cannot be reached by index.
    switch (index) {
    case 0:
        return name;
    case 1:
        return code;
    case 2:
        return unit;
    case 3:
        return qty;
    case 4:
        return price;
    case 5:
        return dis;
    case 6:
        return tax;
    case 7:
        return total;
    default:
        return totalInc;
    }
}

Json CartLineSnap::toJson() const
{
    // Filled key by key: an initializer list would copy every value once more.
    Json line = Json::object();
    line["name"] = utf8(name);
    line["nameEn"] = utf8(nameEn);
    line["code"] = utf8(code);
    line["unit"] = utf8(unit);
    line["qty"] = utf8(qty);
    line["price"] = utf8(price);
    line["dis"] = utf8(dis);
    line["tax"] = utf8(tax);
    line["total"] = utf8(total);
    line["totalInc"] = utf8(totalInc);
    return line;
}

CartLineSnap CartLineSnap::fromJson(const Json& object)
{
    // The values are matched by position, so their order must follow that of the fields in
    // CartLineSnap.
    return { text(object, "name"), text(object, "nameEn"), text(object, "code"), text(object, "unit"),
        text(object, "qty"), text(object, "price"), text(object, "dis"), text(object, "tax"),
        text(object, "total"), text(object, "totalInc") };
}

Json CartSnapshot::toJson() const
{
    Json message = Json::object();
    message["type"] = "cart";
    // An ordered_json object keeps its members in a vector, so adding a key can move them. This
    // reference is therefore used up before "sub" is added.
    Json& rows = message["lines"] = Json::array();
    rows.get_ref<Json::array_t&>().reserve(lines.size());
    for (const CartLineSnap& line : lines)
        rows.push_back(line.toJson());
    message["sub"] = utf8(sub);
    message["dis"] = utf8(dis);
    message["tax"] = utf8(tax);
    message["net"] = utf8(net);
    message["delivery"] = utf8(delivery);
    message["currency"] = utf8(currency);
    message["paid"] = utf8(paid);
    message["change"] = utf8(change);
    // The number of lines, 3 for a cart of three; fromJson does not read it back.
    message["rows"] = lines.size();
    return message;
}

QString CartSnapshot::toJsonText() const
{
    return displayjson::compact(toJson());
}

CartSnapshot CartSnapshot::fromJson(const Json& object)
{
    CartSnapshot cart;
    if (object.is_object()) {
        const auto found = object.find("lines");
        // A missing or null list gives a cart without lines, while a value such as 5 throws.
        if (found != object.end() && !found->is_null()) {
            if (!found->is_array())
                throw AppError(QStringLiteral("cart lines are not a list"));
            for (const Json& line : *found) {
                // One bad entry, as in [{}, 7], fails the whole cart, so no shortened list is
                // returned.
                if (!line.is_object())
                    throw AppError(QStringLiteral("a cart line is not an object"));
                cart.lines.push_back(CartLineSnap::fromJson(line));
            }
        }
    }
    cart.sub = text(object, "sub");
    cart.dis = text(object, "dis");
    cart.tax = text(object, "tax");
    cart.net = text(object, "net");
    cart.delivery = text(object, "delivery");
    cart.currency = text(object, "currency");
    cart.paid = text(object, "paid");
    cart.change = text(object, "change");
    return cart;
}

} // namespace tavlo
