#pragma once

// The reports area: the period summary, today's figures, the comparison, item profit, the
// attribute report, inventory, stock moves and the sample marks, as functions of the worker's
// connection.
#include "tavlo/db/db_context.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/stock_move_list.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavlo::db::reports {

// period_reports
// Gross profit of the sale lines whose head is dated between start and end, bounds as given.
double profit(DbContext& c, const QDateTime& start, const QDateTime& end);
// Records the GUIDs of sample rows in tblTavloSample, in one transaction.
void markSamples(DbContext& c, QStringList guids);
// The day of `t`: its net sales and number of sales, and the cash box over all dates.
TodaySummary today(DbContext& c, const QDateTime& t);
// Profit per item of the sale lines of the period, largest profit first.
std::vector<ItemProfitRow> itemProfit(DbContext& c, const QDateTime& from, const QDateTime& to);
// Quantity and revenue per attribute answer, by attribute name, then quantity descending.
std::vector<XCenterReportRow> xCenterReport(DbContext& c, const QDateTime& from, const QDateTime& to);
// The figures of the whole days from..to, computed afresh.
PeriodSummary periodSummary(DbContext& c, const QDateTime& from, const QDateTime& to);
std::vector<PeriodBucket> comparison(
    DbContext& c, const QDateTime& from, const QDateTime& to, const QString& step);

// stock_reports
std::vector<InventoryRow> inventoryReport(DbContext& c, const QDateTime& from, const QDateTime& to,
    qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid);
StockMoveList stockMovements(DbContext& c, const QDateTime& from, const QDateTime& to,
    std::optional<qint64> mid, std::optional<qint64> wid);

} // namespace tavlo::db::reports
