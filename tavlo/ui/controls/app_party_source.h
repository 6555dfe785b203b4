#pragma once

#include "tavlo/ui/controls/pick_sources.h"

#include <QObject>
#include <QPointer>

namespace tavlo {

namespace db {
class AppDatabase;
}

// The party picker's queries answered by the shop database.
class AppPartySource : public QObject, public PartySource {
    Q_OBJECT
public:
    explicit AppPartySource(db::AppDatabase& database, QObject* parent = nullptr);

    // The first answer of the watched party list of that kind and search.
    QFuture<QList<PartyEntry>> parties(int mType, const QString& search) override;

private:
    QPointer<db::AppDatabase> _db;
};

} // namespace tavlo
