#pragma once

#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

struct ControlContext;

// Stand-ins of the screens the invoice editor opens while it adds lines, with the names and
// signatures it calls: the item card for a new code. Each completes at once as
// if it had been left without a choice.

struct ItemEditPage {
    // The item card of a new item whose barcode is preset to `code`; the saved item, or none
    // when it was left without saving.
    static QFuture<std::optional<db::ItemView>> open(const ControlContext& ctx, const QString& code);
};

} // namespace tavlo
