#include "tavlo/ui/controls/app_party_source.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/query_stream.h"

#include <QPromise>

#include <memory>

namespace tavlo {

AppPartySource::AppPartySource(db::AppDatabase& database, QObject* parent)
    : QObject(parent)
    , _db(&database)
{
}

QFuture<QList<PartyEntry>> AppPartySource::parties(int mType, const QString& search)
{
    auto promise = std::make_shared<QPromise<QList<PartyEntry>>>();
    QFuture<QList<PartyEntry>> future = promise->future();
    promise->start();
    if (!_db) {
        promise->setException(std::make_exception_ptr(DatabaseClosedError()));
        promise->finish();
        return future;
    }
    // The stream is dropped after its first answer, through the event loop since it is still inside
    // its own callback then; until that it belongs to this source, which takes it along when it goes.
    auto handle = std::make_shared<QPointer<QObject>>();
    const auto release = [handle] {
        if (*handle)
            (*handle)->deleteLater();
    };
    auto stream = _db->ledger().watchParties(
        mType, search, this,
        [promise, release](const std::vector<db::Party>& rows) {
            release();
            if (promise->future().isFinished())
                return;
            QList<PartyEntry> list;
            list.reserve(qsizetype(rows.size()));
            for (const db::Party& p : rows)
                list.push_back(PartyEntry { p.mid, int(p.mType), p.aNa, p.eNa, p.tel });
            promise->addResult(list);
            promise->finish();
        },
        [promise, release](std::exception_ptr error) {
            release();
            if (promise->future().isFinished())
                return;
            promise->setException(error);
            promise->finish();
        });
    stream->setParent(this);
    *handle = stream.release();
    return future;
}

} // namespace tavlo
