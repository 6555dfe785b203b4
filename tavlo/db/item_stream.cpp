#include "tavlo/db/item_stream.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/schema/tables.h"

#include <QFutureWatcher>

#include <optional>

namespace tavlo::db {

namespace {

bool touchesCatalog(const QSet<QString>& tables)
{
    return tables.contains(QStringLiteral("tblMats")) || tables.contains(QStringLiteral("tblMatPrices"))
        || tables.contains(QStringLiteral("tblMatMoves"));
}

} // namespace

ItemStream::ItemStream(
    AppDatabase* db, QString search, qint64 group, QObject* receiver, Answer onAnswer, Failure onError)
    : _db(db)
    , _search(std::move(search))
    , _group(group)
    , _receiver(receiver)
    , _hasReceiver(receiver != nullptr)
    , _onAnswer(std::move(onAnswer))
    , _onError(std::move(onError))
{
    if (receiver)
        connect(receiver, &QObject::destroyed, this, [this] { cancel(); });
}

ItemStream::~ItemStream()
{
    cancel();
}

void ItemStream::start()
{
    if (_cancelled || !_db)
        return;
    // The stock levels and the catalogue follow the worker's committed notice, which goes out before
    // this one: when it asks again, both have set aside what the write changed.
    send();
    _subscription
        = connect(_db->worker(), &DbWorker::tablesUpdated, this, [this](const QSet<QString>& tables) {
              if (touchesCatalog(tables))
                  send();
          });
}

void ItemStream::cancel()
{
    _cancelled = true;
    QObject::disconnect(_subscription);
    _subscription = {};
}

void ItemStream::send()
{
    if (_cancelled || !_db)
        return;
    const quint64 request = ++_requests;
    // The answer comes through a watcher the stream owns: once the stream goes, nothing runs. A
    // continuation in the database's context would abort a debug build when the database goes
    // first with a request still queued (at exit, right after a write).
    auto* watcher = new QFutureWatcher<ItemList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != _requests || _cancelled || !_db || (_hasReceiver && !_receiver))
            return;
        QFuture<ItemList> answer = watcher->future();
        std::optional<ItemList> list;
        try {
            answer.waitForFinished();
            if (answer.resultCount() > 0)
                list = answer.result();
        } catch (...) {
            if (_onError)
                _onError(std::current_exception());
            return;
        }
        if (list)
            _onAnswer(_db->catalogue().filterItems(*list, _search, _group));
    });
    watcher->setFuture(_db->catalogue().catalog());
}

} // namespace tavlo::db
