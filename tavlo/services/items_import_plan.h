#pragma once

#include "tavlo/db/catalogue/items_import_types.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavlo {

// One data row of an items file as CsvImport::plan read it.
using ImportRow = db::ItemsImportRow;

struct ImportPlan {
    std::vector<ImportRow> adds; // in file order; a repeated code or name stands where it came last
    std::vector<ImportRow> updates;
    std::vector<ImportRow> bad; // in file order
    QStringList unknownHeaders; // header cells that name no field, trimmed
    bool hasName = false; // whether the header names a name column
};

using ImportResult = db::ItemsImportResult;

} // namespace tavlo
