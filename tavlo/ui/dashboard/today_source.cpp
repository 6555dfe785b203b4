#include "tavlo/ui/dashboard/today_source.h"

#include "tavlo/db/app_database.h"

namespace tavlo {

namespace {

class DatabaseTodaySource : public TodaySource {
public:
    QFuture<db::TodaySummary> today(db::AppDatabase& database, const QDateTime& t) override
    {
        return database.today(t);
    }
    QMetaObject::Connection watch(
        db::AppDatabase& database, QObject* receiver, std::function<void()> onChange) override
    {
        return database.watchMoneyTables(receiver, std::move(onChange));
    }
};

} // namespace

TodaySource& TodaySource::ofDatabase()
{
    static DatabaseTodaySource source;
    return source;
}

} // namespace tavlo
