#include "tools/memory_bench/floor_catalogue.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace tavlo::tools {

namespace {

constexpr const char* itemScan = "SELECT * FROM tblMats LEFT JOIN tblMatPrices p ON p.MID = tblMats.MID "
                                 "WHERE tblMats.IsDelete = 0";
constexpr const char* levelScan
    = "SELECT MID, SUM(Quant * Mode) FROM tblMatMoves NOT INDEXED WHERE IsDelete = 0 GROUP BY MID";

struct KeyTexts {
    QString aNa;
    QString eNa;
    QString code;
};

// Code point order (UTF-16 surrogates after the rest of the basic plane), as the program sorts.
int compareNames(const QString& a, const QString& b)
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

// The keys one byte a character; false when a character is neither ASCII nor an Arabic letter.
bool narrowKeys(const std::vector<KeyTexts>& keyed, FloorCatalogue& out)
{
    qsizetype length = 0;
    for (const KeyTexts& k : keyed)
        length += k.aNa.size() + k.eNa.size() + k.code.size() + 3;
    out.narrow.resize(length);
    char* const begin = out.narrow.data();
    char* to = begin;
    for (const KeyTexts& k : keyed) {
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

} // namespace

std::unique_ptr<FloorCatalogue> loadFloorCatalogue(sqlite3* db)
{
    using Row = FloorCatalogue::Row;
    auto out = std::make_unique<FloorCatalogue>();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, itemScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    const int columns = sqlite3_column_count(s);
    int midAt = -1;
    int codeAt = -1;
    int aNaAt = -1;
    int eNaAt = -1;
    for (int i = 0; i < columns; ++i) {
        const QLatin1String name(sqlite3_column_name(s, i));
        int* at = name == QLatin1String("MID") ? &midAt
            : name == QLatin1String("Code")    ? &codeAt
            : name == QLatin1String("ANa")     ? &aNaAt
            : name == QLatin1String("ENa")     ? &eNaAt
                                               : nullptr;
        if (at && *at < 0)
            *at = i;
    }
    std::vector<Row> read;
    std::vector<KeyTexts> keyTexts;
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
    std::vector<QString> texts;
    while (sqlite3_step(s) == SQLITE_ROW) {
        Row row;
        KeyTexts key;
        row.mid = sqlite3_column_int64(s, midAt);
        texts.clear();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                out->numbers.push_back(sqlite3_column_double(s, i));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                QString value = QString::fromUtf8(text, sqlite3_column_bytes(s, i));
                if (i == codeAt)
                    key.code = value;
                else if (i == aNaAt)
                    key.aNa = value;
                else if (i == eNaAt)
                    key.eNa = value;
                texts.push_back(std::move(value));
                break;
            }
            default:
                break;
            }
        }
        row.texts.assign(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
        read.push_back(std::move(row));
        keyTexts.push_back(std::move(key));
    }
    sqlite3_finalize(s);

    std::vector<int> order(read.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (const int c = compareNames(keyTexts[size_t(x)].aNa, keyTexts[size_t(y)].aNa))
            return c < 0;
        return read[size_t(x)].mid < read[size_t(y)].mid;
    });
    std::vector<KeyTexts> keyed;
    out->rows.reserve(read.size());
    keyed.reserve(read.size());
    for (const int i : order) {
        out->rows.push_back(std::move(read[size_t(i)]));
        keyed.push_back(std::move(keyTexts[size_t(i)]));
    }
    read = {};
    keyTexts = {};

    QHash<qint64, double> levels;
    if (sqlite3_prepare_v2(db, levelScan, -1, &s, nullptr) != SQLITE_OK)
        return nullptr;
    while (sqlite3_step(s) == SQLITE_ROW)
        levels.insert(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1));
    sqlite3_finalize(s);

    out->starts.reserve(out->rows.size() + 1);
    if (!narrowKeys(keyed, *out)) {
        out->narrow.clear();
        out->starts.clear();
        const QChar lf(u'\n');
        for (const KeyTexts& k : keyed) {
            out->starts.push_back(quint32(out->keys.size()));
            out->keys += (k.aNa + lf + k.eNa + lf + k.code).toLower();
            out->keys += lf;
        }
        out->starts.push_back(quint32(out->keys.size()));
    }
    out->byCode.reserve(qsizetype(out->rows.size()));
    out->byMid.reserve(qsizetype(out->rows.size()));
    for (size_t i = 0; i < out->rows.size(); ++i) {
        Row& r = out->rows[i];
        r.stock = levels.value(r.mid, 0.0);
        out->byCode[keyed[i].code].push_back(int(i));
        out->byMid.insert(r.mid, int(i));
    }
    return out;
}

} // namespace tavlo::tools
