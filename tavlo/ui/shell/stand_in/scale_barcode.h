#pragma once

#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

namespace db {
class AppDatabase;
}

// Stand-ins of the weighing-label patterns and their parser, with the names and signatures the
// sale screens call.

// How one weighing-label barcode is laid out; positions count characters from 0.
struct ScalePattern {
    bool enabled = true;
    QString name;
    QString prefix; // compared trimmed; empty: any
    int length = 13; // 0 or less: any length
    int mode = 1; // 1 weight, 2 the pack's total price
    int codeStart = 2;
    int codeLen = 5;
    int valueStart = 7;
    int valueLen = 5;
    int decimals = 3;
    int matchBy = 2; // 1 the item number, any other the item code
    bool trimZeros = true;

    // The patterns of the setting's JSON text; anything but a JSON list, or any wrong value type,
    // gives none. Entries that are not objects are skipped.
    static std::vector<ScalePattern> decodeList(const QString& text);

    bool operator==(const ScalePattern&) const = default;
};

// A scanned text that fitted a pattern.
struct ScaleScan {
    QString code;
    int matchBy = 2;
    int mode = 1;
    double value = 0; // with the pattern's decimals applied
    ScalePattern pattern;
};

struct ScaleBarcode {
    // The first enabled pattern, in list order, that the trimmed all-digit text fits.
    static std::optional<ScaleScan> tryParse(const std::vector<ScalePattern>& patterns, const QString& text);
    // By item number for matchBy 1, else the live item with that code and the lowest id.
    static QFuture<std::optional<db::ItemView>> findItem(db::AppDatabase& database, const ScaleScan& scan);
    // (quantity, price): a value of 0 or less gives 0 at the unit price; a total-price label
    // without a unit price gives 1 at the label value; otherwise the weight, or the value over the
    // unit price, rounded to the weight decimals, at the unit price.
    static std::pair<double, double> quantityFor(const ScaleScan& scan, int decimals, double unitPrice);
};

} // namespace tavlo
