#pragma once

#include "tavlo/services/money.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace tavlo {

class Settings;
struct ControlContext;
namespace db {
class AppDatabase;
}

// Stand-ins of the services the shell calls at start, at close and for a repair.

class BackupService {
public:
    explicit BackupService(db::AppDatabase* database)
        : _db(database)
    {
    }
    // A backup into `folder` when it is not blank, keeping the 10 newest; never fails (a failure
    // is logged and recorded in the settings).
    QFuture<void> autoBackup(const QString& folder, Settings* settings, const QString& shopName);
    // "tavlo-backup[-shop]-yyyyMMdd-HHmm.sqlite".
    static QString fileName(const QString& shopName, const QDateTime& at);

private:
    db::AppDatabase* _db;
};

// The database repair dialog; true when it swapped a database file in. The open database, its
// close and the reopen step are absent where no database is open.
QFuture<bool> showDataRepair(const ControlContext& ctx, Settings* settings,
    db::AppDatabase* database = nullptr, std::function<QFuture<void>()> close = {},
    std::function<QFuture<void>()> reopen = {});

struct ListWarmup {
    // Fills the item catalogue and the first sale list's memo; failures end it silently.
    static QFuture<void> run(db::AppDatabase& database);
};

} // namespace tavlo
