/*
 * Forwards the today card's two needs, the figures of a day and the notices of writes, to the
 * reports and ledger parts of whichever database is passed in, keeping no state of its own.
 */
#include "tavlo/ui/dashboard/today_source.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/reports/reports_db.h"

namespace tavlo {

namespace {

class DatabaseTodaySource : public TodaySource {
public:
    QFuture<db::TodaySummary> today(db::AppDatabase& database, const QDateTime& t) override
    {
        return database.reports().today(t);
    }
    QMetaObject::Connection watch(
        db::AppDatabase& database, QObject* receiver, std::function<void()> onChange) override
    {
        return database.ledger().watchMoneyTables(receiver, std::move(onChange));
    }
};

} // namespace

TodaySource& TodaySource::ofDatabase()
{
    // Built on the first call and kept until the program ends, so it outlives the cards that point
    // to it.
    static DatabaseTodaySource source;
    return source;
}

} // namespace tavlo
