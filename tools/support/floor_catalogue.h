#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// What the floors of a first catalogue load hold at their end, read straight through SQLite and
// held raw: every live item's text cells as SQLite hands them over (UTF-8, one buffer for all), in
// Arabic name order, its stock over the live moves, the search keys (names and code lowered, one
// byte a character while they are ASCII or Arabic letters) and a code and MID index as sorted
// positions. Header only, for the programs of the database alone too.
namespace tavlo::tools {

inline constexpr const char* kFloorItemScan = "SELECT * FROM tblMats LEFT JOIN tblMatPrices p ON p.MID = "
                                              "tblMats.MID WHERE tblMats.IsDelete = 0";
// Summed by the floor as it reads: a GROUP BY would sort every move first.
inline constexpr const char* kFloorLevelScan
    = "SELECT MID, Quant * Mode FROM tblMatMoves NOT INDEXED WHERE IsDelete = 0";

struct FloorCatalogue {
    // A text cell: where its bytes lie in `bytes`.
    struct Text {
        quint32 at = 0;
        quint32 size = 0;
    };
    struct Row {
        qint64 mid = 0;
        double stock = 0;
        quint32 firstText = 0; // its cells are texts[firstText, firstText + textCount)
        quint32 textCount = 0;
        Text aNa;
        Text eNa;
        Text code;
    };
    std::string bytes;
    std::vector<Text> texts;
    std::vector<Row> rows;
    // Every row's numbers, a row after the other, as read, by the floors that keep them.
    std::vector<double> numbers;
    QByteArray narrow;
    QString keys;
    std::vector<quint32> starts;
    std::vector<int> byCode; // positions in code order, then position
    std::vector<int> byMid; // positions in MID order

    std::string_view text(Text t) const { return std::string_view(bytes).substr(t.at, t.size); }

    // The positions of the rows of `code` (UTF-8), in order.
    std::pair<std::vector<int>::const_iterator, std::vector<int>::const_iterator> ofCode(
        std::string_view code) const
    {
        const auto range = std::equal_range(byCode.begin(), byCode.end(), -1, [&](int a, int b) {
            const std::string_view x = a < 0 ? code : text(rows[size_t(a)].code);
            const std::string_view y = b < 0 ? code : text(rows[size_t(b)].code);
            return x < y;
        });
        return range;
    }

    // The position of `mid`, or -1.
    int ofMid(qint64 mid) const
    {
        const auto at = std::lower_bound(
            byMid.begin(), byMid.end(), mid, [&](int a, qint64 m) { return rows[size_t(a)].mid < m; });
        return at != byMid.end() && rows[size_t(*at)].mid == mid ? *at : -1;
    }
};

// Where the item scan has the columns of the keys and the index (the first of each name).
struct FloorColumns {
    explicit FloorColumns(sqlite3_stmt* s)
    {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const QLatin1String name(sqlite3_column_name(s, i));
            int* at = name == QLatin1String("MID") ? &mid
                : name == QLatin1String("Code")    ? &code
                : name == QLatin1String("ANa")     ? &aNa
                : name == QLatin1String("ENa")     ? &eNa
                                                   : nullptr;
            if (at && *at < 0)
                *at = i;
        }
    }

    int mid = -1;
    int code = -1;
    int aNa = -1;
    int eNa = -1;
};

// Steps the item scan `s` to its end into `out.rows`, as read: each text cell's bytes appended,
// each number kept in `out.numbers` (`keepNumbers`) or read and dropped.
inline void readFloorRows(sqlite3_stmt* s, FloorCatalogue& out, bool keepNumbers)
{
    const int columns = sqlite3_column_count(s);
    const FloorColumns at(s);
    volatile double sink = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        FloorCatalogue::Row row;
        row.mid = sqlite3_column_int64(s, at.mid);
        row.firstText = quint32(out.texts.size());
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                if (keepNumbers)
                    out.numbers.push_back(sqlite3_column_double(s, i));
                else
                    sink = sink + sqlite3_column_double(s, i);
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                const FloorCatalogue::Text cell { quint32(out.bytes.size()),
                    quint32(sqlite3_column_bytes(s, i)) };
                out.bytes.append(text, cell.size);
                out.texts.push_back(cell);
                if (i == at.code)
                    row.code = cell;
                else if (i == at.aNa)
                    row.aNa = cell;
                else if (i == at.eNa)
                    row.eNa = cell;
                break;
            }
            default:
                break;
            }
        }
        row.textCount = quint32(out.texts.size()) - row.firstText;
        out.rows.push_back(row);
    }
}

// The rows in Arabic name order (then MID): UTF-8's byte order is the code point order the
// program sorts in.
inline void putInNameOrder(FloorCatalogue& out)
{
    std::sort(
        out.rows.begin(), out.rows.end(), [&](const FloorCatalogue::Row& x, const FloorCatalogue::Row& y) {
            const std::string_view a = out.text(x.aNa);
            const std::string_view b = out.text(y.aNa);
            if (a != b)
                return a < b;
            return x.mid < y.mid;
        });
}

// The keys one byte a character into `out.narrow`, lowered as they are written, straight from
// their UTF-8; false when a character is neither ASCII nor an Arabic letter (U+0600 to U+067F).
inline bool narrowFloorKeys(FloorCatalogue& out)
{
    qsizetype length = 0;
    for (const FloorCatalogue::Row& r : out.rows)
        length += qsizetype(r.aNa.size + r.eNa.size + r.code.size + 3);
    out.narrow.resize(length);
    char* const begin = out.narrow.data();
    char* to = begin;
    for (const FloorCatalogue::Row& r : out.rows) {
        out.starts.push_back(quint32(to - begin));
        for (const FloorCatalogue::Text t : { r.aNa, r.eNa, r.code }) {
            const auto* from = reinterpret_cast<const unsigned char*>(out.bytes.data() + t.at);
            const auto* end = from + t.size;
            while (from < end) {
                const unsigned char b = *from++;
                if (b < 0x80) {
                    *to++ = char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
                } else if ((b == 0xD8 || b == 0xD9) && from < end && (*from & 0xC0) == 0x80) {
                    *to++ = char(b == 0xD8 ? *from : *from + 0x40);
                    ++from;
                } else {
                    return false;
                }
            }
            *to++ = '\n';
        }
    }
    out.starts.push_back(quint32(to - begin));
    out.narrow.resize(to - begin);
    return true;
}

// The rows in order made searchable: the keys as the program holds them (one byte a character
// where they can be, else one lowered text), each row's stock from `levels` (by MID, ascending),
// the code and MID index.
inline void indexFloorCatalogue(const std::vector<std::pair<qint64, double>>& levels, FloorCatalogue& out)
{
    out.starts.reserve(out.rows.size() + 1);
    if (!narrowFloorKeys(out)) {
        out.narrow.clear();
        out.starts.clear();
        const QChar lf(u'\n');
        const auto wide = [&](FloorCatalogue::Text t) {
            return QString::fromUtf8(out.bytes.data() + t.at, qsizetype(t.size));
        };
        for (const FloorCatalogue::Row& r : out.rows) {
            out.starts.push_back(quint32(out.keys.size()));
            out.keys += (wide(r.aNa) + lf + wide(r.eNa) + lf + wide(r.code)).toLower();
            out.keys += lf;
        }
        out.starts.push_back(quint32(out.keys.size()));
    }
    out.byMid.resize(out.rows.size());
    std::iota(out.byMid.begin(), out.byMid.end(), 0);
    std::sort(out.byMid.begin(), out.byMid.end(),
        [&](int a, int b) { return out.rows[size_t(a)].mid < out.rows[size_t(b)].mid; });
    auto level = levels.begin();
    for (const int i : out.byMid) {
        FloorCatalogue::Row& r = out.rows[size_t(i)];
        while (level != levels.end() && level->first < r.mid)
            ++level;
        r.stock = level != levels.end() && level->first == r.mid ? level->second : 0.0;
    }
    out.byCode.resize(out.rows.size());
    std::iota(out.byCode.begin(), out.byCode.end(), 0);
    std::stable_sort(out.byCode.begin(), out.byCode.end(), [&](int a, int b) {
        return out.text(out.rows[size_t(a)].code) < out.text(out.rows[size_t(b)].code);
    });
}

// The stock levels scan stepped to its end, each item's moves summed, by MID ascending.
inline std::vector<std::pair<qint64, double>> readFloorLevels(sqlite3_stmt* s)
{
    std::unordered_map<qint64, double> sums;
    while (sqlite3_step(s) == SQLITE_ROW)
        sums[sqlite3_column_int64(s, 0)] += sqlite3_column_double(s, 1);
    std::vector<std::pair<qint64, double>> levels(sums.begin(), sums.end());
    std::sort(levels.begin(), levels.end());
    return levels;
}

} // namespace tavlo::tools
