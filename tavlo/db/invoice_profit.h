#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <cmath>
#include <optional>
#include <utility>

namespace tavlo::db {

// Revenue and FIFO cost of one sale or sale return (both negative for a return).
struct InvoiceProfitRow {
    QString guid;
    int type = 0;
    qint64 number = 0;
    QDateTime date;
    QString party;
    double revenue = 0;
    double cost = 0;

    // (revenue - cost) / revenue x 100; none when the revenue is 0.
    std::optional<double> margin() const
    {
        if (std::abs(revenue) < 1e-9)
            return std::nullopt;
        return (revenue - cost) / revenue * 100;
    }

    bool operator==(const InvoiceProfitRow&) const = default;
};

// Item id -> (quantity, value) of its stock at a moment, over all stores.
using StockValueMap = QMap<qint64, std::pair<double, double>>;

} // namespace tavlo::db
