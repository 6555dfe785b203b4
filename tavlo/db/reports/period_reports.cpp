#include "tavlo/db/app_error.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/reports/reports.h"

#include "tavlo/db/id_map.h"
#include "tavlo/db/row_pass.h"
#include "tavlo/db/sale_lines.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/sql_cursor.h"
#include "tavlo/db/x_answer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace tavlo::db::reports {

namespace {

// The sale and sale-return lines that count, with their live head dated in ?1..?2.
const QString kSaleLines = QStringLiteral(
    " FROM tblMatMoves m CROSS JOIN tblSaleInvoice h ON h.Guid = m.GUID_Mat"
    " WHERE m.IsDelete = 0 AND h.IsDelete = 0 AND m.IType IN (22, 23) AND h.IDate BETWEEN ?1 AND ?2");

double sumOf(DbContext& c, const QString& sql, const QDateTime& start, const QDateTime& end)
{
    return c.scalar(sql, { start, end }).toReal(0.0);
}

} // namespace

// ---- Gross profit

double profit(DbContext& c, const QDateTime& start, const QDateTime& end)
{
    double profit = 0;
    forEachSaleLine(c, start, end, [&](const SaleLine& l) { profit += l.profit(); });
    return profit;
}

// ---- Period summary

// ---- Today

// ---- Period comparison

// ---- Item profit

// ---- Attribute answers

// ---- Sample rows

void markSamples(DbContext& c, QStringList guids)
{
    c.transaction([&] {
        for (const QString& guid : guids)
            c.execute(QStringLiteral("INSERT INTO tblTavloSample (Guid) VALUES (?)"), { guid },
                { QStringLiteral("tblTavloSample") });
    });
}

TodaySummary today(DbContext& c, const QDateTime& t)
{
    const QDateTime start = ledger::dayStart(t);
    const QDateTime end = ledger::dayEnd(t);
    const auto row = c.selectFirst(
        QStringLiteral("SELECT"
                       " (SELECT COALESCE(SUM(CASE WHEN IType = 22 THEN LTotal ELSE -LTotal END), 0) "
                       "FROM tblSaleInvoice"
                       "   WHERE IsDelete = 0 AND IType IN (22, 23) AND IDate BETWEEN ?1 AND ?2) AS net,"
                       " (SELECT COUNT(*) FROM tblSaleInvoice"
                       "   WHERE IsDelete = 0 AND IType = 22 AND IDate BETWEEN ?1 AND ?2) AS cnt,"
                       " (SELECT COALESCE(SUM(CASE WHEN IType = 22 THEN LTotal ELSE -LTotal END), 0) "
                       "FROM tblSaleInvoice"
                       "   WHERE IsDelete = 0 AND HowBill = 1)"
                       " + (SELECT COALESCE(SUM(CASE WHEN IType = 21 THEN LTotal ELSE -LTotal END), 0) "
                       "FROM tblBayInvoice"
                       "   WHERE IsDelete = 0 AND HowBill = 1)"
                       " + (SELECT COALESCE(SUM(CASE WHEN Ptype = 7 THEN LTotal ELSE -LTotal END), 0) "
                       "FROM tblTakePayment"
                       "   WHERE IsDelete = 0) AS box"),
        { start, end });
    TodaySummary s;
    if (row) {
        s.netSales = row->value(QStringLiteral("net")).toReal(0.0);
        s.saleCount = row->value(QStringLiteral("cnt")).toInt(0);
        s.cashBox = row->value(QStringLiteral("box")).toReal(0.0);
    }
    return s;
}

std::vector<ItemProfitRow> itemProfit(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    // SQLite can only group a million lines by sorting them, which costs several times the read;
    // the lines are added up per item here instead.
    struct Sums {
        double q = 0;
        double rev = 0;
        double cost = 0;
    };
    IdMap<Sums> byItem;
    const qint64 lastId = c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(-1);
    byItem.denseUpTo(lastId);
    // Each line adds to a random item, a wait on memory each: the lines are added in batches
    // whose items are fetched first, still one after another in the order they came.
    struct Pending {
        qint64 mid;
        double q;
        double rev;
        double cost;
    };
    constexpr size_t kBatch = 32;
    std::array<Pending, kBatch> pending;
    size_t waiting = 0;
    const auto addPending = [&] {
        for (size_t i = 0; i < waiting; ++i)
            byItem.prefetch(pending[i].mid);
        for (size_t i = 0; i < waiting; ++i) {
            Sums& s = byItem[pending[i].mid];
            s.q += pending[i].q;
            s.rev += pending[i].rev;
            s.cost += pending[i].cost;
        }
        waiting = 0;
    };
    forEachSaleLine(c, start, end, [&](const SaleLine& l) {
        pending[waiting++] = Pending { l.mid, l.sign * l.quant, l.sign * l.revenue, l.sign * l.cost };
        if (waiting == kBatch)
            addPending();
    });
    addPending();
    std::vector<std::pair<qint64, Sums>> grouped = byItem.entries();
    std::sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The items, deleted ones too, at most 500 bound ids per statement.
    std::vector<Mat> items;
    items.reserve(grouped.size());
    IdMap<size_t> placeOf;
    placeOf.denseUpTo(lastId);
    constexpr size_t kChunk = 500;
    for (size_t at = 0; at < grouped.size(); at += kChunk) {
        const size_t n = std::min(kChunk, grouped.size() - at);
        SqlArgs ids;
        QStringList marks;
        for (size_t i = at; i < at + n; ++i) {
            ids.push_back(grouped[i].first);
            marks << QStringLiteral("?");
        }
        auto rows = selectRows<MatsTable>(c,
            QStringLiteral("SELECT * FROM tblMats WHERE MID IN (%1)").arg(marks.join(QLatin1Char(','))), ids);
        for (Mat& m : rows) {
            if (placeOf.find(m.mid))
                continue;
            placeOf[m.mid] = items.size();
            items.push_back(std::move(m));
        }
    }

    // Sorted as places, not as rows that each carry a whole item.
    struct Ranked {
        double profit;
        size_t item;
        const Sums* sums;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(grouped.size());
    for (const auto& [mid, sums] : grouped) {
        const size_t* place = placeOf.find(mid);
        if (!place)
            continue;
        // As ItemProfitRow::profit() works it out.
        ranked.push_back(Ranked { sums.rev - sums.cost, *place, &sums });
    }
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.profit > b.profit; });
    // Each item has one row, so it moves into it.
    std::vector<ItemProfitRow> out;
    out.reserve(ranked.size());
    for (const Ranked& r : ranked)
        out.push_back(ItemProfitRow { std::move(items[r.item]), r.sums->q, r.sums->rev, r.sums->cost });
    return out;
}

std::vector<XCenterReportRow> xCenterReport(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    std::map<qint64, XCenterDef> defs;
    for (XCenterDef& d : catalogue::xCenterDefs(c))
        defs.emplace(d.attribute.id, std::move(d));

    // This revenue leaves out the line tax and the head discount.
    const SqlRows lines = c.select(
        QStringLiteral(
            "SELECT m.XCenter AS x, (CASE WHEN m.IType = 22 THEN 1.0 ELSE -1.0 END) * m.Quant AS q,"
            " (CASE WHEN m.IType = 22 THEN 1.0 ELSE -1.0 END) * (m.Quant * m.Price - m.Dis) * h.Rate"
            " AS rev")
            + kSaleLines + QStringLiteral(" AND m.XCenter IS NOT NULL AND m.XCenter <> ''"),
        { start, end });

    std::map<QString, XCenterReportRow> byKey;
    for (const SqlRow& r : lines) {
        const double q = r.value(QStringLiteral("q")).toReal(0.0);
        const double rev = r.value(QStringLiteral("rev")).toReal(0.0);
        for (const XAnswer& a : XAnswer::listFrom(r.value(QStringLiteral("x")).toText())) {
            const auto def = defs.find(a.id);
            if (def == defs.end())
                continue;
            QString shown = a.text;
            if (a.row > 0) {
                const auto& choices = def->second.choices;
                const auto choice = std::find_if(
                    choices.begin(), choices.end(), [&](const XCenterChoice& ch) { return ch.id == a.row; });
                if (choice != choices.end())
                    shown = choice->aNa;
            }
            if (shown.isEmpty())
                continue;
            const QString key = QString::number(a.id) + QLatin1Char('|') + shown;
            auto it = byKey.find(key);
            if (it == byKey.end())
                it = byKey.emplace(key, XCenterReportRow { def->second.attribute.aNa, shown, 0, 0 }).first;
            it->second.quantity += q;
            it->second.revenue += rev;
        }
    }

    std::vector<XCenterReportRow> out;
    out.reserve(byKey.size());
    for (auto& [key, row] : byKey)
        out.push_back(std::move(row));
    std::stable_sort(out.begin(), out.end(), [](const XCenterReportRow& a, const XCenterReportRow& b) {
        const int byName = QString::compare(a.attribute, b.attribute, Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : a.quantity > b.quantity;
    });
    return out;
}

namespace {

// SUM() as SQLite adds up one column: whole numbers exactly, and the result a whole number while
// nothing else came; every value also added as a double, in the order of the rows.
class SqlSum {
public:
    template <typename Row> void add(const Row& r, int column)
    {
        if (r.isNull(column))
            return;
        _any = true;
        _real += r.real(column);
        if (!r.isInteger(column)) {
            _approx = true;
            return;
        }
        const qint64 v = r.integer(column);
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        if (_approx)
            return;
        if ((v > 0 && _whole > kMax - v) || (v < 0 && _whole < kMin - v))
            throw SqliteError(
                SQLITE_ERROR, QStringLiteral("integer overflow"), QStringLiteral("period summary"));
        _whole += v;
    }
    // As sumOf reads the answer: no row gives 0.
    double value() const { return !_any ? 0.0 : (_approx ? _real : double(_whole)); }

private:
    double _real = 0;
    qint64 _whole = 0;
    bool _approx = false;
    bool _any = false;
};

template <typename Row> bool isCode(const Row& r, int column, int code)
{
    return r.isNumber(column) && r.real(column) == code;
}

} // namespace

PeriodSummary periodSummary(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    const SqlArgs period { start, end };
    PeriodSummary s;
    // Each head table is read once, its sums made side by side in the order of its rows (read
    // inside SQLite's loop, see RowPass).
    SqlSum sales, saleReturns, cashSales, cashSaleReturns;
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(IType, HowBill, LTotal) FROM tblSaleInvoice WHERE IsDelete = 0 AND "
                       "IDate BETWEEN ?1 AND ?2"),
        period, [&](const RowPass::Cells& r) {
            ++s.saleCount;
            const bool cash = isCode(r, 1, 1);
            if (isCode(r, 0, 22)) {
                sales.add(r, 2);
                if (cash)
                    cashSales.add(r, 2);
            } else if (isCode(r, 0, 23)) {
                saleReturns.add(r, 2);
                if (cash)
                    cashSaleReturns.add(r, 2);
            }
        });
    SqlSum purchases, purchaseReturns, cashPurchases, cashPurchaseReturns;
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(IType, HowBill, LTotal) FROM tblBayInvoice WHERE IsDelete = 0 AND "
                       "IDate BETWEEN ?1 AND ?2"),
        period, [&](const RowPass::Cells& r) {
            ++s.purchaseCount;
            const bool cash = isCode(r, 1, 1);
            if (isCode(r, 0, 20)) {
                purchases.add(r, 2);
                if (cash)
                    cashPurchases.add(r, 2);
            } else if (isCode(r, 0, 21)) {
                purchaseReturns.add(r, 2);
                if (cash)
                    cashPurchaseReturns.add(r, 2);
            }
        });
    SqlSum expenses, receipts, payments;
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(Ptype, ExpID, LTotal) FROM tblTakePayment WHERE IsDelete = 0 AND "
                       "Pdate BETWEEN ?1 AND ?2"),
        period, [&](const RowPass::Cells& r) {
            ++s.voucherCount;
            if (isCode(r, 0, 7)) {
                receipts.add(r, 2);
            } else if (isCode(r, 0, 8)) {
                payments.add(r, 2);
                if (!r.isNull(1))
                    expenses.add(r, 2);
            }
        });
    s.sales = sales.value();
    s.saleReturns = saleReturns.value();
    s.purchases = purchases.value();
    s.purchaseReturns = purchaseReturns.value();
    s.expenses = expenses.value();
    s.receipts = receipts.value();
    s.payments = payments.value();
    // The few write-offs lead, so their lines are found through the GUID index rather than by
    // reading every move.
    s.damaged = sumOf(c,
        QStringLiteral("SELECT SUM(m.Quant * m.Price1) AS v FROM tblMatSettlement t CROSS JOIN tblMatMoves m "
                       "ON m.GUID_Mat = t.Guid WHERE t.SetKind = 1 AND t.IsDelete = 0 AND m.IsDelete = 0 "
                       "AND m.Vdate BETWEEN ?1 AND ?2"),
        start, end);
    s.grossProfit = profit(c, start, end);
    s.cashIn = cashSales.value() + cashPurchaseReturns.value() + s.receipts;
    s.cashOut = cashSaleReturns.value() + cashPurchases.value() + s.payments;

    // The current balances, whatever the period.
    const PartyBalanceMap balances = ledger::partyBalances(c);
    for (const Party& p : ledger::allParties(c)) {
        const double balance = balances.value(p.mid, 0.0);
        if (p.mType == 1 && balance >= 0.005)
            s.receivables += balance;
        else if (p.mType == 2 && -balance >= 0.005)
            s.payables += -balance;
    }
    return s;
}

std::vector<PeriodBucket> comparison(
    DbContext& c, const QDateTime& from, const QDateTime& to, const QString& step)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    const SqlArgs period { start, end };

    // What the buckets take of each document: its date, type and amount in the main currency, newest
    // first as the document list gives them, so every bucket adds its amounts in the same order.
    struct ComparedDoc {
        qint64 secs;
        int type;
        double lTotal;
    };
    std::vector<ComparedDoc> documents;
    const auto readDocs = [&](const QString& sql) {
        RowPass::run(c, sql, period, [&](const RowPass::Cells& r) {
            documents.push_back({ r.integer(0), int(r.integer(1)), r.real(2) });
        });
    };
    readDocs(QStringLiteral("SELECT tavlo_pass(IDate, IType, LTotal) FROM tblSaleInvoice WHERE IsDelete = 0 "
                            "AND IDate BETWEEN ?1 AND ?2"));
    readDocs(QStringLiteral("SELECT tavlo_pass(IDate, IType, LTotal) FROM tblBayInvoice WHERE IsDelete = 0 "
                            "AND IDate BETWEEN ?1 AND ?2"));
    // Vouchers add nothing but under an invoice's type.
    readDocs(QStringLiteral("SELECT tavlo_pass(Pdate, Ptype, LTotal) FROM tblTakePayment WHERE IsDelete = 0 "
                            "AND Ptype IN (20, 21, 22, 23) AND Pdate BETWEEN ?1 AND ?2"));
    std::stable_sort(documents.begin(), documents.end(),
        [](const ComparedDoc& a, const ComparedDoc& b) { return a.secs > b.secs; });

    // Line profits are added up per head date first.
    // A head's lines come one after another, so the sum of the last date met serves most lines.
    IdMap<double> byDate;
    qint64 lastDate = 0;
    double* lastSum = nullptr;
    forEachSaleLine(c, start, end, [&](const SaleLine& l) {
        if (!lastSum || l.headDate != lastDate) {
            lastSum = &byDate[l.headDate];
            lastDate = l.headDate;
        }
        *lastSum += l.profit();
    });
    const std::vector<std::pair<qint64, double>> profits = byDate.entries();
    std::vector<std::pair<qint64, double>> expenses;
    c.each(QStringLiteral("SELECT Pdate AS d, LTotal AS v FROM tblTakePayment "
                          "WHERE IsDelete = 0 AND Ptype = 8 AND ExpID IS NOT NULL "
                          "AND Pdate BETWEEN ?1 AND ?2"),
        period, [&](const SqlCursor& r) { expenses.emplace_back(r.integer(0), r.real(1)); });

    const bool weeks = step == QLatin1String("w");
    const bool months = step == QLatin1String("m");
    // The first day of the bucket a local day falls in, and the first day of the next one.
    const auto firstDayOf = [&](const QDate& day) {
        if (weeks) // weeks begin on Sunday
            return day.addDays(-(day.dayOfWeek() % 7));
        if (months)
            return QDate(day.year(), day.month(), 1);
        return day;
    };
    const auto nextFirstDay = [&](const QDate& first) {
        return weeks ? first.addDays(7) : (months ? first.addMonths(1) : first.addDays(1));
    };
    const auto labelOf = [&](const QDate& day) {
        QString label = QStringLiteral("%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
        if (!months)
            label += QStringLiteral("-%1").arg(day.day(), 2, 10, QLatin1Char('0'));
        return label;
    };

    std::map<QDateTime, PeriodBucket> buckets;
    // Each bucket covers the seconds from its first day's first moment to the next bucket's, so a
    // time is placed by a search among the buckets met so far, not by a conversion to local time.
    struct BucketSpan {
        qint64 end;
        PeriodBucket* bucket;
    };
    std::map<qint64, BucketSpan> spans;
    const auto bucketOf = [&](qint64 secs) -> PeriodBucket& {
        auto span = spans.upper_bound(secs);
        if (span != spans.begin()) {
            --span;
            if (secs < span->second.end)
                return *span->second.bucket;
        }
        const QDate first = firstDayOf(QDateTime::fromSecsSinceEpoch(secs).date());
        const QDateTime key
            = months || weeks ? QDateTime(first, QTime(0, 0)) : first.startOfDay(Qt::LocalTime);
        auto it = buckets.find(key);
        if (it == buckets.end()) {
            PeriodBucket b;
            b.key = key;
            b.label = labelOf(first);
            it = buckets.emplace(key, std::move(b)).first;
        }
        const qint64 begin = first.startOfDay(Qt::LocalTime).toSecsSinceEpoch();
        const qint64 after = nextFirstDay(first).startOfDay(Qt::LocalTime).toSecsSinceEpoch();
        if (begin <= secs && secs < after)
            spans[begin] = BucketSpan { after, &it->second };
        return it->second;
    };

    for (const ComparedDoc& d : documents) {
        switch (d.type) {
        case 22:
            bucketOf(d.secs).sales += d.lTotal;
            break;
        case 23:
            bucketOf(d.secs).saleReturns += d.lTotal;
            break;
        case 20:
            bucketOf(d.secs).netPurchases += d.lTotal;
            break;
        case 21:
            bucketOf(d.secs).netPurchases -= d.lTotal;
            break;
        default:
            break;
        }
    }
    for (const auto& [d, v] : profits)
        bucketOf(d).grossProfit += v;
    for (const auto& [d, v] : expenses)
        bucketOf(d).expenses += v;

    std::vector<PeriodBucket> out;
    out.reserve(buckets.size());
    for (auto it = buckets.rbegin(); it != buckets.rend(); ++it)
        out.push_back(it->second);
    return out;
}

} // namespace tavlo::db::reports
