#include "tavlo/ui/shell/list_warmup.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/query_stream.h"

namespace tavlo {

ListWarmup* ListWarmup::start(Current current, QObject* parent)
{
    auto* warmup = new ListWarmup(std::move(current), parent);
    // Its first step comes from the event loop, so a caller can follow it before it may end.
    QMetaObject::invokeMethod(
        warmup, [warmup] { warmup->_catalogue(); }, Qt::QueuedConnection);
    return warmup;
}

ListWarmup::ListWarmup(Current current, QObject* parent)
    : QObject(parent)
    , _current(std::move(current))
{
}

db::AppDatabase* ListWarmup::_still()
{
    db::AppDatabase* now = _current ? _current() : nullptr;
    if (!now || (_db && now != _db) || now->isClosed())
        return nullptr;
    _db = now;
    return now;
}

void ListWarmup::_catalogue()
{
    db::AppDatabase* database = _still();
    if (!database)
        return _end();
    // A warm-up that fails only ends early: each list reads for itself.
    Flow(this, [this](std::exception_ptr) { _end(); })
        .then([this, database] { return doneEvenIfCancelled(database->catalogue().catalog(), this); })
        .then([this] { _days(); })
        .start();
}

void ListWarmup::_days()
{
    db::AppDatabase* database = _still();
    if (!database)
        return _end();
    if (auto kept = database->ledger().docDaysKept(kSaleType))
        return kept->empty() ? _end() : _sales(kept->front().day);
    _stream = database->ledger().watchDocDays(
        kSaleType, this,
        [this](std::shared_ptr<const std::vector<db::DocDay>> days) {
            _dropStream();
            if (!days || days->empty())
                return _end();
            _sales(days->front().day);
        },
        [this](std::exception_ptr) { // the warm-up only ends early: the list reads for itself
            _dropStream();
            _end();
        });
}

void ListWarmup::_sales(const QDateTime& day)
{
    db::AppDatabase* database = _still();
    if (!database || database->ledger().docsOnKept(kSaleType, day))
        return _end();
    _stream = database->ledger().watchDocsOn(
        kSaleType, day, this,
        [this](std::shared_ptr<const std::vector<db::DocSummary>>) {
            _dropStream();
            _end();
        },
        [this](std::exception_ptr) { // the warm-up only ends early: the list reads for itself
            _dropStream();
            _end();
        });
}

void ListWarmup::_dropStream()
{
    // Called from the stream's own answer: it may not be destroyed inside it.
    if (QObject* stream = _stream.release())
        stream->deleteLater();
}

void ListWarmup::_end()
{
    if (_ended)
        return;
    _ended = true;
    emit finished();
    deleteLater();
}

} // namespace tavlo
