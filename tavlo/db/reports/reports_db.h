#pragma once

// The reports: the period summary, today's figures, the comparison, item profit, the attribute
// report, inventory and stock movements.
// Reached as db.reports() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo::db {

class ReportsDb : DbArea {
public:
    // Period summary, today figures, comparison, item profit, inventory, stock moves, samples.
    // The figures of the whole days from..to, kept in the answer memo.
    QFuture<PeriodSummary> summary(const QDateTime& from, const QDateTime& to);
    // The day of `t`: its net sales and number of sales, and the cash box over all dates.
    QFuture<TodaySummary> today(const QDateTime& t);
    // The whole days from..to cut by step "d", "w" (weeks start on Sunday) or "m"; newest first,
    // only buckets that received something.
    QFuture<std::vector<PeriodBucket>> comparison(
        const QDateTime& from, const QDateTime& to, const QString& step);
    // Profit per item of the sale lines of the period, largest profit first.
    QFuture<std::vector<ItemProfitRow>> itemProfit(const QDateTime& from, const QDateTime& to);
    // Quantity and revenue per attribute answer, by attribute name, then quantity descending.
    QFuture<std::vector<XCenterReportRow>> xCenterReport(const QDateTime& from, const QDateTime& to);
    // group: -1 items without group, 0 all, else that group. Price type 1 cost (FIFO), 3 last
    // purchase, 4 sale, else Price1. Rows in MID order, one per matching goods item.
    QFuture<std::vector<InventoryRow>> inventoryReport(const QDateTime& from, const QDateTime& to,
        qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid);
    // Stock moves of the period, newest first; without a store the transfer legs are left out.
    QFuture<StockMoveList> stockMovements(
        const QDateTime& from, const QDateTime& to, std::optional<qint64> mid, std::optional<qint64> wid);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
