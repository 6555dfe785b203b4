#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/services/settings.h"

#include <QDateTime>
#include <QFuture>

#include <optional>

namespace tavlo {

// The small fixed sample data set a new shop can load once: units, a pay and a delivery method, an
// attribute, groups, items with opening stock, parties and ten days of documents, all written
// through the normal operations. The GUIDs of the sample items, parties and documents are recorded
// in tblTavloSample.
class SampleData {
public:
    // Runs `load` when samplesLoaded is not set and the database holds no live item; then sets
    // samplesLoaded, unless loading failed. The database and the settings must outlive the future.
    static QFuture<void> loadOnce(db::AppDatabase& db, Settings& settings, std::optional<QDateTime> now = {});
    // Writes the whole set; documents are dated relative to `now` (the present moment when absent).
    static QFuture<void> load(db::AppDatabase& db, Settings& settings, std::optional<QDateTime> now = {});
};

} // namespace tavlo
