#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace tavlo::tools {

// What a first catalogue load must hold at the least, read straight through SQLite: every live
// item with each of its columns (a text as a QString, as the program's rows hold them) in Arabic
// name order, its stock over the live moves, the search keys (names and code lowered, one byte a
// character while they are ASCII or Arabic letters) and a code and MID index.
struct FloorCatalogue {
    struct Row {
        qint64 mid = 0;
        std::vector<QString> texts;
        double stock = 0;
    };
    std::vector<Row> rows;
    // Every row's numbers, a row after the other, as read.
    std::vector<double> numbers;
    QByteArray narrow;
    QString keys;
    std::vector<quint32> starts;
    QHash<QString, std::vector<int>> byCode;
    QHash<qint64, int> byMid;
};

// Loads the floor from an open connection; null when a statement fails.
std::unique_ptr<FloorCatalogue> loadFloorCatalogue(sqlite3* db);

} // namespace tavlo::tools
