#pragma once

#include "tavlo/db/schema/mats_row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The records of the money and item reports: each made by one query and only read afterwards.
namespace tavlo::db {

// The figures of one period, in the main currency.
struct PeriodSummary {
    double sales = 0;
    double saleReturns = 0;
    double purchases = 0;
    double purchaseReturns = 0;
    // Cost of damaged goods written off in the period.
    double damaged = 0;
    double grossProfit = 0;
    double expenses = 0;
    double receipts = 0;
    // Payment vouchers, expense vouchers included.
    double payments = 0;
    // Current balances over every document ever saved, whatever the period.
    double receivables = 0;
    double payables = 0;
    double cashIn = 0;
    double cashOut = 0;
    qint64 saleCount = 0;
    qint64 purchaseCount = 0;
    qint64 voucherCount = 0;

    bool operator==(const PeriodSummary&) const = default;
};

// The home screen's figures of one day; the cash box is over all dates.
struct TodaySummary {
    double netSales = 0;
    qint64 saleCount = 0;
    double cashBox = 0;

    bool operator==(const TodaySummary&) const = default;
};

// One day, week or month of the period comparison.
struct PeriodBucket {
    // Local midnight of the bucket's first day.
    QDateTime key;
    QString label;
    double sales = 0;
    double saleReturns = 0;
    double netPurchases = 0;
    double grossProfit = 0;
    double expenses = 0;
};

struct ItemProfitRow {
    Mat item;
    // Signed sums: sale returns count negative.
    double quantity = 0;
    double revenue = 0;
    double cost = 0;

    double profit() const { return revenue - cost; }
};

struct XCenterReportRow {
    QString attribute;
    QString answer;
    double quantity = 0;
    double revenue = 0;
};

struct InventoryRow {
    Mat item;
    QString unitName;
    double opening = 0;
    // Net base quantity moved before the period (moves without date included).
    double before = 0;
    double qtyIn = 0;
    // A positive number.
    double qtyOut = 0;
    double unitValue = 0;

    double value() const { return (opening + before + qtyIn - qtyOut) * unitValue; }
};

struct StockMoveRow {
    QDateTime date;
    int type = 0;
    QString itemName;
    // Quant x Mode: negative for moves out.
    double quantity = 0;
    std::optional<qint64> wid;
};

} // namespace tavlo::db
