#pragma once

#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

class L;

namespace db {
class AppDatabase;
}

// How one weighing-label barcode is laid out; positions count characters of the scanned text from 0.
struct ScalePattern {
    bool enabled = true; // takes part in matching
    QString name;
    QString prefix; // compared trimmed; empty: any
    int length = 13; // the exact length of the text; 0 or less: any length
    int mode = 1; // 1: the value is a weight; 2: the pack's total price
    int codeStart = 2;
    int codeLen = 5;
    int valueStart = 7;
    int valueLen = 5;
    int decimals = 3; // implied decimals of the value
    int matchBy = 2; // 1: the code is the item number; any other: the item code
    bool trimZeros = true; // leading zeros of the code are dropped before the lookup

    // The twelve keys, always all of them, in the order of the fields above.
    nlohmann::ordered_json toJson() const;
    // A missing or null key keeps the default; numbers of any kind are cut toward zero. None for a
    // value of another type, or a number outside the range of int.
    static std::optional<ScalePattern> fromJson(const nlohmann::ordered_json& object);

    // The patterns of the setting's JSON text, in their order. Anything but a JSON list gives none;
    // elements that are not objects are skipped; any wrong value makes the whole list empty.
    // Never throws.
    static std::vector<ScalePattern> decodeList(const QString& text);
    // Whether the stored text holds something from which not one pattern could be read (a damaged
    // or hand-edited setting): decodeList gives nothing, yet the text is neither blank nor an empty
    // list. Never throws.
    static bool listUnreadable(const QString& text);
    // The JSON array, compact.
    static QString encodeList(const std::vector<ScalePattern>& patterns);

    // Prefix "2", 13 digits, code 5 digits from 2, value 5 digits from 7: grams, or the total price
    // in hundredths.
    static ScalePattern weightPreset(const QString& name);
    static ScalePattern pricePreset(const QString& name);

    // "length", "negative", "codeLen", "valueLen", "codeEnd", "valueEnd", "overlap", "prefixDigits",
    // "prefixLong", "decimals", in that order, each at most once; empty for a sound pattern.
    QStringList problems() const;

    bool operator==(const ScalePattern&) const = default;
};

// A scanned text that fitted a pattern.
struct ScaleScan {
    QString code; // the item code or number from the label
    int matchBy = 2;
    int mode = 1;
    double value = 0; // with the pattern's decimals applied
    ScalePattern pattern;
};

struct ScaleBarcode {
    // The first enabled pattern, in list order, that the trimmed all-digit text fits.
    static std::optional<ScaleScan> tryParse(const std::vector<ScalePattern>& patterns, const QString& text);
    // Why tryParse finds nothing: "empty", "notDigits", "noPattern", "length", "prefix" or "layout";
    // none when it matches.
    static std::optional<QString> whyNot(const std::vector<ScalePattern>& patterns, const QString& text);
    // The sentence for the reason whyNot gives; empty when it gives none, or "empty".
    static QString whyNotText(const L& l, const std::vector<ScalePattern>& patterns, const QString& text);
    // By item number for matchBy 1, else the live item with that code and the lowest id.
    static QFuture<std::optional<db::ItemView>> findItem(db::AppDatabase& database, const ScaleScan& scan);
    // (quantity, price), with the item's weight decimals. A value of 0 or less gives 0 at the unit
    // price. A total-price label (mode 2) gives the value over the unit price, or 1 at the label's
    // value without a unit price above 0; its value must already be in the unit price's currency.
    // Any other mode gives the value. The quantity is rounded to the weight decimals.
    static std::pair<double, double> quantityFor(const ScaleScan& scan, int decimals, double unitPrice);
};

} // namespace tavlo
