#pragma once

#include "tavlo/db/item_view.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavlo {

// One data row of an items file as CsvImport::plan read it.
struct ImportRow {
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
    std::optional<db::ItemView> existing; // the item the row updates
    // Empty when the row is usable, else the keys that are wrong, joined by ", ": "name" for a
    // new item without a name, then the field keys of cells that cannot be taken.
    QString problem;

    bool operator==(const ImportRow&) const = default;
};

struct ImportPlan {
    std::vector<ImportRow> adds; // in file order; a repeated code or name stands where it came last
    std::vector<ImportRow> updates;
    std::vector<ImportRow> bad; // in file order
    QStringList unknownHeaders; // header cells that name no field, trimmed
    bool hasName = false; // whether the header names a name column
};

struct ImportResult {
    int added = 0;
    int updated = 0;
    int unitsCreated = 0;
    int groupsCreated = 0;

    bool operator==(const ImportResult&) const = default;
};

} // namespace tavlo
