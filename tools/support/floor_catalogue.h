#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <vector>

// What the floors of a first catalogue load hold at their end, read straight through SQLite, and
// the steps they share after the reading: every live item with each of its columns (a text as a
// QString, as the program's rows hold them) in Arabic name order, its stock over the live moves,
// the search keys (names and code lowered, one byte a character while they are ASCII or Arabic
// letters) and a code and MID index. Header only, for the programs of the database alone too.
namespace tavlo::tools {

inline constexpr const char* kFloorItemScan = "SELECT * FROM tblMats LEFT JOIN tblMatPrices p ON p.MID = "
                                              "tblMats.MID WHERE tblMats.IsDelete = 0";
inline constexpr const char* kFloorLevelScan
    = "SELECT MID, SUM(Quant * Mode) FROM tblMatMoves NOT INDEXED WHERE IsDelete = 0 GROUP BY MID";

struct FloorCatalogue {
    struct Row {
        qint64 mid = 0;
        std::vector<QString> texts;
        double stock = 0;
    };
    std::vector<Row> rows;
    // Every row's numbers, a row after the other, as read, by the floors that keep them.
    std::vector<double> numbers;
    QByteArray narrow;
    QString keys;
    std::vector<quint32> starts;
    QHash<QString, std::vector<int>> byCode;
    QHash<qint64, int> byMid;
};

// Each item's names and code, beside its other texts.
struct FloorKeyTexts {
    QString aNa;
    QString eNa;
    QString code;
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

// The text of column `i` as a QString, noted in `key` when it is one of the key columns.
inline QString readFloorText(sqlite3_stmt* s, int i, const FloorColumns& at, FloorKeyTexts& key)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    QString value = QString::fromUtf8(text, sqlite3_column_bytes(s, i));
    if (i == at.code)
        key.code = value;
    else if (i == at.aNa)
        key.aNa = value;
    else if (i == at.eNa)
        key.eNa = value;
    return value;
}

// Code point order (UTF-16 surrogates after the rest of the basic plane), as the program sorts.
inline int compareFloorNames(const QString& a, const QString& b)
{
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && x[i] == y[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    const auto point
        = [](char16_t u) { return u >= 0xD800 ? char16_t(u >= 0xE000 ? u - 0x800 : u + 0x2000) : u; };
    return point(x[i]) < point(y[i]) ? -1 : 1;
}

// Moves the rows as read into `out.rows` in Arabic name order (then MID), through positions;
// answers their key texts in the same order.
inline std::vector<FloorKeyTexts> putInNameOrder(
    std::vector<FloorCatalogue::Row>& read, std::vector<FloorKeyTexts>& keyTexts, FloorCatalogue& out)
{
    std::vector<int> order(read.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (const int c = compareFloorNames(keyTexts[size_t(x)].aNa, keyTexts[size_t(y)].aNa))
            return c < 0;
        return read[size_t(x)].mid < read[size_t(y)].mid;
    });
    std::vector<FloorKeyTexts> keyed;
    out.rows.reserve(read.size());
    keyed.reserve(read.size());
    for (const int i : order) {
        out.rows.push_back(std::move(read[size_t(i)]));
        keyed.push_back(std::move(keyTexts[size_t(i)]));
    }
    return keyed;
}

// The keys one byte a character into `out.narrow`, lowered as they are written; false when a
// character is neither ASCII nor an Arabic letter.
inline bool narrowFloorKeys(const std::vector<FloorKeyTexts>& keyed, FloorCatalogue& out)
{
    qsizetype length = 0;
    for (const FloorKeyTexts& k : keyed)
        length += k.aNa.size() + k.eNa.size() + k.code.size() + 3;
    out.narrow.resize(length);
    char* const begin = out.narrow.data();
    char* to = begin;
    for (const FloorKeyTexts& k : keyed) {
        out.starts.push_back(quint32(to - begin));
        for (const QString* text : { &k.aNa, &k.eNa, &k.code }) {
            for (const QChar q : *text) {
                char16_t c = q.unicode();
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + (u'a' - u'A'));
                if (c < 0x80)
                    *to++ = char(c);
                else if (c >= 0x0600 && c < 0x0680)
                    *to++ = char(0x80 + (c - 0x0600));
                else
                    return false;
            }
            *to++ = '\n';
        }
    }
    out.starts.push_back(quint32(to - begin));
    return true;
}

// The rows in order made searchable: the keys as the program holds them (one byte a character
// where they can be, else one lowered text), each row's stock from `levels`, the code and MID
// index.
inline void indexFloorCatalogue(
    const std::vector<FloorKeyTexts>& keyed, const QHash<qint64, double>& levels, FloorCatalogue& out)
{
    out.starts.reserve(out.rows.size() + 1);
    if (!narrowFloorKeys(keyed, out)) {
        out.narrow.clear();
        out.starts.clear();
        const QChar lf(u'\n');
        for (const FloorKeyTexts& k : keyed) {
            out.starts.push_back(quint32(out.keys.size()));
            out.keys += (k.aNa + lf + k.eNa + lf + k.code).toLower();
            out.keys += lf;
        }
        out.starts.push_back(quint32(out.keys.size()));
    }
    out.byCode.reserve(qsizetype(out.rows.size()));
    out.byMid.reserve(qsizetype(out.rows.size()));
    for (size_t i = 0; i < out.rows.size(); ++i) {
        FloorCatalogue::Row& r = out.rows[i];
        r.stock = levels.value(r.mid, 0.0);
        out.byCode[keyed[i].code].push_back(int(i));
        out.byMid.insert(r.mid, int(i));
    }
}

} // namespace tavlo::tools
