#pragma once

#include "tavlo/db/db_context.h"

#include <QDateTime>

#include <functional>

namespace tavlo::db {

// One sale or sale-return line that counts in a period's profit: the line and its head are live,
// the line's type is 22 or 23 and the head is dated in the period. Money is in the main currency.
struct SaleLine {
    qint64 mid = 0;
    // The head's IDate, in seconds since 1970.
    qint64 headDate = 0;
    // +1 for a sale (22), -1 for any other type (a sale return).
    double sign = 1;
    double quant = 0;
    // The net line revenue of the one revenue rule, rate as stored; not signed.
    double revenue = 0;
    // Quant x Price1, the line's FIFO cost; not signed.
    double cost = 0;

    double profit() const { return sign * (revenue - cost); }
};

// How the lines are found. Both give the same lines; only the speed differs.
enum class SaleLineRoute {
    // Through the heads when the period holds few of them, else over the whole table.
    Auto,
    // Each head of the period, then its lines through the GUID index.
    ThroughHeads,
    // One pass over every move, each matched to its head in memory.
    WholeTable,
};

// Whether one pass over every move finds the lines of `heads` sale heads sooner than a search of
// the GUID index per head.
bool wholeTableBeatsHeads(DbContext& c, qint64 heads);

// Hands every counting sale line of the heads dated from `start` to `end` (both included, used as
// given) to `visit`, in no set order.
//
// The heads of the period are read once and kept by GUID, so a line costs a lookup in memory
// rather than a search of the head table; a period that covers most of the heads then reads the
// moves in one sequential pass instead of one index search per head.
void forEachSaleLine(DbContext& c, const QDateTime& start, const QDateTime& end,
    const std::function<void(const SaleLine&)>& visit, SaleLineRoute route = SaleLineRoute::Auto);

} // namespace tavlo::db
