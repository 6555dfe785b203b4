// The item catalogue, the item lookups and the item writes.
#include "tavlo/core/background_pool.h"
#include "tavlo/core/run_on.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace tavlo::db::catalogue {

namespace {

const QString kMats = QStringLiteral("tblMats");
const QString kPrices = QStringLiteral("tblMatPrices");
const QString kMoves = QStringLiteral("tblMatMoves");
const QString kPricePrefix = QStringLiteral("p");

constexpr int kDeleteSlice = 500;

// tblMats with its price row under "p.<column>": one row per item, NULL prices without a price row.
// The item columns come first, in schema order, so the catalogue can read them by position.
QString itemSelect()
{
    static const QString sql = [] {
        QStringList columns;
        for (const ColumnInfo& col : MatsTable::instance().columns())
            columns << QStringLiteral("tblMats.%1").arg(col.name());
        for (const ColumnInfo& col : MatPricesTable::instance().columns())
            columns << QStringLiteral("p.%1 AS \"p.%1\"").arg(col.name());
        return QStringLiteral("SELECT %1 FROM tblMats LEFT JOIN tblMatPrices p ON p.MID = tblMats.MID ")
            .arg(columns.join(QStringLiteral(", ")));
    }();
    return sql;
}

ItemView viewOf(const SqlRow& row)
{
    ItemView view;
    view.mat = MatsTable::instance().read(row);
    if (row.value(QStringLiteral("p.MID")).isNull())
        view.price.mid = view.mat.mid;
    else
        view.price = MatPricesTable::instance().read(row, kPricePrefix);
    return view;
}

// ---- The catalogue read
// For 100,000 items the generated reader, which looks every cell up by name, costs more than the
// query itself; the catalogue reads its cells by position instead. A cell of an unexpected kind
// sends its row through the generated reader, which converts it or reports it.

// Items made by one import share their audit times; converting a time to local time is the
// dearest part of a cell, so each distinct value is converted once per read.
using TimeMemo = QHash<qint64, QDateTime>;

// A text that repeats from row to row (a unit's name, an attribute list) is shared with the
// row before rather than held once per item. The last few values of each column are looked at; a
// column whose values seldom repeat (names, codes, GUIDs) is soon no longer looked at.
class RepeatedTexts {
public:
    QString take(int column, const char* bytes, int size)
    {
        if (column >= int(_columns.size()))
            _columns.resize(size_t(column) + 1);
        Column& c = _columns[size_t(column)];
        if (c.off || size <= 0)
            return QString::fromUtf8(bytes, size);
        ++c.looks;
        for (const Seen& seen : c.recent) {
            if (seen.bytes.size() == size && std::memcmp(seen.bytes.constData(), bytes, size_t(size)) == 0) {
                ++c.hits;
                return seen.text;
            }
        }
        if (c.looks == kTrial && c.hits * 4 < c.looks) {
            c.off = true;
            c.recent = {};
        }
        QString text = QString::fromUtf8(bytes, size);
        if (!c.off) {
            Seen& slot = c.recent[size_t(c.next)];
            c.next = (c.next + 1) % int(c.recent.size());
            slot.bytes = QByteArray(bytes, size);
            slot.text = text;
        }
        return text;
    }

private:
    static constexpr int kTrial = 256;
    struct Seen {
        QByteArray bytes;
        QString text;
    };
    struct Column {
        std::array<Seen, 8> recent;
        int next = 0;
        int looks = 0;
        int hits = 0;
        bool off = false;
    };
    std::vector<Column> _columns;
};

template <typename T> T cellAt(sqlite3_stmt* stmt, int i, bool& odd, TimeMemo& times, RepeatedTexts& texts)
{
    const int type = sqlite3_column_type(stmt, i);
    if constexpr (IsOptional<T>::value) {
        if (type == SQLITE_NULL)
            return std::nullopt;
        return cellAt<typename T::value_type>(stmt, i, odd, times, texts);
    } else if constexpr (std::is_same_v<T, qint64>) {
        odd |= type != SQLITE_INTEGER;
        return sqlite3_column_int64(stmt, i);
    } else if constexpr (std::is_same_v<T, double>) {
        odd |= type != SQLITE_FLOAT && type != SQLITE_INTEGER;
        return sqlite3_column_double(stmt, i);
    } else if constexpr (std::is_same_v<T, QString>) {
        odd |= type != SQLITE_TEXT;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return texts.take(i, bytes, sqlite3_column_bytes(stmt, i));
    } else {
        static_assert(std::is_same_v<T, QDateTime>);
        odd |= type != SQLITE_INTEGER;
        const qint64 secs = sqlite3_column_int64(stmt, i);
        auto it = times.find(secs);
        if (it == times.end())
            it = times.insert(secs, QDateTime::fromSecsSinceEpoch(secs));
        return *it;
    }
}

#define TAVLO_CATALOG_CELL(m, n, k, nl, d, c, s) r.m = cellAt<decltype(r.m)>(stmt, i++, odd, times, texts);

// The current row as the generated readers take it.
SqlRow rowAt(sqlite3_stmt* stmt, const std::shared_ptr<const std::vector<QString>>& names)
{
    std::vector<SqlValue> values;
    const int n = sqlite3_column_count(stmt);
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            values.emplace_back(qint64(sqlite3_column_int64(stmt, i)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(stmt, i));
            break;
        case SQLITE_NULL:
            values.emplace_back();
            break;
        default:
            values.emplace_back(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
        }
    }
    return SqlRow(names, std::move(values));
}

// UTF-16 units sort surrogates below U+E000..U+FFFF; code points sort them above.
char16_t codePointUnit(char16_t u)
{
    return u >= 0xD800 ? char16_t(u >= 0xE000 ? u - 0x800 : u + 0x2000) : u;
}

// Two texts in SQLite's binary order (by code point): negative, 0 or positive.
int textOrder(const QString& a, const QString& b)
{
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && x[i] == y[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    return codePointUnit(x[i]) < codePointUnit(y[i]) ? -1 : 1;
}

// Eight code units of `name` from `from` on (none past its end), in textOrder's order, as one
// number that sorts as they do: nearly every comparison of the catalogue's sort ends there (names
// that differ in a number's last digits too), without a look at the names themselves.
unsigned __int128 orderKey(const QString& name, qsizetype from)
{
    unsigned __int128 key = 0;
    for (qsizetype i = from; i < from + 8; ++i)
        key = (key << 16) | (i < name.size() ? codePointUnit(name[i].unicode()) : 0);
    return key;
}

std::shared_ptr<ItemViews> readCatalog(
    DbContext& c, const std::function<void(const ItemViews&)>& alongside, std::vector<int>* readAt)
{
    const QString sql = itemSelect() + QStringLiteral("WHERE tblMats.IsDelete = 0");
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw SqliteError(
            sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())), sql);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(stmt, sqlite3_finalize);

    auto names = std::make_shared<std::vector<QString>>();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        names->push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    const int priceStart = MatsTable::columnCount;

    auto views = std::make_shared<ItemViews>();
    ItemViews& read = *views;
    // Counted first, so the views are made once in place and never moved by a growing vector.
    read.reserve(size_t(std::max<qint64>(
        0, c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0")).toInt(0))));
    TimeMemo times;
    RepeatedTexts texts;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SqliteError(
                sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())), sql);
        bool odd = false;
        ItemView view;
        {
            Mat& r = view.mat;
            int i = 0;
            TAVLO_MATS_COLUMNS(TAVLO_CATALOG_CELL)
        }
        if (sqlite3_column_type(stmt, priceStart) == SQLITE_NULL) {
            view.price.mid = view.mat.mid;
        } else {
            MatPrice& r = view.price;
            int i = priceStart;
            TAVLO_MATPRICES_COLUMNS(TAVLO_CATALOG_CELL)
        }
        if (odd)
            view = viewOf(rowAt(stmt, names));
        read.push_back(std::move(view));
    }
    // Sorted through positions, each with the name's first units after what every name begins
    // with: moving whole views about costs more than the comparisons, and reaching a view's name
    // from a position costs more than the comparison.
    qsizetype common = read.empty() ? 0 : read.front().mat.aNa.size();
    for (size_t i = 1; i < read.size() && common > 0; ++i) {
        const QString& a = read.front().mat.aNa;
        const QString& b = read[i].mat.aNa;
        qsizetype k = 0;
        while (k < common && k < b.size() && a[k] == b[k])
            ++k;
        common = k;
    }
    QFuture<void> beside;
    if (alongside)
        beside = runOn(backgroundPool(), [&alongside, &read] { alongside(read); });
    // Whatever happens, the views go only once the job beside is done with them; its own failure
    // is told below.
    const auto waitBeside = qScopeGuard([&beside] {
        try {
            beside.waitForFinished();
        } catch (...) {
        }
    });
    struct Keyed {
        unsigned __int128 key;
        int at;
    };
    std::vector<Keyed> keyed(read.size());
    for (size_t i = 0; i < read.size(); ++i)
        keyed[i] = { orderKey(read[i].mat.aNa, common), int(i) };
    std::sort(keyed.begin(), keyed.end(), [&read](const Keyed& x, const Keyed& y) {
        if (x.key != y.key)
            return x.key < y.key;
        const Mat& a = read[size_t(x.at)].mat;
        const Mat& b = read[size_t(y.at)].mat;
        if (const int c = textOrder(a.aNa, b.aNa))
            return c < 0;
        return a.mid < b.mid;
    });
    std::vector<int> order(read.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].at;
    keyed = {};
    if (readAt)
        *readAt = order;
    beside.waitForFinished();
    // The order applied in place, one cycle at a time: no second full-size vector of views.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] < 0 || size_t(order[start]) == start)
            continue;
        ItemView held = std::move(read[start]);
        size_t at = start;
        for (;;) {
            const size_t from = size_t(order[at]);
            order[at] = -1;
            if (from == start) {
                read[at] = std::move(held);
                break;
            }
            read[at] = std::move(read[from]);
            at = from;
        }
    }
    return views;
}

#undef TAVLO_CATALOG_CELL

std::vector<qint64> midsOf(DbContext& c, const QString& sql)
{
    std::vector<qint64> mids;
    for (const SqlRow& row : c.select(sql))
        mids.push_back(row.value(QStringLiteral("mid")).toInt());
    return mids;
}

} // namespace

// ---- The catalogue

// ---- Lookups

std::optional<ItemView> itemById(DbContext& c, qint64 mid)
{
    const auto row = c.selectFirst(itemSelect() + QStringLiteral("WHERE tblMats.MID = ?"), { mid });
    if (!row)
        return std::nullopt;
    ItemView view = viewOf(*row);
    view.stock = view.mat.fBalance + stock::stockOf(c, mid);
    return view;
}

// ---- Item writes

qint64 saveItem(
    DbContext& c, MatsCompanion row, double salePrice, double cost, double unit2Price, double unit3Price)
{
    return c.transaction([&] {
        const bool balanceGiven = row.fBalance.isPresent();
        qint64 mid = 0;
        if (row.mid.hasValue()) {
            mid = row.mid.value();
            row.mid = Field<qint64>::absent();
            row.updatedAt = QDateTime::currentDateTime();
            updateRows(c, row, QStringLiteral("MID = ?"), { mid });
        } else {
            if (!row.guid.hasValue())
                row.guid = newGuid();
            mid = insertRow(c, row);
        }

        const auto old = selectFirstRow<MatPricesTable>(
            c, QStringLiteral("SELECT * FROM tblMatPrices WHERE MID = ?"), { mid });
        // A cost basis set by a purchase survives a save that leaves the cost as it was.
        const bool keepBasis = old && old->price1 > 0 && old->price3 == cost;
        MatPricesCompanion price;
        price.mid = mid;
        price.price1 = keepBasis ? old->price1 : cost;
        price.price3 = cost;
        price.price4 = salePrice;
        price.priceU1 = unit2Price;
        price.priceU2 = unit3Price;
        upsertRow(c, price);

        bool recost = false;
        if ((!old || old->price3 != cost) && !stock::hasPurchases(c, mid)) {
            posting::setOpeningCost(c, mid, cost);
            recost = true;
        }
        // Openings written are re-costed with them, after the opening cost above: once is enough.
        if (balanceGiven && stock::reconcileOpenings(c, mid))
            recost = false;
        if (recost)
            posting::fifoRecost(c, { mid }, std::nullopt);
        return mid;
    });
}

ItemUses itemUses(DbContext& c, const std::optional<std::vector<qint64>>& mids)
{
    std::unordered_set<qint64> filter;
    if (mids)
        filter.insert(mids->begin(), mids->end());
    ItemUses uses;
    auto note = [&](qint64 mid, ItemUse why) {
        if (!mids || filter.count(mid))
            uses[mid].insert(why);
    };
    // One probe of the moves' MID index per item: a pass over the whole table would read each
    // move's row for its IsDelete, a million random reads on a year of trading.
    for (qint64 mid : midsOf(c,
             QStringLiteral("SELECT m.MID AS mid FROM tblMats m WHERE EXISTS (SELECT 1 FROM tblMatMoves v "
                            "WHERE v.MID = m.MID AND v.IsDelete = 0)")))
        note(mid, ItemUse::documents);
    for (qint64 mid :
        midsOf(c, QStringLiteral("SELECT MID AS mid FROM tblMats WHERE IsDelete = 0 AND FBalance <> 0")))
        note(mid, ItemUse::opening);
    for (qint64 mid :
        midsOf(c, QStringLiteral("SELECT DISTINCT MID AS mid FROM tblMatBalance WHERE FBalance <> 0")))
        note(mid, ItemUse::opening);
    for (qint64 mid : midsOf(c, QStringLiteral("SELECT DISTINCT MID AS mid FROM tblTavloCountLine")))
        note(mid, ItemUse::countDraft);
    for (const SqlRow& row : c.select(QStringLiteral("SELECT Json FROM tblTavloHeld"))) {
        for (qint64 mid : posting::heldItemIds(row.value(QStringLiteral("Json")).toText()))
            note(mid, ItemUse::parked);
    }
    return uses;
}

std::vector<qint64> deleteItems(DbContext& c, const std::vector<qint64>& mids)
{
    return c.transaction([&] {
        const ItemUses uses = itemUses(c, mids);
        std::vector<qint64> kept;
        std::unordered_set<qint64> seen;
        for (qint64 mid : mids) {
            if (seen.insert(mid).second && !uses.count(mid))
                kept.push_back(mid);
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (size_t start = 0; start < kept.size(); start += kDeleteSlice) {
            const size_t end = std::min(kept.size(), start + kDeleteSlice);
            SqlArgs args { now };
            QStringList marks;
            for (size_t i = start; i < end; ++i) {
                args.emplace_back(kept[i]);
                marks << QStringLiteral("?");
            }
            c.execute(QStringLiteral(
                          "UPDATE tblMats SET IsDelete = 1, UpdatedAt = ? WHERE IsDelete = 0 AND MID IN (")
                    + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                args, { kMats });
        }
        return kept;
    });
}

bool deleteItem(DbContext& c, qint64 mid)
{
    return !deleteItems(c, { mid }).empty();
}

ItemViews itemsByCode(DbContext& c, const QString& code)
{
    ItemViews found;
    for (const SqlRow& row :
        c.select(QStringLiteral("SELECT MID FROM tblMats WHERE Code = ? AND IsDelete = 0 ORDER BY MID ASC"),
            { code })) {
        if (auto view = itemById(c, row.value(QStringLiteral("MID")).toInt()))
            found.push_back(std::move(*view));
    }
    return found;
}

std::optional<ItemView> liveItemById(DbContext& c, qint64 mid)
{
    if (!c.selectFirst(QStringLiteral("SELECT 1 FROM tblMats WHERE MID = ? AND IsDelete = 0"), { mid }))
        return std::nullopt;
    return itemById(c, mid);
}

std::shared_ptr<ItemViews> readCatalogue(
    DbContext& c, const std::function<void(const ItemViews&)>& alongside, std::vector<int>* readAt)
{
    return readCatalog(c, alongside, readAt);
}

} // namespace tavlo::db::catalogue
