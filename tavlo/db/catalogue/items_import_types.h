#pragma once

// The rows of an items import from a spreadsheet, as the catalogue writes them.
#include "tavlo/db/item_view.h"

#include <QString>

#include <optional>

namespace tavlo::db {

// Of the item a row updates, what the writing keeps where the row leaves a field empty, and the
// name the preview shows: a plan of 100,000 rows holds no whole item for each.
struct ItemsImportItem {
    qint64 mid = 0;
    QString guid;
    QString code;
    QString name; // Arabic
    QString nameEn;
    std::optional<qint64> uid;
    double buy = 0.0; // the price row's Price3, Price4, PriceU1 and PriceU2
    double sale = 0.0;
    double unit2Price = 0.0;
    double unit3Price = 0.0;

    static ItemsImportItem of(const ItemView& item);

    bool operator==(const ItemsImportItem&) const = default;
};

inline ItemsImportItem ItemsImportItem::of(const ItemView& item)
{
    return { item.mat.mid, item.mat.guid, item.mat.code, item.mat.aNa, item.mat.eNa, item.mat.uid,
        item.price.price3, item.price.price4, item.price.priceU1, item.price.priceU2 };
}

// One data row of an items file as the import's plan read it.
struct ItemsImportRow {
    int row = 0; // the row's number in the file
    QString code; // clean code
    QString name; // texts trimmed, empty when the file has no such column
    QString nameEn;
    QString unit;
    QString group;
    std::optional<double> sale;
    std::optional<double> buy;
    std::optional<double> opening;
    std::optional<bool> byWeight; // none: the file says nothing (or nothing it understood)
    std::optional<ItemsImportItem> existing; // the item the row updates
    // Empty when the row is usable, else the keys that are wrong, joined by ", ": "name" for a
    // new item without a name, then the field keys of cells that cannot be taken.
    QString problem;

    bool operator==(const ItemsImportRow&) const = default;
};

// What the settings say for new items, read once before the writing starts.
struct ItemsImportTerms {
    std::optional<qint64> defaultUnit;
    double saleTax = 0.0;
    double purchaseTax = 0.0;
};

struct ItemsImportResult {
    int added = 0;
    int updated = 0;
    int unitsCreated = 0;
    int groupsCreated = 0;

    bool operator==(const ItemsImportResult&) const = default;
};

} // namespace tavlo::db
