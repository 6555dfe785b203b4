#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

class L;
struct ControlContext;

// The dialog that adds a group (none given) or edits one. Yields the saved group's key; nothing
// when it was cancelled, closed, saved with a blank Arabic name, or when the group was deleted from
// it (its "Delete" runs `deleteGroupAsk`). Only the names are written, so an edit keeps the
// group's order and number. A failing write goes to the error bar and yields nothing.
QFuture<std::optional<qint64>> editGroup(
    const ControlContext& ctx, std::optional<db::ItemGroup> group = std::nullopt);

// Asks whether to delete the group, naming how many live items it holds, and deletes it on OK:
// its items lose their group and stay. Nothing once the screen is gone. A failing write goes to
// the error bar.
QFuture<void> deleteGroupAsk(const ControlContext& ctx, const db::ItemGroup& group);

// The question `deleteGroupAsk` asks.
QString deleteGroupQuestion(const L& l, const QString& aNa, qint64 items);

} // namespace tavlo
