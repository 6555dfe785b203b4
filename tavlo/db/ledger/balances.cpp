// Party balances, statements, debts and the per-party figures of a period.
#include "tavlo/db/ledger/ledger.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/schema/tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavlo::db::ledger {

namespace {

// Turns stored invoices, vouchers and openings into signed party balances, where debit adds and
// credit subtracts. Balances start from one SQL sum per party and then add the openings, and the
// debt list is filtered, signed and sorted from that same map. Statements and period figures
// select by whole seconds instead, so their date-time bounds are first rounded inwards. A
// statement holds movements alone, and its opening is added separately to what has moved. The key
// texts and table sets at the end describe which arguments and which tables a result depends on,
// so they must change together with the queries.
const QString kSales = QStringLiteral("tblSaleInvoice");
const QString kPurchases = QStringLiteral("tblBayInvoice");
const QString kVouchers = QStringLiteral("tblTakePayment");
const QString kParties = QStringLiteral("tblCustSupp");

// The HowBill value that makes an invoice count towards a balance. The SQL texts write the same 2
// out literally, so both have to change together.
constexpr int kOnAccount = 2;
// Compared with the absolute amount, so 0.004 and -0.004 both count as settled while 0.005 is
// still listed.
constexpr double kDebtThreshold = 0.005;

// A customer's opening adds to its balance, any other party's subtracts.
double openingOf(const Party& p)
{
    return p.mType == PartyKind::Customer ? p.fBalance : -p.fBalance;
}

// The default text form of date-times in memo keys: local, to the millisecond.
QString keyText(const QDateTime& t)
{
    // Converting to local time first gives one instant the same text whatever zone its QDateTime
    // carries.
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Whole seconds since 1970 of the first stored instant not before t, and of the last not after it.
qint64 secsFrom(const QDateTime& t)
{
    // Rounds up. Division truncates towards zero, so only a positive remainder needs the extra
    // second: 1500 ms gives 2, while -1500 ms already gives -1.
    const qint64 ms = t.toMSecsSinceEpoch();
    return ms / 1000 + (ms % 1000 > 0 ? 1 : 0);
}
qint64 secsTo(const QDateTime& t)
{
    // Rounds down, the mirror case: 1500 ms gives 1 by truncation alone, while -1500 ms truncates
    // to -1 and needs one less, -2.
    const qint64 ms = t.toMSecsSinceEpoch();
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

QDateTime dateOf(const SqlValue& v)
{
    return QDateTime::fromSecsSinceEpoch(v.toInt());
}

std::optional<QDateTime> optionalDate(const SqlValue& v)
{
    // MAX over dates that are all NULL is itself NULL. It has to stay "no date" rather than become
    // an instant.
    if (v.isNull())
        return std::nullopt;
    return dateOf(v);
}

LedgerRow invoiceRow(const SqlRow& r)
{
    LedgerRow row;
    row.date = dateOf(r.value(QStringLiteral("IDate")));
    row.type = int(r.value(QStringLiteral("IType")).toInt());
    row.number = r.value(QStringLiteral("INum")).toInt();
    row.guid = r.value(QStringLiteral("Guid")).toText();
    row.note = r.value(QStringLiteral("IDoc")).toText();
    row.payId = r.value(QStringLiteral("PayID")).toInt();
    row.cid = r.value(QStringLiteral("CID")).toInt();
    row.total = r.value(QStringLiteral("Total")).toReal();
    row.rate = r.value(QStringLiteral("Rate")).toReal(1.0);
    row.paidJson = r.value(QStringLiteral("PaidJson")).toText();
    const double lTotal = r.value(QStringLiteral("LTotal")).toReal();
    // An invoice on account moves the party's balance and fills debit or credit; any other way of
    // payment leaves both at their defaults and shows only as cash. A sale of 100 gives debit 100
    // on account, otherwise cash 100.
    if (r.value(QStringLiteral("HowBill")).toInt() == kOnAccount) {
        switch (row.type) {
        case DocCode::Sale:
        case DocCode::PurchaseReturn:
        case DocCode::PaymentVoucher:
            row.debit = lTotal;
            break;
        case DocCode::Purchase:
        case DocCode::SaleReturn:
        case DocCode::ReceiptVoucher:
            row.credit = lTotal;
            break;
        default:
            break;
        }
    } else {
        // The sign marks a return, not the direction of the money: a sale and a purchase of 100
        // both give cash 100, and a return of either gives -100.
        const bool isReturn = row.type == DocCode::SaleReturn || row.type == DocCode::PurchaseReturn;
        row.cash = isReturn ? -lTotal : lTotal;
        row.isCash = true;
    }
    return row;
}

LedgerRow voucherRow(const SqlRow& r)
{
    LedgerRow row;
    row.date = dateOf(r.value(QStringLiteral("Pdate")));
    row.type = int(r.value(QStringLiteral("Ptype")).toInt());
    row.number = r.value(QStringLiteral("Pnum")).toInt();
    row.guid = r.value(QStringLiteral("Guid")).toText();
    row.note = r.value(QStringLiteral("PDoc")).toText();
    row.payId = r.value(QStringLiteral("PayID")).toInt();
    row.cid = r.value(QStringLiteral("CID")).toInt();
    row.total = r.value(QStringLiteral("Total")).toReal();
    row.rate = r.value(QStringLiteral("Rate")).toReal(1.0);
    const double lTotal = r.value(QStringLiteral("LTotal")).toReal();
    // A voucher has no HowBill test, so it counts towards the balance by its type alone. A type
    // that is neither of the two leaves both sides unfilled.
    if (row.type == DocCode::PaymentVoucher)
        row.debit = lTotal;
    else if (row.type == DocCode::ReceiptVoucher)
        row.credit = lTotal;
    return row;
}

// The counted documents of every party as (pid, d, dr, cr): credit invoices and vouchers naming
// a party. Every row counts, so the parts are joined with UNION ALL.
const char* const kCountedRows
    = "SELECT CSid AS pid, IDate AS d, CASE WHEN IType = 22 THEN LTotal ELSE 0 END AS dr, "
      "CASE WHEN IType = 22 THEN 0 ELSE LTotal END AS cr FROM tblSaleInvoice "
      "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
      "UNION ALL SELECT CSid, IDate, CASE WHEN IType = 21 THEN LTotal ELSE 0 END, "
      "CASE WHEN IType = 21 THEN 0 ELSE LTotal END FROM tblBayInvoice "
      "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
      "UNION ALL SELECT CSid, Pdate, CASE WHEN Ptype = 8 THEN LTotal ELSE 0 END, "
      "CASE WHEN Ptype = 8 THEN 0 ELSE LTotal END FROM tblTakePayment "
      "WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0";

} // namespace

// ---- Periods

QDateTime dayStart(const QDateTime& t)
{
    // Through the calendar: a day across a clock change is not 86,400 seconds long, and where
    // midnight itself is skipped the day starts at its first moment.
    return t.toLocalTime().date().startOfDay(Qt::LocalTime);
}

QDateTime dayEnd(const QDateTime& t)
{
    // The day's last millisecond, so the bound is inclusive. Rounded down by secsTo, it becomes
    // the day's last whole second.
    return t.toLocalTime().date().endOfDay(Qt::LocalTime);
}

// ---- Balances

PartyBalanceMap partyBalances(DbContext& c)
{
    PartyBalanceMap balances;
    // Each v is debit minus credit, the same signs as dr and cr in kCountedRows; the two queries
    // must agree, or balances and period figures drift apart. An IType 22 row of 100 and a Ptype 2
    // voucher of 30 for one party sum to 70.
    const SqlRows sums = c.select(QStringLiteral(
        "SELECT pid, COALESCE(SUM(v), 0) AS bal FROM ("
        "SELECT CSid AS pid, CASE WHEN IType = 22 THEN LTotal ELSE -LTotal END AS v FROM tblSaleInvoice "
        "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
        "UNION ALL SELECT CSid, CASE WHEN IType = 21 THEN LTotal ELSE -LTotal END FROM tblBayInvoice "
        "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
        "UNION ALL SELECT CSid, CASE WHEN Ptype = 8 THEN LTotal ELSE -LTotal END FROM tblTakePayment "
        "WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0) GROUP BY pid"));
    balances.reserve(qsizetype(sums.size()));
    for (const SqlRow& r : sums)
        balances.insert(r.value(QStringLiteral("pid")).toInt(), r.value(QStringLiteral("bal")).toReal(0.0));
    // Openings come from the live parties only, read in one pass.
    const SqlRows openings
        = c.select(QStringLiteral("SELECT MID, MType, FBalance FROM tblCustSupp WHERE IsDelete = 0"));
    for (const SqlRow& r : openings) {
        const double fb = r.value(QStringLiteral("FBalance")).toReal();
        // The same sign rule as openingOf, applied to the raw columns so that no Party has to be
        // built: 500 stays 500 for a customer and becomes -500 for any other kind.
        const double opening = r.value(QStringLiteral("MType")).toInt() == PartyKind::Customer ? fb : -fb;
        // Indexing creates a missing entry at 0, so a party with an opening but no documents still
        // gets a balance. A deleted party that has documents keeps their sum without its opening.
        balances[r.value(QStringLiteral("MID")).toInt()] += opening;
    }
    return balances;
}

double partyBalance(DbContext& c, qint64 mid)
{
    // Sums every party to answer for one, so a loop over parties should take the map once instead.
    // An id that is not in the map gives 0.
    return partyBalances(c).value(mid, 0.0);
}

// ---- Statements

std::vector<LedgerRow> statement(
    DbContext& c, qint64 mid, std::optional<QDateTime> from, QDateTime to, bool withCash)
{
    // Documents carry whole seconds, so these bounds keep exactly the instants from `from` to `to`.
    const qint64 lo = from ? secsFrom(*from) : std::numeric_limits<qint64>::min();
    const qint64 hi = secsTo(to);
    // Without cash, only invoices on account are selected, which are the ones that fill debit or
    // credit. Vouchers are read either way.
    const QString howBill = withCash ? QString() : QStringLiteral(" AND HowBill = 2");
    std::vector<LedgerRow> rows;
    for (const QString& table : { kSales, kPurchases }) {
        const SqlRows found = c.select(QStringLiteral("SELECT * FROM %1 WHERE CSid = ?1 AND IsDelete = 0%2 "
                                                      "AND IDate >= ?2 AND IDate <= ?3")
                                           .arg(table, howBill),
            { mid, lo, hi });
        for (const SqlRow& r : found)
            rows.push_back(invoiceRow(r));
    }
    const SqlRows vouchers
        = c.select(QStringLiteral("SELECT * FROM tblTakePayment WHERE CSid = ?1 AND IsDelete = 0 "
                                  "AND Pdate >= ?2 AND Pdate <= ?3"),
            { mid, lo, hi });
    for (const SqlRow& r : vouchers)
        rows.push_back(voucherRow(r));
    // Being stable, the sort keeps documents of the same second in reading order: sale invoices,
    // then purchases, then vouchers.
    std::stable_sort(
        rows.begin(), rows.end(), [](const LedgerRow& a, const LedgerRow& b) { return a.date < b.date; });
    return rows;
}

// ---- Debts

std::vector<PartyDebt> debts(DbContext& c, int mType)
{
    const PartyBalanceMap balances = partyBalances(c);
    std::vector<PartyDebt> list;
    for (Party& p : allParties(c)) {
        if (p.mType != mType)
            continue;
        // Balances are positive on the debit side, so other kinds are negated to make what is owed
        // to them positive. A supplier with an opening of 500 and no documents has balance -500
        // and is listed with 500.
        double amount = balances.value(p.mid, 0.0);
        if (mType != PartyKind::Customer)
            amount = -amount;
        // The test takes the absolute value, so a balance the other way round stays in the list as
        // a negative amount and sorts to the end.
        if (amount != 0 && std::abs(amount) >= kDebtThreshold)
            list.emplace_back(std::move(p), amount);
    }
    std::stable_sort(
        list.begin(), list.end(), [](const PartyDebt& a, const PartyDebt& b) { return a.second > b.second; });
    return list;
}

// ---- Party periods

PartyPeriods partyPeriods(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    // Both bounds widen to whole local days, so the time of day in the arguments has no effect.
    const qint64 start = secsFrom(dayStart(from));
    const qint64 end = secsTo(dayEnd(to));
    // Per party, prev is the net debit minus credit before the period, while dr and cr are the
    // separate sums within it.
    struct Moves {
        double prev = 0;
        double dr = 0;
        double cr = 0;
    };
    QHash<qint64, Moves> moves;
    // The ranges don't overlap, and later documents count in none. With bounds 1000 and 2000, a
    // debit of 70 at 900 goes to prev, one of 30 at 1000 goes to dr, and one at 2001 is left out.
    const SqlRows a
        = c.select(QStringLiteral("SELECT pid, "
                                  "COALESCE(SUM(CASE WHEN d < ?1 THEN dr - cr ELSE 0 END), 0) AS prev, "
                                  "COALESCE(SUM(CASE WHEN d BETWEEN ?1 AND ?2 THEN dr ELSE 0 END), 0) AS dr, "
                                  "COALESCE(SUM(CASE WHEN d BETWEEN ?1 AND ?2 THEN cr ELSE 0 END), 0) AS cr "
                                  "FROM (")
                + QString::fromLatin1(kCountedRows) + QStringLiteral(") GROUP BY pid"),
            { start, end });
    for (const SqlRow& r : a) {
        moves.insert(r.value(QStringLiteral("pid")).toInt(),
            { r.value(QStringLiteral("prev")).toReal(), r.value(QStringLiteral("dr")).toReal(),
                r.value(QStringLiteral("cr")).toReal() });
    }
    // The latest invoice of any date and any way of payment: neither the period nor HowBill limits
    // it, so it can lie after the period's end.
    QHash<qint64, QDateTime> lastInvoice;
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT pid, MAX(d) AS d FROM ("
                                "SELECT CSid AS pid, IDate AS d FROM tblSaleInvoice "
                                "WHERE IsDelete = 0 AND CSid IS NOT NULL "
                                "UNION ALL SELECT CSid, IDate FROM tblBayInvoice "
                                "WHERE IsDelete = 0 AND CSid IS NOT NULL) GROUP BY pid"))) {
        if (const auto d = optionalDate(r.value(QStringLiteral("d"))))
            lastInvoice.insert(r.value(QStringLiteral("pid")).toInt(), *d);
    }
    QHash<qint64, QDateTime> lastVoucher;
    for (const SqlRow& r : c.select(QStringLiteral("SELECT CSid AS pid, MAX(Pdate) AS d FROM tblTakePayment "
                                                   "WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0 "
                                                   "GROUP BY CSid"))) {
        if (const auto d = optionalDate(r.value(QStringLiteral("d"))))
            lastVoucher.insert(r.value(QStringLiteral("pid")).toInt(), *d);
    }

    PartyPeriods result;
    for (Party& p : allParties(c)) {
        PartyPeriodRow row;
        // A party without counted documents gets a Moves of zeros, so it still has a row.
        const Moves m = moves.value(p.mid);
        // A customer with opening 100 and prev 70 starts the period at 170; any other party with
        // the same figures starts at -30.
        row.before = openingOf(p) + m.prev;
        row.debit = m.dr;
        row.credit = m.cr;
        if (lastInvoice.contains(p.mid))
            row.lastInvoice = lastInvoice.value(p.mid);
        if (lastVoucher.contains(p.mid))
            row.lastVoucher = lastVoucher.value(p.mid);
        // Read before the party is moved into the row on the next line.
        const qint64 kind = p.mType;
        row.party = std::move(p);
        // Kinds are grouped in the order in which their first party appears, not by number.
        auto it = std::find_if(result.kinds.begin(), result.kinds.end(),
            [kind](const auto& entry) { return entry.first == kind; });
        if (it == result.kinds.end()) {
            result.kinds.emplace_back(kind, std::vector<PartyPeriodRow>());
            // The append can invalidate the iterator, so it is set again to the entry just added.
            it = result.kinds.end() - 1;
        }
        it->second.push_back(std::move(row));
    }
    return result;
}

QString periodsKey(const QDateTime& start, const QDateTime& end)
{
    return QStringLiteral("parties|") + keyText(start) + QLatin1Char('|') + keyText(end);
}

const QSet<QString>& periodTables()
{
    // The parties' table belongs here because openings and the party rows themselves go into the
    // result.
    static const QSet<QString> tables { kSales, kPurchases, kVouchers, kParties };
    return tables;
}

QString statementKey(qint64 mid, const QDateTime& to, std::optional<QDateTime> from, bool withCash)
{
    // A missing start is written as the word null, which no formatted date can equal, so an open
    // statement never shares a key with a bounded one.
    return QStringLiteral("statement|%1|%2|%3|%4")
        .arg(QString::number(mid), from ? keyText(*from) : QStringLiteral("null"), keyText(to),
            withCash ? QStringLiteral("true") : QStringLiteral("false"));
}

const QSet<QString>& statementTables()
{
    // The parties' table is left out because a statement reads document rows only, and a changed
    // opening alters none of them.
    static const QSet<QString> tables { kSales, kPurchases, kVouchers };
    return tables;
}

double balanceAfter(DbContext& c, qint64 mid, double moved)
{
    const std::optional<Party> party = partyById(c, mid);
    // The moved amount must be debit minus credit. With FBalance 100 and moved -30, a customer
    // ends at 70 and any other party at -130. When no party is found the result is 0 and the moved
    // amount is dropped.
    return party ? openingOf(*party) + moved : 0.0;
}

} // namespace tavlo::db::ledger
