#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tavlo {

struct ControlContext;

// The document editors and the item card as other screens open them. A screen reaches another
// area's editor only through these, so that it depends on no other screen's headers. UI thread
// only.

// Pushes the invoice editor of a purchase (20), purchase return (21), sale (22) or sale return
// (23) above `from`: the stored one of `guid`, the held ticket `heldId`, or a new one. True once
// the document was saved.
QFuture<bool> openInvoice(QWidget* from, int type, std::optional<QString> guid = std::nullopt,
    std::optional<qint64> heldId = std::nullopt);

// Pushes the editor of a receipt (7) or payment (8) voucher above `from`, maybe with its party
// preset; the future finishes when the page goes.
QFuture<void> openVoucher(QWidget* from, int type, std::optional<QString> guid = std::nullopt,
    std::optional<db::Party> party = std::nullopt);

// The card of a new item whose barcode is preset to `code`; the saved item once it closes.
QFuture<std::optional<db::ItemView>> openItemCard(const ControlContext& ctx, const QString& code);

// The card of a stored item above `from`; the saved item once it closes, else none.
QFuture<std::optional<db::ItemView>> openItemEditor(QWidget* from, db::ItemView item);

} // namespace tavlo
