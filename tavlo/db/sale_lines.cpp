#include "tavlo/db/sale_lines.h"

namespace tavlo::db {

namespace {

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

} // namespace

bool wholeTableBeatsHeads(DbContext& c, qint64 heads)
{
    const qint64 all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")).toInt();
    return heads * kWholeTableShare >= all;
}

SaleLineHeads::SaleLineHeads(DbContext& c, const QDateTime& start, const QDateTime& end, SaleLineRoute route)
{
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(Guid, IDate, PrzWithTax, Dis, MatTotal, TaxTotal, Rate)"
                       " FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2"),
        { start, end }, [&](const RowPass::Cells& r) {
            if (!r.isText(0))
                return; // a GUID kept as anything but text matches no line's text
            _heads.add(r.utf8(0),
                Head { r.integer(1),
                    RevenueHead { r.integer(2) == 1, r.real(3), r.real(4), r.real(5), r.real(6) } });
        });
    if (_heads.empty())
        return;
    if (route == SaleLineRoute::Auto)
        route = wholeTableBeatsHeads(c, _heads.size()) ? SaleLineRoute::WholeTable
                                                       : SaleLineRoute::ThroughHeads;
    const bool through = route == SaleLineRoute::ThroughHeads;
    _sql = through ? &kThroughHeads : &kWholeTable;
    if (through)
        _args = SqlArgs { start, end };
}

} // namespace tavlo::db
