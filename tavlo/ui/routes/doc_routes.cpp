/*
 * Hands each request on to the static open of the page concerned and returns that page's own
 * future, with no check or state added here.
 */
#include "tavlo/ui/routes/doc_routes.h"

#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/vouchers/voucher_page.h"

namespace tavlo {

QFuture<bool> openInvoice(QWidget* from, int type, std::optional<QString> guid, std::optional<qint64> heldId)
{
    return InvoicePage::open(from, type, std::move(guid), heldId);
}

QFuture<void> openVoucher(
    QWidget* from, int type, std::optional<QString> guid, std::optional<db::Party> party)
{
    return VoucherPage::open(from, type, std::move(guid), std::move(party));
}

QFuture<std::optional<db::ItemView>> openItemCard(const ControlContext& ctx, const QString& code)
{
    return ItemEditPage::open(ctx, code);
}

QFuture<std::optional<db::ItemView>> openItemEditor(QWidget* from, db::ItemView item)
{
    // The item is the one argument set here; whatever else the struct holds stays as default
    // construction leaves it.
    ItemEditArgs args;
    args.item = std::move(item);
    return ItemEditPage::open(from, std::move(args));
}

} // namespace tavlo
