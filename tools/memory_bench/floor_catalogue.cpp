/*
 * Loads the catalogue in two scans on the caller's connection. The item rows are read with their
 * numbers and put in name order, and only then are the level pairs read and indexed against them.
 */
#include "tools/memory_bench/floor_catalogue.h"

#include <sqlite3.h>

namespace tavlo::tools {

std::unique_ptr<FloorCatalogue> loadFloorCatalogue(sqlite3* db)
{
    auto out = std::make_unique<FloorCatalogue>();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, kFloorItemScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    const int columns = sqlite3_column_count(s);
    // The count only sizes the vectors, so that regrowing them does not raise the peak; when it
    // fails, the rows are still read.
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0", -1, &count, nullptr)
            == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW) {
        const auto n = size_t(sqlite3_column_int64(count, 0));
        out->rows.reserve(n);
        out->numbers.reserve(n * size_t(columns));
    }
    sqlite3_finalize(count);
    readFloorRows(s, *out, true);
    sqlite3_finalize(s);
    putInNameOrder(*out);

    if (sqlite3_prepare_v2(db, kFloorLevelScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    const std::vector<std::pair<qint64, double>> levels = readFloorLevels(s);
    sqlite3_finalize(s);

    indexFloorCatalogue(levels, *out);
    return out;
}

} // namespace tavlo::tools
