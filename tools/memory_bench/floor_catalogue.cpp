#include "tools/memory_bench/floor_catalogue.h"

#include <sqlite3.h>

#include <iterator>

namespace tavlo::tools {

std::unique_ptr<FloorCatalogue> loadFloorCatalogue(sqlite3* db)
{
    using Row = FloorCatalogue::Row;
    auto out = std::make_unique<FloorCatalogue>();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, kFloorItemScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    const int columns = sqlite3_column_count(s);
    const FloorColumns at(s);
    std::vector<Row> read;
    std::vector<FloorKeyTexts> keyTexts;
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0", -1, &count, nullptr)
            == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW) {
        const auto n = size_t(sqlite3_column_int64(count, 0));
        read.reserve(n);
        keyTexts.reserve(n);
        out->numbers.reserve(n * size_t(columns));
    }
    sqlite3_finalize(count);
    // Each row's texts go through one reused vector, so that a row holds no room beyond them.
    std::vector<QString> texts;
    while (sqlite3_step(s) == SQLITE_ROW) {
        Row row;
        FloorKeyTexts key;
        row.mid = sqlite3_column_int64(s, at.mid);
        texts.clear();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                out->numbers.push_back(sqlite3_column_double(s, i));
                break;
            case SQLITE_TEXT:
                texts.push_back(readFloorText(s, i, at, key));
                break;
            default:
                break;
            }
        }
        row.texts.assign(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
        read.push_back(std::move(row));
        keyTexts.push_back(std::move(key));
    }
    sqlite3_finalize(s);
    const std::vector<FloorKeyTexts> keyed = putInNameOrder(read, keyTexts, *out);
    // What was read goes here, before the levels: when these blocks go back moves the peak.
    read = {};
    keyTexts = {};

    QHash<qint64, double> levels;
    if (sqlite3_prepare_v2(db, kFloorLevelScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    while (sqlite3_step(s) == SQLITE_ROW)
        levels.insert(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1));
    sqlite3_finalize(s);

    indexFloorCatalogue(keyed, levels, *out);
    return out;
}

} // namespace tavlo::tools
