/*
 * Builds the texts that tell the user what a bulk delete of one kind is called and what it would
 * remove. Both functions switch on the kind and take their wording from BulkDeleteTexts in the
 * language of `l`. wipeWhat first pairs counters with texts, then turns the pairs into one joined
 * line, so a new kind needs a case in each switch.
 */
#include "tavlo/ui/bulk_delete/wipe_texts.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/bulk_delete_texts.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace tavlo {

namespace WipeT = BulkDeleteTexts;

QString wipeTitle(const L& l, db::WipeKind kind)
{
    switch (kind) {
    case db::WipeKind::sales:
        return WipeT::titleSales.of(l);
    case db::WipeKind::purchases:
        return WipeT::titlePurchases.of(l);
    case db::WipeKind::warehouse:
        return WipeT::titleWarehouse.of(l);
    case db::WipeKind::accounting:
        return WipeT::titleAccounting.of(l);
    case db::WipeKind::suppliers:
        return WipeT::titleSuppliers.of(l);
    case db::WipeKind::customers:
        return WipeT::titleCustomers.of(l);
    case db::WipeKind::items:
        return WipeT::titleItems.of(l);
    }
    // Only a value outside the listed kinds gets here and yields an empty title.
    return {};
}

QString wipeWhat(const L& l, const db::WipeCounts& n, db::WipeKind kind)
{
    using Part = std::pair<qint64, const UiText*>;
    // Counter and text travel together; their order here is the order in the finished line.
    std::vector<Part> parts;
    switch (kind) {
    case db::WipeKind::sales:
        parts = { { n.sales, &WipeT::whatSales }, { n.saleReturns, &WipeT::whatSaleReturns },
            { n.parkedSales, &WipeT::whatParked } };
        break;
    case db::WipeKind::purchases:
        parts = { { n.purchases, &WipeT::whatPurchases }, { n.purchaseReturns, &WipeT::whatPurchaseReturns },
            { n.parkedPurchases, &WipeT::whatParked } };
        break;
    case db::WipeKind::warehouse:
        parts = { { n.counts, &WipeT::whatCounts }, { n.damaged, &WipeT::whatDamaged },
            { n.transfers, &WipeT::whatTransfers }, { n.openingItems, &WipeT::whatOpeningItems },
            { n.countDrafts, &WipeT::whatCountDrafts } };
        break;
    case db::WipeKind::accounting:
        parts = { { n.receipts, &WipeT::whatReceipts }, { n.payments, &WipeT::whatPayments },
            { n.partyOpenings, &WipeT::whatPartyOpenings } };
        break;
    case db::WipeKind::suppliers:
        // With 12 suppliers of which 5 are in use, the number is 7; when all are in use it is 0
        // and the part drops out below.
        parts = { { n.suppliers - n.suppliersInUse, &WipeT::whatSuppliers } };
        break;
    case db::WipeKind::customers:
        parts = { { n.customers - n.customersInUse, &WipeT::whatCustomers } };
        break;
    case db::WipeKind::items:
        parts = { { n.items - n.itemsInUse, &WipeT::whatItems } };
        break;
    }
    QStringList out;
    for (const auto& [count, text] : parts) {
        // Sales 3, returns 0 and parked 2 give two parts, not three.
        if (count > 0)
            out << text->of(l, { QString::number(count) });
    }
    return out.join(l.isEnglish() ? QStringLiteral(", ") : QStringLiteral("، "));
}

} // namespace tavlo
