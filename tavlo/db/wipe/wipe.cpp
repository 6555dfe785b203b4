#include "tavlo/db/wipe/wipe.h"

#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/posting/posting.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace tavlo::db::wipe {

namespace {

// Logical deletes of parties go this many ids to a statement.
constexpr size_t kPartySlice = 500;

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
int wipeInvoices(DbContext& c, const QString& heads, int type, int returnType)
{
    // The table name is one of the two literals above.
    const SqlArgs types { type, returnType };
    const int count = int(c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE IsDelete = 0) + "
                                                  "(SELECT COUNT(*) FROM tblTavloHeld WHERE IType IN (?, ?))")
                                       .arg(heads),
                               types)
                              .toInt());
    c.execute(
        QStringLiteral("UPDATE tblTakePayment SET InvGuid = NULL WHERE InvGuid IN (SELECT Guid FROM %1)")
            .arg(heads),
        {}, { kVouchers });
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN (SELECT Guid FROM %1)").arg(heads), {},
        { kSamples });
    c.execute(
        QStringLiteral("DELETE FROM tblMatMoves WHERE IType IN (?, ?) OR GUID_Mat IN (SELECT Guid FROM %1)")
            .arg(heads),
        types, { kMoves });
    c.execute(QStringLiteral("DELETE FROM %1").arg(heads), {}, { heads });
    c.execute(QStringLiteral("DELETE FROM tblTavloHeld WHERE IType IN (?, ?)"), types, { kHeld });
    return count;
}

int wipeWarehouse(DbContext& c, const QDateTime& now)
{
    WipeCounts n;
    countDocuments(c, n);
    const int count = int(n.counts + n.damaged + n.transfers + n.openingItems + n.countDrafts);
    const QString documents
        = QStringLiteral("(SELECT Guid FROM tblMatSettlement UNION ALL SELECT Guid FROM tblMatTransfer)");
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN %1").arg(documents), {}, { kSamples });
    c.execute(
        QStringLiteral("DELETE FROM tblMatMoves WHERE IType IN (120, 122, 31, 32, 33) OR GUID_Mat IN %1")
            .arg(documents),
        {}, { kMoves });
    for (const QString& table : { kSettlements, kTransfers, kDraftLines, kDrafts, kStoreOpenings })
        c.execute(QStringLiteral("DELETE FROM %1").arg(table), {}, { table });
    c.execute(QStringLiteral("UPDATE tblMats SET FBalance = 0, UpdatedAt = ? WHERE FBalance <> 0"), { now },
        { kItems });
    return count;
}

int wipeAccounting(DbContext& c, const QDateTime& now)
{
    const int count
        = int(c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblTakePayment WHERE IsDelete = 0) "
                                      "+ (SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND "
                                      "FBalance <> 0)"))
                  .toInt());
    c.execute(QStringLiteral("DELETE FROM tblTavloSample WHERE Guid IN (SELECT Guid FROM tblTakePayment)"),
        {}, { kSamples });
    c.execute(QStringLiteral("DELETE FROM tblTakePayment"), {}, { kVouchers });
    c.execute(QStringLiteral("UPDATE tblCustSupp SET FBalance = 0, UpdatedAt = ? WHERE FBalance <> 0"),
        { now }, { kParties });
    return count;
}

// Suppliers are MType 2; customers every other type, as the counts have them.
int wipeParties(DbContext& c, bool suppliers, const QDateTime& now)
{
    const std::unordered_set<qint64> inUse = partiesInUse(c);
    std::vector<qint64> ids;
    for (const SqlRow& r :
        c.select(suppliers ? QStringLiteral("SELECT MID FROM tblCustSupp WHERE IsDelete = 0 AND MType = ?")
                           : QStringLiteral("SELECT MID FROM tblCustSupp WHERE IsDelete = 0 AND MType <> ?"),
            { kSupplier })) {
        const qint64 mid = r.at(0).toInt();
        if (!inUse.count(mid))
            ids.push_back(mid);
    }
    for (size_t start = 0; start < ids.size(); start += kPartySlice) {
        const size_t end = std::min(ids.size(), start + kPartySlice);
        SqlArgs args { now };
        for (size_t i = start; i < end; ++i)
            args.emplace_back(ids[i]);
        c.execute(QStringLiteral("UPDATE tblCustSupp SET IsDelete = 1, UpdatedAt = ? WHERE MID IN (%1)")
                      .arg(marks(end - start)),
            args, { kParties });
    }
    return int(ids.size());
}

int wipeRows(DbContext& c, WipeKind kind)
{
    return c.transaction([&] {
        const QDateTime now = QDateTime::currentDateTime();
        switch (kind) {
        case WipeKind::sales:
            return wipeInvoices(c, kSaleInvoices, 22, 23);
        case WipeKind::purchases:
            return wipeInvoices(c, kBuyInvoices, 20, 21);
        case WipeKind::warehouse:
            return wipeWarehouse(c, now);
        case WipeKind::accounting:
            return wipeAccounting(c, now);
        case WipeKind::suppliers:
            return wipeParties(c, true, now);
        case WipeKind::customers:
            return wipeParties(c, false, now);
        case WipeKind::items:
            return int(catalogue::deleteItems(c, liveItemIds(c)).size());
        }
        return 0;
    });
}

} // namespace

std::unordered_set<qint64> partiesInUse(DbContext& c)
{
    std::unordered_set<qint64> ids;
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
    if (!uses.empty()) {
        // The uses name deleted items too (a line of a parked ticket, a store opening).
        for (qint64 mid : liveItemIds(c))
            n.itemsInUse += uses.count(mid) ? 1 : 0;
    }
    countDocuments(c, n);
    return n;
}

int wipe(DbContext& c, WipeKind kind)
{
    return c.transaction([&] {
        const int count = wipeRows(c, kind);
        if (kind == WipeKind::sales || kind == WipeKind::purchases || kind == WipeKind::warehouse)
            posting::fifoRecost(c, FifoRecostOptions {});
        return count;
    });
}

int documentsChangedSince(DbContext& c, const QDateTime& time)
{
    // Whole seconds; without a valid time every document counts.
    const qint64 after = time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    qint64 total = 0;
    for (const QString& table : { kSaleInvoices, kBuyInvoices, kVouchers, kSettlements, kTransfers }) {
        total += c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UpdatedAt > ?1 OR CreatedAt > ?1")
                              .arg(table),
                      { after })
                     .toInt();
    }
    return int(total);
}

} // namespace tavlo::db::wipe
