#pragma once

#include "tavlo/db/catalogue/items_import_types.h"
#include "tavlo/services/sheet_data.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

// One data row of an items file as CsvImport::plan read it.
using ImportRow = db::ItemsImportRow;
using ImportItem = db::ItemsImportItem;

struct ImportPlan {
    std::vector<ImportRow> adds; // in file order; a repeated code or name stands where it came last
    std::vector<ImportRow> updates;
    std::vector<ImportRow> bad; // in file order
    QStringList unknownHeaders; // header cells that name no field, trimmed
    bool hasName = false; // whether the header names a name column
};

using ImportResult = db::ItemsImportResult;

// An items plan made row by row, by CsvImport::plan's rules: the first row taken is the header,
// each later one a data row. Nothing keeps a row's cells once it is taken, so a big file need not
// be held whole while it is planned.
class ItemsImportPlanner {
public:
    // `items` must outlive the planner.
    explicit ItemsImportPlanner(const db::ItemViews& items);
    ~ItemsImportPlanner();
    ItemsImportPlanner(const ItemsImportPlanner&) = delete;
    ItemsImportPlanner& operator=(const ItemsImportPlanner&) = delete;

    // How many rows are to come at most, the header among them: each list is sized once for all
    // of them, so that no row moves as it fills and only the part that rows take is ever touched.
    void expect(qsizetype rows);
    void take(const SheetRow& row);
    // The plan of the rows taken; the planner takes no rows after it.
    ImportPlan finish();

private:
    struct State;
    std::unique_ptr<State> _d;
};

} // namespace tavlo
