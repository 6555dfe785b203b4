#pragma once

#include <QString>

namespace tavlo::db {

// The one net-line-revenue rule: line quantity x price minus line discount, less the line tax when
// the document's prices include tax, times (1 - document discount / (goods total + tax total)) when
// the document has a discount and that sum is above 0, times the document's rate. Profits,
// comparisons, invoice profits and the FIFO cost of purchases all use it; sale returns are made
// negative by their callers.

// The line members the rule reads (quantity in base units, price per base unit).
struct RevenueLine {
    double quant = 0;
    double price = 0;
    double dis = 0;
    double taxTotal = 0;
};

// The document-head members the rule reads.
struct RevenueHead {
    bool przWithTax = false;
    double dis = 0;
    double matTotal = 0;
    double taxTotal = 0;
    double rate = 1;
};

enum class RateRule {
    // The rate as stored (profits, comparisons, invoice profits).
    AsStored,
    // A rate not above 0 counts as 1 (FIFO cost of a purchase line, stored local totals).
    AtLeastPositive,
};

// Net revenue of one line in the main currency.
double lineRevenue(const RevenueLine& line, const RevenueHead& head, RateRule rate = RateRule::AsStored);

// The same with a missing head: no tax deduction, no document discount, rate 1.
double lineRevenueNoHead(const RevenueLine& line);

// FIFO unit cost in of a purchase line: the revenue with RateRule::AtLeastPositive divided by the
// line's base quantity; 0 when the quantity is not above 0.
double purchaseUnitCost(const RevenueLine& line, const RevenueHead* head);

// Builders from any row or record whose members carry the column names (MatMove, SaleInvoice,
// BayInvoice, InvoiceHead ...).
template <typename Line> RevenueLine revenueLineOf(const Line& m)
{
    return RevenueLine { double(m.quant), double(m.price), double(m.dis), double(m.taxTotal) };
}
template <typename Head> RevenueHead revenueHeadOf(const Head& h)
{
    return RevenueHead { h.przWithTax == 1, double(h.dis), double(h.matTotal), double(h.taxTotal),
        double(h.rate) };
}

// The rule as an SQL expression over a line alias (tblMatMoves columns) and a head alias (invoice
// head columns), for example lineRevenueSql("m", "h"). A head that a LEFT JOIN leaves NULL takes no
// tax deduction and no discount; its rate counts as 1 under RateRule::AtLeastPositive. The aliases
// are the caller's literals, never input.
QString lineRevenueSql(const QString& line, const QString& head, RateRule rate = RateRule::AsStored);

// FIFO unit cost in of a purchase line as an SQL expression (0 when Quant is not above 0).
QString purchaseUnitCostSql(const QString& line, const QString& head);

} // namespace tavlo::db
