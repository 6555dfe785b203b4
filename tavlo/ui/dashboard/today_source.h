#pragma once

#include "tavlo/db/report_types.h"

#include <QDateTime>
#include <QFuture>
#include <QMetaObject>

#include <functional>

class QObject;

namespace tavlo {

namespace db {
class AppDatabase;
}

// Where the today card takes its figures and its notices from: the database it is given, unless a
// test puts in its own answers.
class TodaySource {
public:
    virtual ~TodaySource() = default;
    virtual QFuture<db::TodaySummary> today(db::AppDatabase& database, const QDateTime& t) = 0;
    // Calls onChange after every write to the invoice and voucher tables of `database`, while the
    // receiver lives and the connection holds.
    virtual QMetaObject::Connection watch(
        db::AppDatabase& database, QObject* receiver, std::function<void()> onChange)
        = 0;

    // The database itself.
    static TodaySource& ofDatabase();
};

} // namespace tavlo
