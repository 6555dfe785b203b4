/*
 * Checks that forEachSaleLine finds the same sale lines whichever route it takes through the
 * tables. One helper collects what the visitor is given, the other has SQLite work out the same
 * rows with a join, and both sort them so that they can be compared without regard to order. The
 * tests write heads and lines first and then compare the two over a period. The last test collects
 * the lines itself, unsorted, because the order is what it checks.
 */
#include "report_fixture.h"

#include "tavlo/db/line_revenue.h"
#include "tavlo/db/sale_lines.h"

#include <tuple>

namespace tavlo::db::test {
namespace {

// mid, head date, signed quantity, signed revenue, signed cost.
using Seen = std::tuple<qint64, qint64, double, double, double>;

// Both helpers put the sign on quantity, revenue and cost, so a returned piece with a cost of 30
// appears as -1 and -30.
class SaleLinesTest : public ReportTest {
protected:
    std::vector<Seen> linesBy(SaleLineRoute route, const QDateTime& start, const QDateTime& end)
    {
        auto seen = await(db().run([=](DbContext& c) {
            std::vector<Seen> out;
            forEachSaleLine(
                c, start, end,
                [&](const SaleLine& l) {
                    out.emplace_back(
                        l.mid, l.headDate, l.sign * l.quant, l.sign * l.revenue, l.sign * l.cost);
                },
                route);
            return out;
        }));
        // Tuples compare field by field, starting with the item and then the head date. The sort
        // drops the order in which the route visited the lines.
        std::sort(seen.begin(), seen.end());
        return seen;
    }

    // The lines as the join of the reports' definition gives them, worked out by SQLite.
    std::vector<Seen> linesBySql(const QDateTime& start, const QDateTime& end)
    {
        // The query lets through types 22 and 23 alone, so the ELSE branch stands for returns.
        const QString sign = QStringLiteral("(CASE WHEN m.IType = 22 THEN 1.0 ELSE -1.0 END)");
        // BETWEEN takes in both ends of the period. In SQLite a CROSS JOIN also fixes the loop
        // order: the moves are read first and the head is looked up for each.
        const QString sql
            = QStringLiteral("SELECT m.MID AS mid, h.IDate AS d, %1 * m.Quant AS q, %1 * %2 AS rev,"
                             " %1 * m.Quant * m.Price1 AS cost"
                             " FROM tblMatMoves m CROSS JOIN tblSaleInvoice h ON h.Guid = m.GUID_Mat"
                             " WHERE m.IsDelete = 0 AND h.IsDelete = 0 AND m.IType IN (22, 23)"
                             " AND h.IDate BETWEEN ?1 AND ?2")
                  .arg(sign, lineRevenueSql(QStringLiteral("m"), QStringLiteral("h")));
        auto seen = await(db().run([=](DbContext& c) {
            std::vector<Seen> out;
            for (const SqlRow& r : c.select(sql, { start, end }))
                out.emplace_back(r.value(QStringLiteral("mid")).toInt(), r.value(QStringLiteral("d")).toInt(),
                    r.value(QStringLiteral("q")).toReal(), r.value(QStringLiteral("rev")).toReal(),
                    r.value(QStringLiteral("cost")).toReal());
            return out;
        }));
        std::sort(seen.begin(), seen.end());
        return seen;
    }
};

TEST_F(SaleLinesTest, EveryRouteFindsExactlyTheLinesOfTheJoin)
{
    const qint64 a = addItem();
    const qint64 b = addItem();
    const QDateTime day = at(2024, 5, 5, 9);
    // Tax included, a head discount and a foreign rate on one head.
    const QString taxed
        = addInvoice({ .date = day, .dis = 17, .matTotal = 165, .taxTotal = 5, .przWithTax = 1, .rate = 2 });
    addLine({ .doc = taxed, .mid = a, .quant = 2, .price = 50, .dis = 10, .taxTotal = 5, .price1 = 30 });
    addLine({ .doc = taxed, .mid = b, .quant = 1, .price = 7, .price1 = 3 });
    // Dated exactly at the start of the period, as the head called last is dated exactly at its
    // end, so both limits must be counted in.
    const QString ret = addInvoice({ .type = 23, .date = at(2024, 5, 5, 0) });
    addLine({ .doc = ret, .type = 23, .mid = a, .quant = 1, .price = 50, .price1 = 30 });
    // A head discount with a goods total of 0 has nothing to be spread over; the routes and the
    // SQL have to agree here too.
    const QString last = addInvoice({ .date = at(2024, 5, 6, 23, 59, 59), .dis = 5, .matTotal = 0 });
    addLine({ .doc = last, .mid = b, .quant = 3, .price = 4, .price1 = 1 });
    // None of these count: a deleted line, a purchase line, a deleted head, a head after the
    // period, a purchase head, and a line whose head does not exist.
    addLine({ .doc = taxed, .mid = a, .quant = 9, .price = 99, .isDelete = 1 });
    addLine({ .doc = taxed, .type = 20, .mid = a, .quant = 9, .price = 99 });
    const QString gone = addInvoice({ .date = day, .isDelete = 1 });
    addLine({ .doc = gone, .mid = a, .quant = 9, .price = 99 });
    // One second after the end of the period.
    const QString later = addInvoice({ .date = at(2024, 5, 7, 0) });
    addLine({ .doc = later, .mid = a, .quant = 9, .price = 99 });
    const QString bought = addInvoice({ .type = 20, .date = day });
    // The line itself looks like a sale, but its GUID is found only in the purchase table, so the
    // join with the sale heads drops it.
    addLine({ .doc = bought, .type = 22, .mid = a, .quant = 9, .price = 99 });
    addLine({ .doc = QStringLiteral("no-such-head"), .mid = a, .quant = 9, .price = 99 });

    const QDateTime start = at(2024, 5, 5, 0);
    const QDateTime end = at(2024, 5, 6, 23, 59, 59);
    const std::vector<Seen> expected = linesBySql(start, end);
    // Two lines of the taxed head, the return and the line of the last head. The count also keeps
    // the comparison below from passing on two empty lists.
    ASSERT_EQ(expected.size(), 4u);
    for (const SaleLineRoute route :
        { SaleLineRoute::Auto, SaleLineRoute::ThroughHeads, SaleLineRoute::WholeTable }) {
        SCOPED_TRACE(int(route));
        const std::vector<Seen> seen = linesBy(route, start, end);
        ASSERT_EQ(seen.size(), expected.size());
        // The rows are paired by position. No two of them share both item and head date, so a
        // small rounding difference in the amounts cannot change the sorted order. The amounts get
        // a tolerance because C++ and SQLite may round differently.
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(std::get<0>(seen[i]), std::get<0>(expected[i]));
            EXPECT_EQ(std::get<1>(seen[i]), std::get<1>(expected[i]));
            EXPECT_NEAR(std::get<2>(seen[i]), std::get<2>(expected[i]), 1e-9);
            EXPECT_NEAR(std::get<3>(seen[i]), std::get<3>(expected[i]), 1e-9);
            EXPECT_NEAR(std::get<4>(seen[i]), std::get<4>(expected[i]), 1e-9);
        }
    }
    // The taxed line: (100 - 10 - 5) x (1 - 17 / 170) x 2.
    const auto taxedLine = std::find_if(expected.begin(), expected.end(),
        [&](const Seen& s) { return std::get<0>(s) == a && std::get<2>(s) > 0; });
    // The return of the same item has a negative quantity and is passed over by the search. The
    // test stops here if nothing was found, as the next line reads through the iterator.
    ASSERT_NE(taxedLine, expected.end());
    // The 170 is the goods total 165 plus the tax 5, so the line gives 85 x 0.9 x 2 = 153.
    EXPECT_NEAR(std::get<3>(*taxedLine), 153.0, 1e-9);

    // A period without heads visits nothing on any route.
    for (const SaleLineRoute route :
        { SaleLineRoute::Auto, SaleLineRoute::ThroughHeads, SaleLineRoute::WholeTable })
        EXPECT_TRUE(linesBy(route, at(2023, 1, 1, 0), at(2023, 1, 2, 0)).empty());
}

// Enough heads that the kept index grows several times, with GUIDs that differ only near the end.
TEST_F(SaleLinesTest, ManyHeadsAreAllFoundOnEveryRoute)
{
    const qint64 mid = addItem();
    // One transaction takes all 9000 inserts, instead of a commit for each.
    await(db().transaction([mid](DbContext& c) {
        for (int n = 0; n < 3000; ++n) {
            // The number is padded to 12 digits, so 42 ends in 000000000042 and the first 24
            // characters are the same for every head.
            const QString guid
                = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
            // Every tenth head is a return, starting with n = 0.
            c.execute(
                QStringLiteral(
                    "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, Rate) VALUES (?, ?, ?, ?, 1)"),
                { guid, n % 10 == 0 ? 23 : 22, n, at(2024, 5, 5, 9) }, { QStringLiteral("tblSaleInvoice") });
            // The two lines of a head differ only in LnGuid, so both must be found and neither
            // taken for a repeat. For n = 10 each is a return of 4 pieces at 20 and is seen with
            // quantity -4.
            for (int l = 0; l < 2; ++l)
                c.execute(QStringLiteral(
                              "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Price1, "
                              "Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    { newGuid(), guid, n % 10 == 0 ? 23 : 22, mid, 1 + n % 7, 10 + n % 13, 4,
                        n % 10 == 0 ? 1 : -1 },
                    { QStringLiteral("tblMatMoves") });
        }
    }));
    const QDateTime start = at(2024, 5, 5, 0);
    const QDateTime end = at(2024, 5, 5, 23, 59, 59);
    const std::vector<Seen> expected = linesBySql(start, end);
    ASSERT_EQ(expected.size(), 6000u);
    // Exact equality is enough here: the amounts are small whole numbers at a rate of 1, which
    // doubles hold without rounding.
    for (const SaleLineRoute route : { SaleLineRoute::ThroughHeads, SaleLineRoute::WholeTable })
        EXPECT_EQ(linesBy(route, start, end), expected) << int(route);
}

// The per-item sums of the reports add the lines in the order they are visited, so the whole-table
// route must visit them as the moves lie in the table: lines of two heads written in turn, and a
// line written later for the first head.
TEST_F(SaleLinesTest, TheWholeTableRouteVisitsTheLinesInTheOrderTheyWereWritten)
{
    const qint64 mid = addItem();
    const QString first = addInvoice({ .date = at(2024, 5, 5, 9) });
    const QString second = addInvoice({ .type = 23, .date = at(2024, 5, 5, 10) });
    const double quants[] = { 3, 1, 4, 1, 5, 9, 2, 6 };
    // Even positions go to the sale and odd ones to the return, so the signs alternate: 3, -1, 4,
    // -1 and so on. With prices in steps of 0.1, a sum can depend on the order of adding.
    for (size_t i = 0; i < std::size(quants); ++i)
        addLine({ .doc = i % 2 == 0 ? first : second,
            .type = i % 2 == 0 ? 22 : 23,
            .mid = mid,
            .quant = quants[i],
            .price = 0.1 * double(i + 1),
            .price1 = 0.3 });
    // Belongs to the first head but is written after the lines of the second. A walk from head to
    // head would give 3, 4, 5, 2, 7 and only then the returns.
    addLine({ .doc = first, .mid = mid, .quant = 7, .price = 0.7, .price1 = 0.3 });

    const auto visited = await(db().run([](DbContext& c) {
        std::vector<double> out;
        forEachSaleLine(
            c, at(2024, 5, 5, 0), at(2024, 5, 5, 23, 59, 59),
            [&](const SaleLine& l) { out.push_back(l.sign * l.quant); }, SaleLineRoute::WholeTable);
        return out;
    }));
    // Compared unsorted, since linesBy would hide a wrong order.
    EXPECT_EQ(visited, (std::vector<double> { 3, -1, 4, -1, 5, -9, 2, -6, 7 }));
}

} // namespace
} // namespace tavlo::db::test
