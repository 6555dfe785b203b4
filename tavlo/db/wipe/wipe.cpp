/*
 * Deletes one kind of shop data and reports what went. `wipe` opens a transaction and calls
 * `wipeRows`, which takes the counters of a document kind through `countDocuments` before it runs
 * the delete of that kind. After sales, purchases or warehouse the FIFO re-cost follows in the
 * same transaction. Documents leave their tables, while parties are only marked deleted and those
 * in use stay. `wipeCounts` fills the counters of all kinds without writing, and shares
 * `countDocuments` and `partiesInUse` with the delete so that both follow the same rules.
 */
#include "tavlo/db/wipe/wipe.h"

#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/posting/posting.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace tavlo::db::wipe {

namespace {

// Logical deletes of parties go this many ids to a statement.
constexpr size_t kPartySlice = 500;

// Every write below hands `execute` the table it changes, not those its subqueries read: clearing
// InvGuid by the invoices' Guids passes `kVouchers` alone.
const QString kSaleInvoices = QStringLiteral("tblSaleInvoice");
const QString kBuyInvoices = QStringLiteral("tblBayInvoice");
const QString kVouchers = QStringLiteral("tblTakePayment");
const QString kMoves = QStringLiteral("tblMatMoves");
const QString kHeld = QStringLiteral("tblTavloHeld");
const QString kSamples = QStringLiteral("tblTavloSample");
const QString kSettlements = QStringLiteral("tblMatSettlement");
const QString kTransfers = QStringLiteral("tblMatTransfer");
const QString kDraftLines = QStringLiteral("tblTavloCountLine");
const QString kDrafts = QStringLiteral("tblTavloCount");
const QString kStoreOpenings = QStringLiteral("tblMatBalance");
const QString kItems = QStringLiteral("tblMats");
const QString kParties = QStringLiteral("tblCustSupp");

constexpr int kSupplier = 2;

// The counters that follow from the document tables alone, in one read.
void countDocuments(DbContext& c, WipeCounts& n)
{
    // The outer SELECT has no FROM, so it yields exactly one row even when the tables are empty,
    // and the row is read without a test. An item with an opening of its own and in two stores
    // counts once, because EXISTS only asks whether there is one.
    const std::optional<SqlRow> row = c.selectFirst(
        QStringLiteral("SELECT "
                       "(SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0 AND IType = 22), "
                       "(SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0 AND IType = 23), "
                       "(SELECT COUNT(*) FROM tblTavloHeld WHERE IType IN (22, 23)), "
                       "(SELECT COUNT(*) FROM tblBayInvoice WHERE IsDelete = 0 AND IType = 20), "
                       "(SELECT COUNT(*) FROM tblBayInvoice WHERE IsDelete = 0 AND IType = 21), "
                       "(SELECT COUNT(*) FROM tblTavloHeld WHERE IType IN (20, 21)), "
                       "(SELECT COUNT(*) FROM tblMatSettlement WHERE IsDelete = 0 AND SetKind = 0), "
                       "(SELECT COUNT(*) FROM tblMatSettlement WHERE IsDelete = 0 AND SetKind = 1), "
                       "(SELECT COUNT(*) FROM tblMatTransfer WHERE IsDelete = 0), "
                       "(SELECT COUNT(*) FROM tblMats m WHERE m.IsDelete = 0 AND (m.FBalance <> 0 OR EXISTS "
                       "(SELECT 1 FROM tblMatBalance b WHERE b.MID = m.MID AND b.FBalance <> 0))), "
                       "(SELECT COUNT(*) FROM tblTavloCount), "
                       "(SELECT COUNT(*) FROM tblTakePayment WHERE IsDelete = 0 AND Ptype = 7), "
                       "(SELECT COUNT(*) FROM tblTakePayment WHERE IsDelete = 0 AND Ptype = 8), "
                       "(SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND FBalance <> 0)"));
    // Position ties a field to its column: `fields[3]` takes the fourth count, purchases of type
    // 20. A counter added to one list needs the same place in the other, or the later numbers land
    // in the wrong fields.
    qint64* const fields[] = { &n.sales, &n.saleReturns, &n.parkedSales, &n.purchases, &n.purchaseReturns,
        &n.parkedPurchases, &n.counts, &n.damaged, &n.transfers, &n.openingItems, &n.countDrafts, &n.receipts,
        &n.payments, &n.partyOpenings };
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = row->at(int(i)).toInt();
}

std::vector<qint64> liveItemIds(DbContext& c)
{
    std::vector<qint64> ids;
    for (const SqlRow& r : c.select(QStringLiteral("SELECT MID FROM tblMats WHERE IsDelete = 0")))
        ids.push_back(r.at(0).toInt());
    return ids;
}

// Placeholders for an IN list: 3 gives "?,?,?". The caller's loop runs only while ids remain, so
// it does not ask for 0.
QString marks(size_t n)
{
    QStringList m;
    m.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// Sales or purchases: the heads of table `heads` of the two types, their lines, their parked
// tickets and the vouchers' links to them.
void wipeInvoices(DbContext& c, const QString& heads, int type, int returnType)
{
    // The table name is one of the two literals above.
    const SqlArgs types { type, returnType };
    // This and the next two statements find their rows through the heads' Guids, so they run
    // before the heads are deleted; afterwards the subquery would match nothing. The voucher
    // itself stays and only loses its link.
    c.execute(
        QStringLiteral("UPDATE tblTakePayment SET InvGuid = NULL WHERE InvGuid IN (SELECT Guid FROM %1)")
            .arg(heads),
        {}, { kVouchers });
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN (SELECT Guid FROM %1)").arg(heads), {},
        { kSamples });
    // A move goes by its own type or by its document's Guid, so one whose head is already missing
    // still goes by type.
    c.execute(
        QStringLiteral("DELETE FROM tblMatMoves WHERE IType IN (?, ?) OR GUID_Mat IN (SELECT Guid FROM %1)")
            .arg(heads),
        types, { kMoves });
    // Without a condition on IsDelete, logically deleted heads go too, while the counters took the
    // live ones only.
    c.execute(QStringLiteral("DELETE FROM %1").arg(heads), {}, { heads });
    // Type alone picks the parked tickets: a wipe of sales takes 22 and 23 and leaves the 20 and
    // 21 of purchases.
    c.execute(QStringLiteral("DELETE FROM tblTavloHeld WHERE IType IN (?, ?)"), types, { kHeld });
}

void wipeWarehouse(DbContext& c, const QDateTime& now)
{
    // IN only tests membership, so a repeated Guid would change nothing and UNION ALL spares the
    // search for duplicates.
    const QString documents
        = QStringLiteral("(SELECT Guid FROM tblMatSettlement UNION ALL SELECT Guid FROM tblMatTransfer)");
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN %1").arg(documents), {}, { kSamples });
    c.execute(
        QStringLiteral("DELETE FROM tblMatMoves WHERE IType IN (120, 122, 31, 32, 33) OR GUID_Mat IN %1")
            .arg(documents),
        {}, { kMoves });
    // Settlements and transfers go only now because both deletes above read their Guids. Draft
    // lines go before the drafts.
    for (const QString& table : { kSettlements, kTransfers, kDraftLines, kDrafts, kStoreOpenings })
        c.execute(QStringLiteral("DELETE FROM %1").arg(table), {}, { table });
    // The overall opening sits in the item's own row, so it is set to 0 and the item stays. Items
    // without one keep their UpdatedAt.
    c.execute(QStringLiteral("UPDATE tblMats SET FBalance = 0, UpdatedAt = ? WHERE FBalance <> 0"), { now },
        { kItems });
}

void wipeAccounting(DbContext& c, const QDateTime& now)
{
    // Samples are found through the vouchers' Guids, so they must go while the vouchers still
    // exist.
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN (SELECT Guid FROM tblTakePayment)"),
        {}, { kSamples });
    c.execute(QStringLiteral("DELETE FROM tblTakePayment"), {}, { kVouchers });
    // Logically deleted parties lose their opening balance as well, though `partyOpenings` counts
    // live ones only.
    c.execute(QStringLiteral("UPDATE tblCustSupp SET FBalance = 0, UpdatedAt = ? WHERE FBalance <> 0"),
        { now }, { kParties });
}

// Suppliers are MType 2; customers every other type, as the counts have them. Answers the live
// parties of the kind and those of them left in place because they are in use.
std::pair<qint64, qint64> wipeParties(DbContext& c, bool suppliers, const QDateTime& now)
{
    // Read inside the delete's transaction rather than taken from an earlier `wipeCounts`, so a
    // party that gained an invoice in between is kept.
    const std::unordered_set<qint64> inUse = partiesInUse(c);
    std::vector<qint64> ids;
    qint64 live = 0;
    for (const SqlRow& r :
        c.select(suppliers ? QStringLiteral("SELECT MID FROM tblCustSupp WHERE IsDelete = 0 AND MType = ?")
                           : QStringLiteral("SELECT MID FROM tblCustSupp WHERE IsDelete = 0 AND MType <> ?"),
            { kSupplier })) {
        const qint64 mid = r.at(0).toInt();
        ++live;
        if (!inUse.count(mid))
            ids.push_back(mid);
    }
    // With 1200 live parties, 30 of them in use, 1170 ids are gathered and go in slices of 500,
    // 500 and 170; the answer is 1200 and 30.
    for (size_t start = 0; start < ids.size(); start += kPartySlice) {
        const size_t end = std::min(ids.size(), start + kPartySlice);
        // Values bind by position and the placeholder of UpdatedAt stands before the IN list, so
        // the time comes first. A full slice binds 501 values.
        SqlArgs args { now };
        for (size_t i = start; i < end; ++i)
            args.emplace_back(ids[i]);
        c.execute(QStringLiteral("UPDATE tblCustSupp SET IsDelete = 1, UpdatedAt = ? WHERE MID IN (%1)")
                      .arg(marks(end - start)),
            args, { kParties });
    }
    return { live, live - qint64(ids.size()) };
}

// The document counters of one kind, as they stand before its delete; the others stay 0.
WipeCounts documentCounters(DbContext& c, WipeKind kind)
{
    using Counter = qint64 WipeCounts::*;
    // Pointers to members name the counters that belong to the kind; one full count is taken and
    // only these fields are copied from it.
    std::vector<Counter> counters;
    switch (kind) {
    case WipeKind::sales:
        counters = { &WipeCounts::sales, &WipeCounts::saleReturns, &WipeCounts::parkedSales };
        break;
    case WipeKind::purchases:
        counters = { &WipeCounts::purchases, &WipeCounts::purchaseReturns, &WipeCounts::parkedPurchases };
        break;
    case WipeKind::warehouse:
        counters = { &WipeCounts::counts, &WipeCounts::damaged, &WipeCounts::transfers,
            &WipeCounts::openingItems, &WipeCounts::countDrafts };
        break;
    case WipeKind::accounting:
        counters = { &WipeCounts::receipts, &WipeCounts::payments, &WipeCounts::partyOpenings };
        break;
    // Parties and items have no document counters, so the list stays empty and `wipeRows` sets
    // their numbers from the delete itself.
    default:
        break;
    }
    WipeCounts all;
    countDocuments(c, all);
    WipeCounts n;
    for (const Counter counter : counters)
        n.*counter = all.*counter;
    return n;
}

WipeCounts wipeRows(DbContext& c, WipeKind kind)
{
    return c.transaction([&] {
        const QDateTime now = QDateTime::currentDateTime();
        // Must come before the switch: once the rows are gone these counts would be 0.
        WipeCounts n = documentCounters(c, kind);
        switch (kind) {
        case WipeKind::sales:
            wipeInvoices(c, kSaleInvoices, 22, 23);
            break;
        case WipeKind::purchases:
            wipeInvoices(c, kBuyInvoices, 20, 21);
            break;
        case WipeKind::warehouse:
            wipeWarehouse(c, now);
            break;
        case WipeKind::accounting:
            wipeAccounting(c, now);
            break;
        case WipeKind::suppliers:
            std::tie(n.suppliers, n.suppliersInUse) = wipeParties(c, true, now);
            break;
        case WipeKind::customers:
            std::tie(n.customers, n.customersInUse) = wipeParties(c, false, now);
            break;
        case WipeKind::items: {
            const std::vector<qint64> live = liveItemIds(c);
            // Uses are checked again here: an item that gained one since the counts stays.
            const qint64 deleted = qint64(catalogue::deleteItems(c, live).size());
            // Whatever `deleteItems` does not report as deleted counts as in use: 80 live ids with
            // 75 reported give 80 and 5.
            n.items = qint64(live.size());
            n.itemsInUse = n.items - deleted;
            break;
        }
        }
        return n;
    });
}

} // namespace

std::unordered_set<qint64> partiesInUse(DbContext& c)
{
    std::unordered_set<qint64> ids;
    // UNION drops repeated ids, so a party with many documents comes back once. A document without
    // a CSid adds nothing.
    for (const SqlRow& r : c.select(
             QStringLiteral("SELECT CSid FROM tblSaleInvoice WHERE IsDelete = 0 AND CSid IS NOT NULL "
                            "UNION SELECT CSid FROM tblBayInvoice WHERE IsDelete = 0 AND CSid IS NOT NULL "
                            "UNION SELECT CSid FROM tblTakePayment WHERE IsDelete = 0 AND CSid IS NOT NULL")))
        ids.insert(r.at(0).toInt());
    return ids;
}

WipeCounts wipeCounts(DbContext& c)
{
    WipeCounts n;
    // One set serves suppliers and customers alike; the loop then splits the parties by MType with
    // the same test as `wipeParties`.
    const std::unordered_set<qint64> inUse = partiesInUse(c);
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT MID, MType FROM tblCustSupp WHERE IsDelete = 0"))) {
        const bool used = inUse.count(r.at(0).toInt()) > 0;
        if (r.at(1).toInt() == kSupplier) {
            ++n.suppliers;
            n.suppliersInUse += used ? 1 : 0;
        } else {
            ++n.customers;
            n.customersInUse += used ? 1 : 0;
        }
    }
    n.items = c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0")).toInt();
    const ItemUses uses = catalogue::itemUses(c, std::nullopt);
    // With no uses at all, `itemsInUse` stays 0 and the live ids need not be read.
    if (!uses.empty()) {
        // The uses name deleted items too (a line of a parked ticket, a store opening).
        for (qint64 mid : liveItemIds(c))
            n.itemsInUse += uses.count(mid) ? 1 : 0;
    }
    // Writes the document counters only, so the party and item numbers set above keep their
    // values.
    countDocuments(c, n);
    return n;
}

WipeCounts wipe(DbContext& c, WipeKind kind)
{
    // This outer transaction holds the delete and the re-cost together; with the one in `wipeRows`
    // alone, a failed re-cost would leave the delete standing.
    return c.transaction([&] {
        const WipeCounts removed = wipeRows(c, kind);
        // These three kinds remove rows of tblMatMoves, so the costs must be worked out again from
        // the moves that remain. Accounting and the party kinds do not touch that table.
        if (kind == WipeKind::sales || kind == WipeKind::purchases || kind == WipeKind::warehouse)
            posting::fifoRecost(c, FifoRecostOptions {});
        return removed;
    });
}

int documentsChangedSince(DbContext& c, const QDateTime& time)
{
    // Whole seconds; without a valid time every document counts.
    const qint64 after = time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    qint64 total = 0;
    for (const QString& table : { kSaleInvoices, kBuyInvoices, kVouchers, kSettlements, kTransfers }) {
        // `?1` stands twice and takes the single argument both times. A time of 10.9 seconds is
        // cut to 10, so a stamp of 10 does not count and 11 does. OR counts a row once even when
        // both its stamps are later.
        total += c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UpdatedAt > ?1 OR CreatedAt > ?1")
                              .arg(table),
                      { after })
                     .toInt();
    }
    return int(total);
}

} // namespace tavlo::db::wipe
