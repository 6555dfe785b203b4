#pragma once

#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

struct ControlContext;
namespace db {
class AppDatabase;
}

// The item choice of the stock reports: the item search sheet, then the chosen item's view as
// the reports show it. A sheet closed without a choice ends without an answer. UI thread only.
QFuture<std::optional<db::ItemView>> pickReportItem(
    const ControlContext& ctx, db::AppDatabase& database, const QString& currency);

} // namespace tavlo
