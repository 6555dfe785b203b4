#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

namespace tavlo {

class Settings;

// The customer display's configuration, the message "config". The default is the display's
// own until the first configuration arrives, and the service's until it is bound.
struct CustDispStyle {
    // "ar" or "en".
    QString locale = QStringLiteral("ar");
    QString shopName;
    // The main currency's symbol, for a cart that carries none.
    QString currency;
    // The visible line columns, bits 0 to 8 (CartLineSnap's column indexes). 153: item,
    // quantity, price and total.
    int lines = 153;
    // Bit 0 subtotal, 1 discount, 2 tax, 3 net.
    int totals = 15;
    // The idle picture's full path; empty for none.
    QString imagePath;
    // Empty for the built-in greeting.
    QString welcome;
    bool liveWeight = true;

    bool rtl() const { return locale == QStringLiteral("ar"); }

    // A stored column set without any of the bits 0 to 8 gives the item column alone.
    static CustDispStyle fromSettings(const Settings& settings);
    // {"type":"config","locale",...,"liveWeight"}.
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const;
    // Missing keys and nulls give the defaults above ("currency" empty); numbers are taken by
    // their integer part; "liveWeight" is true unless it is the boolean false.
    static CustDispStyle fromJson(const nlohmann::ordered_json& object);

    bool operator==(const CustDispStyle&) const = default;
};

} // namespace tavlo
