#include "tavlo/db/item_stream.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/schema/tables.h"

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
    // The first send asks for the catalogue, which subscribes before this stream does: on every
    // notice the catalogue answer is dropped before this stream asks again.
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
    QPointer<ItemStream> self(this);
    auto current = [self, request] {
        return self && request == self->_requests && !self->_cancelled && self->_db
            && (!self->_hasReceiver || self->_receiver);
    };
    // The continuations run in the database's context, which outlives the stream: a stream may be
    // destroyed while its request is still on the worker.
    _db->catalog()
        .then(_db.data(),
            [self, current](const ItemList& list) {
                if (current())
                    self->_onAnswer(self->_db->filterItems(list, self->_search, self->_group));
            })
        .onFailed(_db.data(), [self, current] {
            const std::exception_ptr error = std::current_exception();
            if (current() && self->_onError)
                self->_onError(error);
        });
}

} // namespace tavlo::db
