#pragma once

#include "tavlo/ui/controls/pick_sources.h"
#include "tavlo/ui/controls/ui_host.h"
// stockText, which the item sheet shows.
#include "tavlo/ui/controls/store_widgets.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The outcome of settling a scanned code: `cancelled` when the user dismissed the choice.
struct CodeChoice {
    bool cancelled = false;
    std::optional<ItemEntry> item;
};

// The search sheet of items. With `wid` and at least two stores, each item shows its stock in
// that store (0 when it never moved there); otherwise its stock over all stores. `currency` is
// the main currency's symbol. None when the sheet is dismissed or the screen went away.
QFuture<std::optional<ItemEntry>> pickItem(const ControlContext& ctx, ItemSource& source,
    const QString& currency, std::optional<qint64> wid = std::nullopt);

// The search sheet of customers (kind 1) or suppliers (any other kind).
QFuture<std::optional<PartyEntry>> pickParty(const ControlContext& ctx, PartySource& source, int kind);

// The items carrying `code`; when there are several, the user picks one in a dialog.
QFuture<CodeChoice> itemForCode(const ControlContext& ctx, ItemSource& source, const QString& code);

// The text under an item in the item sheet.
QString itemSubtitle(const L* l, const ItemEntry& item, const QString& currency);

} // namespace tavlo
