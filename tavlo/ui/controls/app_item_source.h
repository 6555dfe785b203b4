#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/ui/controls/pick_sources.h"

#include <QPointer>

namespace tavlo {

// The pickers' item queries answered by the shop database: items come from the cached catalogue
// and its in-memory filter, so typing in a picker does not touch the file.
class AppItemSource : public ItemSource {
public:
    explicit AppItemSource(db::AppDatabase* database);

    QFuture<ItemMatches> items(const QString& search) override;
    QFuture<QList<qint64>> storeIds() override;
    QFuture<QHash<qint64, double>> stockLevelsIn(qint64 wid) override;
    QFuture<QList<ItemEntry>> itemsByCode(const QString& code) override;

    static ItemEntry entryOf(const db::ItemView& view);

private:
    QPointer<db::AppDatabase> _db;
};

} // namespace tavlo
