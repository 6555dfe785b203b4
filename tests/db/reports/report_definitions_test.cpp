/*
 * Compares four reports, invoice profits, item profit, stock movements and the period summary,
 * with the same figures taken from plain SQL over the same rows. A test first writes a varied but
 * repeatable set of documents, with values picked by remainders of a counter, then runs its own
 * query through db().run and the report beside it. Where the report is a list, both results are
 * walked by one index, so the order of the rows is checked as well as their content. Rows that
 * must not count are mixed in with the others.
 */
#include "report_fixture.h"

#include "tavlo/db/invoice_profit.h"
#include "tavlo/db/line_revenue.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

// The reports that add up a year in memory give what their plain grouped SQL definition gives,
// to the last bit and in the same order: the sums are made in the same order of the lines.
class ReportDefinitionTest : public ReportTest {
protected:
    // Quantities and prices whose sums depend on the order they are added in.
    static constexpr double kQuants[] = { 0.1, 3.3, 1e7 / 3, 0.7, 12.25 };
    // Most of these values have no exact binary form, and the quantities run from 0.1 to over
    // three million, so additions round and a different order can change the last bits. That is
    // why the sums are compared with EXPECT_EQ and not within a tolerance.
    static constexpr double kPrices[] = { 0.3, 9.99, 1.1, 1e-3, 7.0 / 3 };
};

TEST_F(ReportDefinitionTest, InvoiceProfitsAgreeWithTheGroupedDefinition)
{
    const qint64 a = addItem();
    const qint64 b = addItem();
    const qint64 party = addParty(1);
    struct Head {
        QString guid;
        // How many lines the head is given, counting those written as deleted.
        int lines;
    };
    std::vector<Head> heads;
    // Three heads a day in a fixed order, a sale and a return at 9:00 and a sale at 17:00, so day
    // d starts at heads[3 * (d - 1)]. The heads[6] and heads[7] used below are therefore the sale
    // and the return of 3 May. Changing the number of heads a day means changing those two places.
    for (int day = 1; day <= 12; ++day) {
        heads.push_back({ addInvoice({ .type = 22,
                              .date = at(2024, 5, day, 9),
                              .party = party,
                              .dis = 7.5,
                              .matTotal = 300,
                              .taxTotal = 15,
                              .przWithTax = day % 2,
                              .rate = 1.3 }),
            5 });
        heads.push_back({ addInvoice({ .type = 23, .date = at(2024, 5, day, 9), .rate = 0.7 }), 3 });
        heads.push_back(
            { addInvoice({ .type = 22, .date = at(2024, 5, day, 17), .dis = 1, .matTotal = 3 }), 4 });
    }
    // A sale and a return at one moment under one number: the GUID settles their order.
    exec("UPDATE tblSaleInvoice SET INum = 77, IDate = ? WHERE Guid IN (?, ?)",
        { at(2024, 5, 3, 9), heads[6].guid, heads[7].guid }, { "tblSaleInvoice" });
    // Neither a deleted head, a head without live lines nor a purchase is listed.
    const QString deleted = addInvoice({ .date = at(2024, 5, 3, 10), .isDelete = 1 });
    // The only line this head gets is deleted, so the join finds nothing to add up for it.
    const QString bare = addInvoice({ .date = at(2024, 5, 3, 11) });
    const QString purchase = addInvoice({ .type = 20, .date = at(2024, 5, 3, 12) });
    // A head naming a party that is not there shows no name.
    heads.push_back({ addInvoice({ .type = 22, .date = at(2024, 5, 3, 13), .party = 999999 }), 2 });
    addLine({ .doc = deleted, .mid = a, .quant = 1, .price = 5 });
    addLine({ .doc = bare, .mid = a, .quant = 1, .price = 5, .isDelete = 1 });
    addLine({ .doc = purchase, .type = 20, .mid = a, .quant = 1, .price = 5 });

    // The lines of the heads interleaved, so that the row order differs from the heads' order;
    // a line of any type and stock sign counts, a deleted one does not.
    int n = 0;
    // Each round gives one line to every head still short of its count, so a head's lines lie
    // scattered among those of the others. A head with 3 lines is passed over from round 3 on.
    for (int round = 0; round < 5; ++round) {
        for (const Head& h : heads) {
            if (round >= h.lines)
                continue;
            ++n;
            addLine({ .doc = h.guid,
                .mid = n % 2 ? a : b,
                .quant = kQuants[n % 5],
                .price = kPrices[(n / 5) % 5],
                .dis = n % 7 == 0 ? 0.25 : 0.0,
                .taxTotal = n % 3 == 0 ? 0.35 : 0.0,
                .price1 = kPrices[(n + 2) % 5],
                .mode = n % 11 == 0 ? std::optional<int>(0) : std::nullopt,
                .isDelete = n % 13 == 0 ? 1 : 0 });
        }
    }
    // A purchase-type line under a sale head counts here, because lines are matched by the head's
    // GUID alone. The item profit definition further down also asks for a line type of 22 or 23.
    addLine({ .doc = heads[0].guid, .type = 20, .mid = a, .quant = 2, .price = 1.7, .price1 = 0.9 });

    // A day of few heads is read through the heads, the month over the whole table.
    const struct {
        // The first period runs from 14:00 back to 8:00 on the same day. Only the dates matter, so
        // it still takes in the four heads of 3 May that have live lines.
        QDateTime from, to;
        size_t rows;
    } periods[] = { { at(2024, 5, 3, 14), at(2024, 5, 3, 8) }, { at(2024, 5, 1), at(2024, 5, 31) } };
    for (const auto& p : periods) {
        SCOPED_TRACE(p.from.toString().toStdString());
        const SqlArgs bounds { QDateTime(p.from.date(), QTime(0, 0)),
            QDateTime(p.to.date(), QTime(23, 59, 59, 999)) };
        // The inner join drops heads without a live line, while the LEFT JOIN keeps a head whose
        // party is missing and gives it a null name. The revenue formula comes from
        // lineRevenueSql, so this checks the choice of heads, their order and the sums, not the
        // formula itself.
        const SqlRows expected = await(db().run([=](DbContext& c) {
            return c.select(QStringLiteral("SELECT h.Guid, h.IType, h.INum, h.IDate, c.ANa, SUM(%1),"
                                           " SUM(m.Quant * m.Price1) FROM tblSaleInvoice h"
                                           " JOIN tblMatMoves m ON m.GUID_Mat = h.Guid AND m.IsDelete = 0"
                                           " LEFT JOIN tblCustSupp c ON c.MID = h.CSid"
                                           " WHERE h.IsDelete = 0 AND h.IType IN (22, 23)"
                                           " AND h.IDate >= ? AND h.IDate <= ?"
                                           " GROUP BY h.Guid ORDER BY h.IDate DESC, h.INum DESC, h.Guid")
                                .arg(lineRevenueSql(QStringLiteral("m"), QStringLiteral("h"))),
                bounds);
        }));
        const auto rows = await(db().posting().invoiceProfits(p.from, p.to));
        ASSERT_EQ(rows.size(), expected.size());
        // Without a lower limit, two empty results would agree and the test would pass without
        // comparing anything.
        ASSERT_GE(rows.size(), 3u);
        for (size_t i = 0; i < rows.size(); ++i) {
            const SqlRow& e = expected[i];
            // The query adds up a return's lines as positive, so the sign is turned after the sum.
            // Negation is exact in floating point, so the comparison still holds to the last bit.
            const double sign = e.at(1).toInt() == 23 ? -1 : 1;
            EXPECT_EQ(rows[i].guid, e.at(0).toText()) << i;
            EXPECT_EQ(rows[i].type, e.at(1).toInt()) << i;
            EXPECT_EQ(rows[i].number, e.at(2).toInt()) << i;
            EXPECT_EQ(rows[i].date, QDateTime::fromSecsSinceEpoch(e.at(3).toInt())) << i;
            EXPECT_EQ(rows[i].party, e.at(4).isNull() ? QString() : e.at(4).toText()) << i;
            EXPECT_EQ(rows[i].revenue, sign * e.at(5).toReal()) << i;
            EXPECT_EQ(rows[i].cost, sign * e.at(6).toReal()) << i;
        }
    }
}

// The item profit, added up per item as the lines come, gives the grouped join's sums to the last
// bit, ordered by profit and then by item; both with the items' ids in the plain array (a negative
// id beside it) and, once an id lies too far out for that array, all of them hashed. Each item's
// sums are made by SQLite over the lines in the order they were written (no index on the item, no
// grouping sort), the order the report adds them in.
TEST_F(ReportDefinitionTest, ItemProfitAgreesWithTheGroupedDefinition)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    // One item is deleted and one has the id -3; the definition below asks for neither flag nor
    // range, so both are listed once they have lines.
    std::vector<qint64> items { addItem(QStringLiteral("سكر")), addItem(QStringLiteral("أرز")),
        addItem(ItemSpec { .name = QStringLiteral("محذوف"), .isDelete = 1 }),
        insert(QStringLiteral("INSERT INTO tblMats (MID, GUID, ANa) VALUES (-3, ?, 'سالب')"), { newGuid() },
            QStringLiteral("tblMats")) };
    const qint64 party = addParty(1);
    std::vector<QString> heads;
    // Two heads a day, a sale and then a return, so even places in heads are sales and odd ones
    // returns; addLines relies on this. The days run from 3 to 27 May, inside the period checked.
    for (int day = 1; day <= 9; ++day) {
        heads.push_back(addInvoice({ .type = 22,
            .date = at(2024, 5, day * 3, 10),
            .party = party,
            .dis = day % 3 ? 0.0 : 4.5,
            .matTotal = 200,
            .taxTotal = 10,
            .przWithTax = day % 2,
            .rate = day % 4 ? 1.0 : 1.7 }));
        heads.push_back(addInvoice({ .type = 23, .date = at(2024, 5, day * 3, 15), .rate = 0.9 }));
    }
    // Neither a deleted head, a head outside the period nor a purchase line counts.
    const QString deleted = addInvoice({ .date = at(2024, 5, 10), .isDelete = 1 });
    const QString outside = addInvoice({ .date = at(2024, 6, 2) });
    const QString purchase = addInvoice({ .type = 20, .date = at(2024, 5, 10) });

    // Holds items and heads by reference, so a later call also spreads lines over an item added in
    // between. With 18 heads, four rounds write 72 lines here, 18 for each of the first four
    // items.
    const auto addLines = [&](int rounds) {
        int n = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const QString& h : heads) {
                ++n;
                // The type follows from the place of h in the vector, so h must stay a reference
                // into heads; the address of a copy would say nothing. The line type has to match
                // the head, because the definition takes the sign from the line.
                const bool isReturn = (&h - heads.data()) % 2 == 1;
                addLine({ .doc = h,
                    .type = isReturn ? 23 : 22,
                    .mid = items[size_t(n % int(items.size()))],
                    .quant = kQuants[n % 5],
                    .price = kPrices[(n / 5) % 5],
                    .dis = n % 7 == 0 ? 0.25 : 0.0,
                    .taxTotal = n % 3 == 0 ? 0.35 : 0.0,
                    .price1 = n % 6 == 0 ? 0.0 : kPrices[(n + 2) % 5], // some lines cost nothing
                    .mode = n % 11 == 0 ? std::optional<int>(0) : std::nullopt,
                    .wid = n % 4 == 0 ? std::optional<qint64>(branch) : std::nullopt,
                    .isDelete = n % 13 == 0 ? 1 : 0 });
            }
        }
        // These lines are live themselves; it is the head, deleted or dated in June, that keeps
        // them out.
        for (const QString& doc : { deleted, outside })
            addLine({ .doc = doc, .mid = items[0], .quant = 2, .price = 9, .price1 = 1 });
        addLine({ .doc = purchase, .type = 20, .mid = items[1], .quant = 3, .price = 4, .price1 = 4 });
    };

    const auto check = [&] {
        // CROSS JOIN makes SQLite keep tblMatMoves as the outer loop, and the unary plus in +mid
        // keeps that condition from using an index, so the lines are added in the order they were
        // written. Dropping either could change the last bits of a sum. An item without counted
        // lines gets a null sum and is removed by q IS NOT NULL.
        const SqlRows expected = await(db().run([=](DbContext& c) {
            // The sign goes on each line before the sum, because an item's sales and returns meet
            // in one total.
            const QString sign = QStringLiteral("(CASE WHEN m.IType = 22 THEN 1.0 ELSE -1.0 END)");
            return c.select(
                QStringLiteral("WITH lines AS (SELECT m.MID AS mid, %1 * m.Quant AS q, %1 * %2 AS rev,"
                               " %1 * (m.Quant * m.Price1) AS cost"
                               " FROM tblMatMoves m CROSS JOIN tblSaleInvoice h ON h.Guid = m.GUID_Mat"
                               " WHERE m.IsDelete = 0 AND h.IsDelete = 0 AND m.IType IN (22, 23)"
                               " AND h.IDate BETWEEN ? AND ?),"
                               " sums AS (SELECT i.MID AS mid,"
                               " (SELECT SUM(q) FROM lines WHERE +mid = i.MID) AS q,"
                               " (SELECT SUM(rev) FROM lines WHERE +mid = i.MID) AS rev,"
                               " (SELECT SUM(cost) FROM lines WHERE +mid = i.MID) AS cost FROM tblMats i)"
                               " SELECT mid, q, rev, cost FROM sums WHERE q IS NOT NULL"
                               " ORDER BY rev - cost DESC, mid")
                    .arg(sign, lineRevenueSql(QStringLiteral("m"), QStringLiteral("h"))),
                { at(2024, 5, 1, 0), at(2024, 5, 31, 23, 59, 59) });
        }));
        const auto rows = await(db().reports().itemProfit(at(2024, 5, 1), at(2024, 5, 31)));
        ASSERT_EQ(rows.size(), expected.size());
        // At the first check this means that all four starting items are listed, the deleted one
        // and the negative id among them.
        ASSERT_GE(rows.size(), 4u);
        for (size_t i = 0; i < rows.size(); ++i) {
            const SqlRow& e = expected[i];
            EXPECT_EQ(rows[i].item.mid, e.at(0).toInt()) << i;
            EXPECT_EQ(rows[i].quantity, e.at(1).toReal()) << i;
            EXPECT_EQ(rows[i].revenue, e.at(2).toReal()) << i;
            EXPECT_EQ(rows[i].cost, e.at(3).toReal()) << i;
        }
    };
    addLines(4);
    {
        SCOPED_TRACE("ids in the array");
        check();
    }
    // This item may only be added after the first check, or both checks would run with the ids
    // hashed. The earlier lines stay, so the second check sums both batches.
    items.push_back(
        insert(QStringLiteral("INSERT INTO tblMats (MID, GUID, ANa) VALUES (50000000, ?, 'بعيد')"),
            { newGuid() }, QStringLiteral("tblMats")));
    addLines(2);
    {
        SCOPED_TRACE("all ids hashed");
        check();
    }
}

TEST_F(ReportDefinitionTest, StockMovementsAgreeWithTheOrderedDefinition)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 a = addItem(QStringLiteral("سكر"));
    // A deleted item still shows its name in the movements, since the definition joins tblMats
    // without asking for IsDelete.
    const qint64 b = addItem(ItemSpec { .name = QStringLiteral("أرز"), .isDelete = 1 });
    // An inBranch of false leaves the store unset, which puts the line in the main store. The
    // quantity is multiplied by the mode, so a row given mode 0 moves nothing and is left out.
    const struct {
        int type;
        qint64 mid;
        std::optional<QDateTime> date;
        bool inBranch;
        std::optional<int> mode;
        int isDelete;
    } moves[] = {
        { 20, a, at(2024, 5, 2), false, std::nullopt, 0 },
        { 22, b, at(2024, 5, 2), false, std::nullopt, 0 }, // same moment: the later row first
        { 22, a, at(2024, 5, 9), true, std::nullopt, 0 },
        { 33, a, at(2024, 5, 4), false, std::nullopt, 0 },
        { 32, a, at(2024, 5, 4), true, std::nullopt, 0 },
        { 120, b, std::nullopt, false, std::nullopt, 0 },
        { 22, a, at(2024, 5, 6), false, 0, 0 },
        { 23, b, at(2024, 5, 6), false, std::nullopt, 1 },
        { 20, a, at(2024, 6, 1), false, std::nullopt, 0 },
        { 21, b, at(2024, 5, 1, 0), true, std::nullopt, 0 },
        { 122, a, at(2024, 5, 31, 23, 59, 59), false, std::nullopt, 0 },
        { 20, b, at(2024, 5, 2), true, std::nullopt, 0 },
    };
    int n = 0;
    for (const auto& m : moves)
        addLine({ .type = m.type,
            .mid = m.mid,
            .quant = kQuants[n++ % 5],
            .mode = m.mode,
            .date = m.date,
            .wid = m.inBranch ? std::optional<qint64>(branch) : std::nullopt,
            .isDelete = m.isDelete });
    // A date kept with a fraction of a second sorts by its whole value and reads truncated.
    exec("UPDATE tblMatMoves SET Vdate = Vdate + 0.5 WHERE IType = 21", {}, { "tblMatMoves" });

    const QDateTime from = at(2024, 5, 1);
    const QDateTime to = at(2024, 5, 31);
    const std::optional<qint64> none;
    // No filter, item alone, store alone, and both. For the branch alone the list reads type 22 on
    // 9 May, 32 on 4 May, 20 on 2 May and 21 on 1 May.
    const struct {
        std::optional<qint64> mid, wid;
    } filters[] = { { none, none }, { a, none }, { none, branch }, { b, mainStore } };
    for (const auto& f : filters) {
        // Only a label for failure messages, made from both ids, with 0 for no filter.
        SCOPED_TRACE(f.mid.value_or(0) * 100 + f.wid.value_or(0));
        QString sql = QStringLiteral(
            "SELECT mv.Vdate, mv.IType, i.ANa, mv.Quant * mv.Mode, mv.WID FROM tblMatMoves mv"
            " JOIN tblMats i ON i.MID = mv.MID WHERE mv.IsDelete = 0 AND mv.Mode <> 0"
            " AND mv.Vdate BETWEEN ? AND ?");
        SqlArgs args { at(2024, 5, 1, 0), at(2024, 5, 31, 23, 59, 59) };
        // The arguments are bound by position, so they must be pushed in the order their
        // placeholders are appended: the bounds, the item, then the store.
        if (f.mid) {
            sql += QStringLiteral(" AND mv.MID = ?");
            args.push_back(*f.mid);
        }
        // Types 32 and 33 are listed only when one store is asked for. Over all stores they are
        // left out, so the two rows of 4 May do not appear in the unfiltered list.
        sql += f.wid ? QStringLiteral(" AND mv.WID = ?") : QStringLiteral(" AND mv.IType NOT IN (32, 33)");
        if (f.wid)
            args.push_back(*f.wid);
        sql += QStringLiteral(" ORDER BY mv.Vdate DESC, mv.VID DESC");
        const SqlRows expected = await(db().run([=](DbContext& c) { return c.select(sql, args); }));
        const auto rows = await(db().reports().stockMovements(from, to, f.mid, f.wid));
        ASSERT_EQ(rows.size(), expected.size());
        ASSERT_FALSE(rows.empty());
        for (size_t i = 0; i < rows.size(); ++i) {
            const SqlRow& e = expected[i];
            // The type 21 row is stored at midnight of 1 May plus half a second; toInt cuts the
            // fraction, so midnight is expected.
            EXPECT_EQ(rows[i].date, QDateTime::fromSecsSinceEpoch(e.at(0).toInt())) << i;
            EXPECT_EQ(rows[i].type, e.at(1).toInt()) << i;
            EXPECT_EQ(rows[i].itemName, e.at(2).toText()) << i;
            EXPECT_EQ(rows[i].quantity, e.at(3).toReal()) << i;
            EXPECT_EQ(rows[i].wid, std::optional<qint64>(e.at(4).toInt())) << i;
        }
    }
}

// The period's document sums, made side by side in one read of each head table, give what each
// sum's own SQL gives over the rows in their stored order, to the last bit.
TEST_F(ReportDefinitionTest, SummarySumsAgreeWithTheirPlainDefinitions)
{
    const qint64 party = addParty(1);
    for (int i = 0; i < 40; ++i) {
        // The documents with i = 8, 17, 26 and 35 fall on 2 June, outside the period.
        const QDateTime when = i % 9 == 8 ? at(2024, 6, 2) : at(2024, 5, 1 + i % 28, i % 24);
        // i % 4 walks through the four types and i / 4 switches between cash and on account after
        // each set of four, so each type meets both. Every sixth amount is in the thousands, such
        // as 5000 at i = 5, among much smaller ones, which makes the sums depend on the order of
        // adding.
        addInvoice({ .type = 20 + i % 4,
            .date = when,
            .lTotal = i % 6 == 5 ? double(i * 1000) : kQuants[i % 5] * kPrices[(i / 5) % 5],
            .howBill = 1 + (i / 4) % 2,
            .party = party,
            .isDelete = i % 13 == 12 ? 1 : 0 });
        // The type follows i % 3 and the expense id i % 2, so some receipts carry an expense id
        // too. That is why expenses must ask for type 8 as well as for the id.
        addVoucher(i % 3 == 0 ? 8 : 7, when, kPrices[i % 5] * kQuants[(i + 1) % 5],
            i % 2 ? std::optional<qint64>(1) : std::nullopt, std::nullopt, i % 17 == 16 ? 1 : 0);
    }
    const QDateTime from = at(2024, 5, 1);
    const QDateTime to = at(2024, 5, 31);
    const PeriodSummary s = await(freshSummary(from, to));
    const SqlArgs bounds { at(2024, 5, 1, 0), at(2024, 5, 31, 23, 59, 59) };
    // Builds one sum or count from pieces of SQL. The inner ORDER BY rowid hands the rows to SUM
    // in their stored order, and a null sum reads 0. The lambda captures the bare pointers, which
    // stay valid because the callers pass string literals.
    const auto sql = [&](const char* table, const char* date, const char* what, const char* where) {
        return await(db().run([=](DbContext& c) {
            return c
                .scalar(QStringLiteral("SELECT %1 FROM (SELECT * FROM %2 WHERE IsDelete = 0 AND %3 BETWEEN ? "
                                       "AND ?%4 ORDER BY rowid)")
                            .arg(QLatin1String(what), QLatin1String(table), QLatin1String(date),
                                QLatin1String(where)),
                    bounds)
                .toReal(0.0);
        }));
    };
    const auto sale = [&](const char* where) { return sql("tblSaleInvoice", "IDate", "SUM(LTotal)", where); };
    const auto buy = [&](const char* where) { return sql("tblBayInvoice", "IDate", "SUM(LTotal)", where); };
    const auto voucher
        = [&](const char* where) { return sql("tblTakePayment", "Pdate", "SUM(LTotal)", where); };
    EXPECT_EQ(s.sales, sale(" AND IType = 22"));
    EXPECT_EQ(s.saleReturns, sale(" AND IType = 23"));
    EXPECT_EQ(s.purchases, buy(" AND IType = 20"));
    EXPECT_EQ(s.purchaseReturns, buy(" AND IType = 21"));
    // The counts ask for no type, so returns are included. They come back as reals, which hold
    // such small whole numbers exactly.
    EXPECT_EQ(s.saleCount, sql("tblSaleInvoice", "IDate", "COUNT(*)", ""));
    EXPECT_EQ(s.purchaseCount, sql("tblBayInvoice", "IDate", "COUNT(*)", ""));
    EXPECT_EQ(s.voucherCount, sql("tblTakePayment", "Pdate", "COUNT(*)", ""));
    EXPECT_EQ(s.expenses, voucher(" AND Ptype = 8 AND ExpID IS NOT NULL"));
    EXPECT_EQ(s.receipts, voucher(" AND Ptype = 7"));
    EXPECT_EQ(s.payments, voucher(" AND Ptype = 8"));
    // Floating-point addition depends on its order, so the parts are added as sales, purchase
    // returns, then receipts; regrouping them could differ in the last bit and fail.
    EXPECT_EQ(s.cashIn,
        sale(" AND HowBill = 1 AND IType = 22") + buy(" AND HowBill = 1 AND IType = 21") + s.receipts);
    EXPECT_EQ(s.cashOut,
        sale(" AND HowBill = 1 AND IType = 23") + buy(" AND HowBill = 1 AND IType = 20") + s.payments);
    // Of the 20 sale and return heads, i = 26 and 35 lie outside the period and 38 is deleted,
    // which leaves 17.
    EXPECT_GT(s.saleCount, 10);
    EXPECT_GT(s.expenses, 0);
}

} // namespace
} // namespace tavlo::db::test
