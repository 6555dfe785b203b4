// Document lists and day lists.
#include "tavlo/db/ledger/ledger.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/sql_cursor.h"

namespace tavlo::db::ledger {

namespace {

// Builds document lists by day, by type and by party, and the day lists above them. The type code
// decides everything: voucher types read tblTakePayment, the others one of the two invoice tables.
// The selects give their columns the same short aliases, so summaryOf can read a row from any of
// them. docDays yields local days, and such a day passed to docsOn selects the documents counted
// under it. The key and table functions describe these lists to the answer memo, and sameDocs and
// sameDays tell whether two results match.
const QString kListSales = QStringLiteral("tblSaleInvoice");
const QString kListPurchases = QStringLiteral("tblBayInvoice");
const QString kListVouchers = QStringLiteral("tblTakePayment");
const QString kListParties = QStringLiteral("tblCustSupp");
const QString kListExpenses = QStringLiteral("tblExpenses");

bool isVoucher(int type)
{
    return type == DocCode::ReceiptVoucher || type == DocCode::PaymentVoucher;
}

// The table that holds documents of the type.
const QString& docTableOf(int type)
{
    // Vouchers must be tested first, because the line below sends whatever reaches it to an
    // invoice table.
    if (isVoucher(type))
        return kListVouchers;
    return DocType::isSaleSide(type) ? kListSales : kListPurchases;
}

// The local day as it goes into memo keys: ISO-8601 to the millisecond, without a zone.
QString isoDay(const QDateTime& day)
{
    // Converting to local time first gives one instant the same text, whether it arrives as UTC or
    // local.
    return day.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

bool sameInstant(const QDateTime& a, const QDateTime& b)
{
    // QDateTime's == compares instants only, so a UTC and a local value for the same moment would
    // pass without the second test.
    return a == b && a.timeSpec() == b.timeSpec();
}

// Finds values by alias, so each select that feeds it must name its columns guid, t, n, d, party,
// total, lt, how, cid and rate.
DocSummary summaryOf(const SqlRow& r)
{
    DocSummary s;
    s.guid = r.value(QStringLiteral("guid")).toText();
    s.type = int(r.value(QStringLiteral("t")).toInt());
    s.number = r.value(QStringLiteral("n")).toInt();
    // Dates are stored as seconds since the epoch and come back as local time.
    s.date = QDateTime::fromSecsSinceEpoch(r.value(QStringLiteral("d")).toInt());
    // A NULL name reads as empty text.
    s.party = r.value(QStringLiteral("party")).toText();
    s.total = r.value(QStringLiteral("total")).toReal();
    s.lTotal = r.value(QStringLiteral("lt")).toReal();
    s.howBill = int(r.value(QStringLiteral("how")).toInt());
    s.cid = r.value(QStringLiteral("cid")).toInt();
    s.rate = r.value(QStringLiteral("rate")).toReal(1.0);
    return s;
}

std::vector<DocSummary> summariesOf(const SqlRows& rows)
{
    std::vector<DocSummary> list;
    list.reserve(rows.size());
    for (const SqlRow& r : rows)
        list.push_back(summaryOf(r));
    return list;
}

// The LEFT JOIN keeps invoices without a matching party. The table name is pasted into the SQL, so
// it has to come from the fixed names above. Callers append their WHERE using the alias h.
QString invoiceSelect(const QString& table)
{
    return QStringLiteral(
               "SELECT h.Guid AS guid, h.IType AS t, h.INum AS n, h.IDate AS d, c.ANa AS party, "
               "h.Total AS total, h.LTotal AS lt, h.HowBill AS how, h.CID AS cid, h.Rate AS rate FROM ")
        + table + QStringLiteral(" h LEFT JOIN tblCustSupp c ON c.MID = h.CSid");
}

// The party text is the customer or supplier name, else the expense kind, else empty. The constant
// 0 stands in for HowBill so that the columns match those of the invoice select.
const QString kVoucherSelect = QStringLiteral(
    "SELECT v.Guid AS guid, v.Ptype AS t, v.Pnum AS n, v.Pdate AS d, COALESCE(c.ANa, e.ANa, '') AS party, "
    "v.Total AS total, v.LTotal AS lt, 0 AS how, v.CID AS cid, v.Rate AS rate FROM tblTakePayment v "
    "LEFT JOIN tblCustSupp c ON c.MID = v.CSid LEFT JOIN tblExpenses e ON e.ExpID = v.ExpID");

// Bound as whole seconds: the end of the day compares as 23:59:59, which is inside.
SqlArgs dayArgs(int type, const QDateTime& start, const QDateTime& end)
{
    // The order here fixes the numbering: ?1 is the type, ?2 the start and ?3 the end.
    return { type, start, end };
}

} // namespace

QSet<QString> docTables(int type)
{
    // Voucher lists can show an expense kind's name, so tblExpenses belongs to their tables as
    // well.
    if (isVoucher(type))
        return { kListVouchers, kListParties, kListExpenses };
    return { docTableOf(type), kListParties };
}

// Compares position by position, so the same documents in another order count as different.
// Amounts are compared exactly, with no tolerance.
bool sameDocs(const std::vector<DocSummary>& a, const std::vector<DocSummary>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const DocSummary& x = a[i];
        const DocSummary& y = b[i];
        if (x.guid != y.guid || x.number != y.number || !sameInstant(x.date, y.date) || x.party != y.party
            || x.lTotal != y.lTotal || x.total != y.total || x.howBill != y.howBill)
            return false;
    }
    return true;
}

bool sameDays(const std::vector<DocDay>& a, const std::vector<DocDay>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!sameInstant(a[i].day, b[i].day) || a[i].count != b[i].count || a[i].total != b[i].total)
            return false;
    }
    return true;
}

// ---- Day lists

// ---- Documents of one day

// ---- Periods and pickers

QString docTable(int type)
{
    return docTableOf(type);
}

QString daysKey(int type)
{
    return QStringLiteral("days") + QString::number(type);
}

// Type 3 on 5 March 2024 gives docs3@2024-03-05T00:00:00.000. The time of day is part of the key,
// so pass the start of the day to reach the same entry each time.
QString docsKey(int type, const QDateTime& day)
{
    return QStringLiteral("docs%1@%2").arg(type).arg(isoDay(day));
}

std::vector<DocDay> docDays(DbContext& c, int type)
{
    // Column names can't be bound as parameters, so they are placed in the text from these fixed
    // literals; only the type is bound.
    const QString typeColumn = isVoucher(type) ? QStringLiteral("Ptype") : QStringLiteral("IType");
    const QString dateColumn = isVoucher(type) ? QStringLiteral("Pdate") : QStringLiteral("IDate");
    const QString sql = QStringLiteral("SELECT %1 AS d, LTotal AS t FROM %2 WHERE %3 = ?1 AND IsDelete = 0 "
                                       "ORDER BY %1 DESC")
                            .arg(dateColumn, docTableOf(type), typeColumn);
    // The descending order puts documents of one day next to each other, so comparing with the
    // last entry is enough. Totals of 50 and 30 on 10 March and 20 on 9 March give two entries: 2
    // documents with 80, then 1 with 20. Days without documents have no entry.
    std::vector<DocDay> days;
    for (const SqlRow& r : c.select(sql, { type })) {
        // The calendar day in local time, so a day across a clock change stays one day.
        const QDateTime day
            = QDateTime::fromSecsSinceEpoch(r.value(QStringLiteral("d")).toInt()).date().startOfDay();
        // The empty test must come first, as back() on an empty vector is undefined. A new day
        // starts at zero because the lines below add its first document too.
        if (days.empty() || days.back().day != day)
            days.push_back(DocDay { day, 0, 0.0 });
        days.back().count += 1;
        days.back().total += r.value(QStringLiteral("t")).toReal();
    }
    return days;
}

std::vector<DocSummary> invoicesOn(DbContext& c, int type, const QDateTime& day)
{
    // BETWEEN includes both ends. The number settles the order of invoices dated in the same
    // second.
    const QString sql = invoiceSelect(docTableOf(type))
        + QStringLiteral(" WHERE h.IType = ?1 AND h.IsDelete = 0 AND h.IDate BETWEEN ?2 AND ?3 "
                         "ORDER BY h.IDate DESC, h.INum DESC");
    return summariesOf(c.select(sql, dayArgs(type, dayStart(day), dayEnd(day))));
}

std::vector<DocSummary> vouchersOn(DbContext& c, int type, const QDateTime& day)
{
    const QString sql = kVoucherSelect
        + QStringLiteral(" WHERE v.Ptype = ?1 AND v.IsDelete = 0 AND v.Pdate BETWEEN ?2 AND ?3 "
                         "ORDER BY v.Pdate DESC, v.Pnum DESC");
    return summariesOf(c.select(sql, dayArgs(type, dayStart(day), dayEnd(day))));
}

std::vector<DocSummary> docsOn(DbContext& c, int type, const QDateTime& day)
{
    // Uses the same test as docTableOf, so invoicesOn is not sent to the voucher table, whose
    // type, number and date columns have other names.
    return isVoucher(type) ? vouchersOn(c, type, day) : invoicesOn(c, type, day);
}

std::vector<DocSummary> invoicesForParty(DbContext& c, std::optional<qint64> partyId, int type)
{
    // A voucher type is looked up in the purchase table by IType, so this list never holds rows of
    // tblTakePayment.
    const QString& table = isVoucher(type) ? kListPurchases : docTableOf(type);
    // There is no join to the parties here, so the party text is empty in every row.
    QString sql = QStringLiteral("SELECT Guid AS guid, IType AS t, INum AS n, IDate AS d, '' AS party, "
                                 "Total AS total, LTotal AS lt, HowBill AS how, CID AS cid, Rate AS rate "
                                 "FROM %1 WHERE IType = ?1 AND IsDelete = 0")
                      .arg(table);
    SqlArgs args { type };
    // The condition and its argument are added together, so ?2 exists only when a party is given;
    // without one, invoices of all parties are listed.
    if (partyId) {
        sql += QStringLiteral(" AND CSid = ?2");
        args.push_back(*partyId);
    }
    sql += QStringLiteral(" ORDER BY IDate DESC");
    return summariesOf(c.select(sql, args));
}

} // namespace tavlo::db::ledger
