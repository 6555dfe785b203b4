#pragma once

#include "tavlo/db/db_context.h"
#include "tavlo/db/guid_index.h"
#include "tavlo/db/line_revenue.h"
#include "tavlo/db/row_pass.h"

#include <QDateTime>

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

// The heads of a period kept by GUID and the statement that reads their lines, for
// forEachSaleLine.
class SaleLineHeads {
public:
    struct Head {
        qint64 date = 0;
        RevenueHead money;
    };

    // Reads the heads dated from `start` to `end` and chooses the route when it is Auto.
    SaleLineHeads(DbContext& c, const QDateTime& start, const QDateTime& end, SaleLineRoute route);

    bool empty() const { return _heads.empty(); }
    GuidIndex<Head>& heads() { return _heads; }
    const QString& sql() const { return *_sql; }
    const SqlArgs& args() const { return _args; }

private:
    GuidIndex<Head> _heads;
    const QString* _sql = nullptr;
    SqlArgs _args;
};

// Hands every counting sale line of the heads dated from `start` to `end` (both included, used as
// given) to `visit`, in no set order. `visit` is called directly, inlined into the pass's loop.
//
// The heads of the period are read once and kept by GUID, so a line costs a lookup in memory
// rather than a search of the head table; a period that covers most of the heads then reads the
// moves in one sequential pass instead of one index search per head.
template <typename Visit>
void forEachSaleLine(DbContext& c, const QDateTime& start, const QDateTime& end, Visit&& visit,
    SaleLineRoute route = SaleLineRoute::Auto)
{
    SaleLineHeads heads(c, start, end, route);
    if (heads.empty())
        return;
    GuidLookup lookup(heads.heads());
    // Both routes hand the same move columns in the same order (see SaleLineHeads::sql).
    RowPass::run(c, heads.sql(), heads.args(), [&](const RowPass::Cells& r) {
        if (!r.isText(0))
            return;
        const SaleLineHeads::Head* last = lookup.find(r.utf8(0));
        if (!last)
            return;
        const RevenueLine line { r.real(3), r.real(4), r.real(5), r.real(6) };
        SaleLine out;
        out.mid = r.integer(1);
        out.headDate = last->date;
        out.sign = r.integer(2) == 22 ? 1.0 : -1.0;
        out.quant = line.quant;
        out.revenue = lineRevenue(line, last->money);
        out.cost = line.quant * r.real(7);
        visit(static_cast<const SaleLine&>(out));
    });
}

} // namespace tavlo::db
