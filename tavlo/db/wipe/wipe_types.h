#pragma once

// What callers of the bulk delete see: the kinds and the counts of what each would remove, without
// the DbContext functions (wipe.h).
#include "tavlo/db/wipe/wipe_kind.h"

#include <QtGlobal>

namespace tavlo::db {

// What each kind of bulk delete would remove, counted before it runs. A live row is one whose
// IsDelete is 0. A customer is any party whose MType is not 2, in the counts as in the delete.
struct WipeCounts {
    qint64 sales = 0; // live sale invoices (22)
    qint64 saleReturns = 0; // live sale returns (23)
    qint64 parkedSales = 0; // parked tickets of 22 or 23
    qint64 purchases = 0; // live purchase invoices (20)
    qint64 purchaseReturns = 0; // live purchase returns (21)
    qint64 parkedPurchases = 0; // parked tickets of 20 or 21
    qint64 counts = 0; // live stock counts (SetKind 0)
    qint64 damaged = 0; // live damaged goods (SetKind 1)
    qint64 transfers = 0; // live transfers
    qint64 openingItems = 0; // live items with an opening quantity, overall or in a store
    qint64 countDrafts = 0; // stock-count drafts
    qint64 receipts = 0; // live receipt vouchers (7)
    qint64 payments = 0; // live payment vouchers (8)
    qint64 partyOpenings = 0; // live parties with an opening balance
    qint64 suppliers = 0; // live parties of MType 2
    qint64 suppliersInUse = 0;
    qint64 customers = 0; // live parties of any other MType
    qint64 customersInUse = 0;
    qint64 items = 0; // live items
    qint64 itemsInUse = 0;

    bool operator==(const WipeCounts&) const = default;
};

// What the delete of `kind` removes: the sum of its counters (for suppliers, customers and items
// the live ones less those in use).
inline qint64 wipeRowTotal(const WipeCounts& n, WipeKind kind)
{
    switch (kind) {
    case WipeKind::sales:
        return n.sales + n.saleReturns + n.parkedSales;
    case WipeKind::purchases:
        return n.purchases + n.purchaseReturns + n.parkedPurchases;
    case WipeKind::warehouse:
        return n.counts + n.damaged + n.transfers + n.openingItems + n.countDrafts;
    case WipeKind::accounting:
        return n.receipts + n.payments + n.partyOpenings;
    case WipeKind::suppliers:
        return n.suppliers - n.suppliersInUse;
    case WipeKind::customers:
        return n.customers - n.customersInUse;
    case WipeKind::items:
        return n.items - n.itemsInUse;
    }
    return 0;
}

// What the delete of `kind` leaves because it is in use; 0 for the document kinds.
inline qint64 wipeKeptCount(const WipeCounts& n, WipeKind kind)
{
    switch (kind) {
    case WipeKind::suppliers:
        return n.suppliersInUse;
    case WipeKind::customers:
        return n.customersInUse;
    case WipeKind::items:
        return n.itemsInUse;
    default:
        return 0;
    }
}

} // namespace tavlo::db
