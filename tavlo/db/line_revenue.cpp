/*
 * Computes a line's net revenue and its purchase unit cost twice, in C++ and as SQL text, so a
 * change to one form has to be made in the other. Both take off line discount and included tax
 * first, then apply the document discount as a factor and the rate last. The unit cost builds on
 * the revenue in both forms.
 */
#include "tavlo/db/line_revenue.h"

namespace tavlo::db {

namespace {

double discountFactor(const RevenueHead& head)
{
    const double base = head.matTotal + head.taxTotal;
    // A discount of 10 on goods of 90 plus tax of 10 gives 1 - 10/100, so each line keeps 0.9 of
    // its value.
    if (head.dis > 0 && base > 0)
        return 1 - head.dis / base;
    return 1;
}

} // namespace

double lineRevenue(const RevenueLine& line, const RevenueHead& head, RateRule rate)
{
    double value = line.quant * line.price - line.dis;
    if (head.przWithTax)
        value -= line.taxTotal;
    value *= discountFactor(head);
    // Written as a negation so that NaN also becomes 1.
    const double r = (rate == RateRule::AtLeastPositive && !(head.rate > 0)) ? 1.0 : head.rate;
    return value * r;
}

double lineRevenueNoHead(const RevenueLine& line)
{
    return line.quant * line.price - line.dis;
}

double purchaseUnitCost(const RevenueLine& line, const RevenueHead* head)
{
    if (!(line.quant > 0))
        return 0;
    const double value = head ? lineRevenue(line, *head, RateRule::AtLeastPositive) : lineRevenueNoHead(line);
    return value / line.quant;
}

QString lineRevenueSql(const QString& line, const QString& head, RateRule rate)
{
    const QString m = line + QLatin1Char('.');
    const QString h = head + QLatin1Char('.');
    const QString rateSql = rate == RateRule::AtLeastPositive
        ? QStringLiteral("(CASE WHEN %1Rate > 0 THEN %1Rate ELSE 1 END)").arg(h)
        : QStringLiteral("%1Rate").arg(h);
    return QStringLiteral(
        "((%1Quant * %1Price - %1Dis - CASE WHEN %2PrzWithTax = 1 THEN %1TaxTotal ELSE 0 END)"
        " * (CASE WHEN %2Dis > 0 AND %2MatTotal + %2TaxTotal > 0"
        " THEN 1 - %2Dis / (%2MatTotal + %2TaxTotal) ELSE 1 END) * %3)")
        .arg(m, h, rateSql);
}

QString purchaseUnitCostSql(const QString& line, const QString& head)
{
    return QStringLiteral("(CASE WHEN %1.Quant > 0 THEN %2 / %1.Quant ELSE 0 END)")
        .arg(line, lineRevenueSql(line, head, RateRule::AtLeastPositive));
}

} // namespace tavlo::db
