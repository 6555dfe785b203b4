#include "tavlo/db/start_probe.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/posting/recost_owed.h"

#include <QPromise>

#include <memory>

namespace tavlo::db {

namespace {

struct Probed {
    int rows = 0;
    bool owed = false;
};

} // namespace

int probeOpen(DbContext& c)
{
    return int(c.select(QStringLiteral("SELECT 1")).size());
}

QFuture<int> probeOpen(AppDatabase& database)
{
    QFuture<Probed> probed = database.run([](DbContext& c) {
        Probed p;
        p.rows = probeOpen(c);
        p.owed = posting::recostOwed(c);
        return p;
    });
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> out = promise->future();
    AppDatabase* db = &database;
    whenFinished(probed, db, [promise, db](QFuture<Probed> f) {
        Probed p;
        try {
            p = f.result();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        if (!p.owed) {
            promise->addResult(p.rows);
            promise->finish();
            return;
        }
        // A re-cost the last run owed and never finished: the costs are made whole before the
        // shop works on them. Should it fail again, the mark stays for the next open and the data
        // check; the start goes on.
        whenFinished(db->posting().fifoRecost(), db, [promise, rows = p.rows](QFuture<int> recost) {
            try {
                recost.waitForFinished();
            } catch (...) {
            }
            promise->addResult(rows);
            promise->finish();
        });
    });
    return out;
}

} // namespace tavlo::db
