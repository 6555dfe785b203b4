// Opening quantities per store and their reconciliation with tblMats.FBalance.
#include "tavlo/db/stock/stock.h"

#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tavlo::db::stock {

namespace {

constexpr int kResumSlice = 500;
constexpr double kNoOpeningDifference = 1e-9;

StockMap quantitiesBy(DbContext& c, const QString& sql, qint64 id, const QString& keyColumn)
{
    StockMap result;
    for (const SqlRow& row : c.select(sql, { id }))
        result.insert(
            row.value(keyColumn).toInt(), row.value(QStringLiteral("FBalance")).toNumber().value_or(0.0));
    return result;
}

} // namespace

StockMap openingsIn(DbContext& c, qint64 wid)
{
    return quantitiesBy(c, QStringLiteral("SELECT MID, FBalance FROM tblMatBalance WHERE WID = ?"), wid,
        QStringLiteral("MID"));
}

StockMap openingsOf(DbContext& c, qint64 mid)
{
    return quantitiesBy(c, QStringLiteral("SELECT WID, FBalance FROM tblMatBalance WHERE MID = ?"), mid,
        QStringLiteral("WID"));
}

void saveOpenings(DbContext& c, qint64 mid, QuantityList byStore)
{
    c.transaction([&] {
        std::vector<OpeningEntry> entries;
        entries.reserve(byStore.size());
        for (const auto& [wid, quantity] : byStore)
            entries.push_back({ mid, wid, quantity });
        writeOpenings(c, entries);
    });
}

void setOpenings(DbContext& c, qint64 wid, QuantityList byItem)
{
    c.transaction([&] {
        std::vector<OpeningEntry> entries;
        entries.reserve(byItem.size());
        for (const auto& [mid, quantity] : byItem)
            entries.push_back({ mid, wid, quantity });
        writeOpenings(c, entries);
    });
}

void writeOpenings(DbContext& c, const std::vector<OpeningEntry>& entries)
{
    if (entries.empty())
        return;
    const QStringList balances { QStringLiteral("tblMatBalance") };
    // The items in the order first named; the set keeps a file of 100,000 changed items linear.
    std::vector<qint64> touched;
    QSet<qint64> seen;
    seen.reserve(qsizetype(entries.size()));
    for (const OpeningEntry& e : entries) {
        if (!seen.contains(e.mid)) {
            seen.insert(e.mid);
            touched.push_back(e.mid);
        }
        if (e.quantity == 0.0) {
            c.execute(QStringLiteral("DELETE FROM tblMatBalance WHERE MID = ? AND WID = ?"), { e.mid, e.wid },
                balances);
        } else {
            c.execute(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, ?) "
                                     "ON CONFLICT(MID, WID) DO UPDATE SET FBalance = excluded.FBalance"),
                { e.mid, e.wid, e.quantity }, balances);
        }
    }
    for (size_t start = 0; start < touched.size(); start += kResumSlice) {
        const size_t end = std::min(touched.size(), start + kResumSlice);
        SqlArgs ids;
        QStringList marks;
        for (size_t i = start; i < end; ++i) {
            ids.emplace_back(touched[i]);
            marks << QStringLiteral("?");
        }
        c.execute(QStringLiteral("UPDATE tblMats SET FBalance = (SELECT COALESCE(SUM(b.FBalance), 0) FROM "
                                 "tblMatBalance b WHERE b.MID = tblMats.MID) WHERE MID IN (")
                + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            ids, { QStringLiteral("tblMats") });
    }
    posting::ensureOpeningCosts(c, touched);
    posting::fifoRecost(c, touched, std::nullopt);
}

bool reconcileOpenings(DbContext& c, std::optional<qint64> mid)
{
    // Joins the caller's transaction; on its own it is still all or nothing.
    return c.transaction([&] {
        // One pass over each table, grouped openings joined to the items, and only the items that
        // differ come back: at every open nearly none do. Quantities stored as numbers only; SQLite
        // would read a text such as "2,000" as 2.
        const QString text = QStringLiteral("typeof(FBalance) = 'text'");
        QString sql = QStringLiteral(
            "SELECT m.MID AS mid, m.FBalance - COALESCE(b.s, 0) AS d FROM tblMats m LEFT JOIN "
            "(SELECT MID, SUM(FBalance) AS s, MAX(%2) AS t FROM tblMatBalance %1GROUP BY MID) b ON b.MID = "
            "m.MID "
            "WHERE abs(m.FBalance - COALESCE(b.s, 0)) > ?1 AND typeof(m.FBalance) <> 'text' "
            "AND COALESCE(b.t, 0) = 0");
        // The items with a quantity stored as text, read by the program's own number rules. The
        // text cells are found in one pass over each table, and only those few items summed.
        const QString textSql = QStringLiteral(
            "WITH odd(MID) AS (SELECT MID FROM tblMats WHERE %1%3 UNION SELECT MID FROM tblMatBalance "
            "WHERE %1%3) "
            "SELECT m.MID AS mid, m.FBalance AS q, (SELECT SUM(FBalance) FROM tblMatBalance WHERE MID = "
            "m.MID AND %2) AS s, EXISTS (SELECT 1 FROM tblMatBalance WHERE MID = m.MID AND %1) AS t "
            "FROM odd JOIN tblMats m ON m.MID = odd.MID ORDER BY m.MID")
                                    .arg(text, QStringLiteral("typeof(FBalance) <> 'text'"),
                                        mid ? QStringLiteral(" AND MID = ?1") : QString());
        SqlArgs args { kNoOpeningDifference };
        SqlArgs textArgs;
        if (mid) {
            sql = sql.arg(QStringLiteral("WHERE MID = ?2 "), text) + QStringLiteral(" AND m.MID = ?2");
            args.emplace_back(*mid);
            textArgs.emplace_back(*mid);
        } else {
            sql = sql.arg(QString(), text);
        }
        std::vector<std::pair<qint64, double>> differences;
        for (const SqlRow& row : c.select(sql, args)) {
            const qint64 item = row.value(QStringLiteral("mid")).toInt();
            // An infinite quantity has no finite opening to match; written, it would end as NaN in a
            // NOT NULL column and fail every later open. The item is left as it is.
            const double d = row.value(QStringLiteral("d")).toReal(0.0);
            if (!std::isfinite(d)) {
                qWarning("Openings: item %lld has a quantity that is no finite number; not reconciled",
                    static_cast<long long>(item));
                continue;
            }
            if (std::abs(d) > kNoOpeningDifference)
                differences.emplace_back(item, d);
        }
        for (const SqlRow& row : c.select(textSql, textArgs)) {
            const qint64 item = row.value(QStringLiteral("mid")).toInt();
            const std::optional<double> q = row.value(QStringLiteral("q")).toNumber();
            // A store opening kept as text would be summed by SQLite's reading of it; a quantity
            // that reads as no number has no opening to match. Either is left for the data check.
            if (!q || row.value(QStringLiteral("t")).toInt() != 0) {
                qWarning("Openings: item %lld has a quantity stored as text that is left as it is: %s",
                    static_cast<long long>(item), qPrintable(row.value(QStringLiteral("q")).debugText()));
                continue;
            }
            const double d = *q - row.value(QStringLiteral("s")).toReal(0.0);
            if (std::abs(d) > kNoOpeningDifference)
                differences.emplace_back(item, d);
        }
        if (differences.empty())
            return false;
        const qint64 main = mainStoreId(c);
        // One item reads its own openings, not the whole store's: an import saves items one by one.
        const StockMap current = mid ? openingsOf(c, *mid) : openingsIn(c, main);
        std::vector<OpeningEntry> entries;
        for (const auto& [item, d] : differences)
            entries.push_back({ item, main, current.value(mid ? main : item, 0.0) + d });
        writeOpenings(c, entries);
        return true;
    });
}

bool hasPurchases(DbContext& c, qint64 mid)
{
    return c
        .selectFirst(
            QStringLiteral("SELECT 1 FROM tblMatMoves WHERE MID = ? AND IType = 20 AND IsDelete = 0 LIMIT 1"),
            { mid })
        .has_value();
}

} // namespace tavlo::db::stock
