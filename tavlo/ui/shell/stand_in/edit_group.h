#pragma once

#include "tavlo/db/schema/mat_categories_table.h"

#include <QFuture>

#include <optional>

namespace tavlo {

struct ControlContext;

// Stand-in of the dialog that adds or edits one item group, with the signature the item card
// calls: it completes at once as if it had been cancelled.
QFuture<std::optional<qint64>> editGroup(
    const ControlContext& ctx, std::optional<db::ItemGroup> group = std::nullopt);

} // namespace tavlo
