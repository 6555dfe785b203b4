#include "tavlo/db/sale_lines.h"

#include "tavlo/db/guid_index.h"
#include "tavlo/db/line_revenue.h"
#include "tavlo/db/row_pass.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlo::db {

namespace {

struct KeptHead {
    qint64 date = 0;
    RevenueHead money;
};

using HeadIndex = GuidIndex<KeptHead>;

// From about a third of all sale heads on, one pass over the moves beats a search per head
// (measured on a year of a hundred thousand invoices: the two meet near four months).
constexpr qint64 kWholeTableShare = 3;

// Both routes hand the same move columns in the same order to the pass (see RowPass).
const QString kThroughHeads = QStringLiteral(
    "SELECT tavlo_pass(m.GUID_Mat, m.MID, m.IType, m.Quant, m.Price, m.Dis, m.TaxTotal, m.Price1)"
    " FROM tblSaleInvoice h CROSS JOIN tblMatMoves m ON m.GUID_Mat = h.Guid"
    " WHERE h.IsDelete = 0 AND h.IDate BETWEEN ?1 AND ?2"
    " AND m.IsDelete = 0 AND m.IType IN (22, 23)");
const QString kWholeTable
    = QStringLiteral("SELECT tavlo_pass(GUID_Mat, MID, IType, Quant, Price, Dis, TaxTotal, Price1)"
                     " FROM tblMatMoves WHERE IsDelete = 0 AND IType IN (22, 23)");

HeadIndex headsOf(DbContext& c, const QDateTime& start, const QDateTime& end)
{
    HeadIndex heads;
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(Guid, IDate, PrzWithTax, Dis, MatTotal, TaxTotal, Rate)"
                       " FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2"),
        { start, end }, [&](const RowPass::Cells& r) {
            if (!r.isText(0))
                return; // a GUID kept as anything but text matches no line's text
            heads.add(r.utf8(0),
                KeptHead { r.integer(1),
                    RevenueHead { r.integer(2) == 1, r.real(3), r.real(4), r.real(5), r.real(6) } });
        });
    return heads;
}

} // namespace

bool wholeTableBeatsHeads(DbContext& c, qint64 heads)
{
    const qint64 all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")).toInt();
    return heads * kWholeTableShare >= all;
}

void forEachSaleLine(DbContext& c, const QDateTime& start, const QDateTime& end,
    const std::function<void(const SaleLine&)>& visit, SaleLineRoute route)
{
    const HeadIndex heads = headsOf(c, start, end);
    if (heads.empty())
        return;
    if (route == SaleLineRoute::Auto)
        route
            = wholeTableBeatsHeads(c, heads.size()) ? SaleLineRoute::WholeTable : SaleLineRoute::ThroughHeads;
    const bool through = route == SaleLineRoute::ThroughHeads;
    GuidLookup lookup(heads);
    RowPass::run(c, through ? kThroughHeads : kWholeTable, through ? SqlArgs { start, end } : SqlArgs {},
        [&](const RowPass::Cells& r) {
            if (!r.isText(0))
                return;
            const KeptHead* last = lookup.find(r.utf8(0));
            if (!last)
                return;
            const KeptHead& head = *last;
            const RevenueLine line { r.real(3), r.real(4), r.real(5), r.real(6) };
            SaleLine out;
            out.mid = r.integer(1);
            out.headDate = head.date;
            out.sign = r.integer(2) == 22 ? 1.0 : -1.0;
            out.quant = line.quant;
            out.revenue = lineRevenue(line, head.money);
            out.cost = line.quant * r.real(7);
            visit(out);
        });
}

} // namespace tavlo::db
