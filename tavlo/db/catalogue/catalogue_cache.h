#pragma once

#include "tavlo/db/catalogue/item_search.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QThread;

namespace tavlo::db {

class DbWorker;
class StockLevelCache;

// The kept item catalogue: every live item by Arabic name with its prices and stock, read once and
// kept until the next committed write to tblMats or tblMatPrices. A write to tblMatMoves changes the
// stock only: the next answer is the same items with the stock applied again, without reading the
// items, and when the worker names the items the write moved only theirs. When the notice brings
// those items' sums as well (a sale's does), nothing is asked of the worker: the answer before the
// current one, once every holder has let go of it, comes back to the cache and takes, in place, the
// stock of the items moved since; only when it is still held is a copy made on the pool. An answer
// someone holds never changes, and no second list is made with the load. Its search keys and its
// code and MID index are made with it on the worker, so no search or lookup waits for them; lookups by
// code or MID keep answering from the index while the stock is applied again, with the notice's sums at once.
// It follows the worker's committed notice, which goes out before tablesUpdated: a stream that re-asks on
// tablesUpdated finds what the write changed already set aside. It lives on the thread that made it
// (the UI thread) and is used from there only; a list it handed out may be let go of on any thread.
// Commits of other connections on the file bring no notice: before each answer from what is kept,
// the worker is asked whether one came (DbWorker::outsideCommitsSeen); after one, nothing kept holds.
class CatalogueCache {
public:
    // Follows the worker's table notices, received in `context`, from the first read on; the stock
    // comes from `levels`.
    CatalogueCache(DbWorker* worker, QObject* context, StockLevelCache* levels);
    ~CatalogueCache();
    CatalogueCache(const CatalogueCache&) = delete;
    CatalogueCache& operator=(const CatalogueCache&) = delete;

    QFuture<ItemList> catalog();
    // The kept catalogue itself, without reading; null while none is kept.
    ItemList keptNow() const;
    // Group 0: all items, -1: items without group, else that group's items; the search (trimmed,
    // any case) must occur in the name, English name or code. With neither, `list` itself.
    ItemList filterItems(const ItemList& list, const QString& search, qint64 group);
    // The same rule as filterItems, answered as positions into `list`, ascending; nothing is copied.
    std::vector<int> filterItemRows(const ItemList& list, const QString& search, qint64 group);
    // The search keys of `list` when they are at hand (a catalogue answer's always are); else none.
    ItemSearchKeys searchKeysOf(const ItemList& list) const;
    // From the kept catalogue: the items whose Code is `code`, by MID; none when nothing is kept.
    // Ready at once, unless an item found moved since its stock was applied: then once its stock
    // is read.
    std::optional<QFuture<ItemViews>> keptByCode(const QString& code);
    // From the kept catalogue: the item `mid` (none inside when it is not there); none when nothing
    // is kept. Ready as keptByCode is.
    std::optional<QFuture<std::optional<ItemView>>> keptByMid(qint64 mid);

    // Code and MID positions of a catalogue answer. A code's items are a chain by MID ascending:
    // the first position in `byCode`, each next one in `nextOfCode` (-1 ends it), so that the
    // index holds no list of its own per code.
    struct CatalogIndex {
        QHash<QString, int> byCode;
        std::vector<int> nextOfCode;
        QHash<qint64, int> byMid;
    };
    static std::shared_ptr<CatalogIndex> indexOf(const ItemViews& list);
    // An index made over a list as read, moved to the places the list's items took: `readAt`
    // gives, for each place, where its item was read.
    static void placeIndex(CatalogIndex& index, const std::vector<int>& readAt);

private:
    void assertThread() const;
    bool kept() const;
    // The answer lookups use: the kept one, else the one whose stock is being applied again.
    const ItemList& lookupList() const;
    // `found` with the stock of those items that moved since it was applied read again.
    QFuture<ItemViews> withStock(ItemViews found);
    // The search keys of a list; made here, once per list object, for a list that is no catalogue.
    ItemSearchKeys keysOf(const ItemList& list);
    void onCommitted(const QSet<QString>& tables, const DbContext::ChangedKeys& keys);
    void forgetKept();
    // Nobody else committed since what is kept was read: false also when it cannot be told now.
    // What a commit of another connection made stale is forgotten.
    bool keptHolds();
    // The catalogue once what is kept is known to hold or is forgotten.
    QFuture<ItemList> catalogKnown();
    // The kept items with the stock levels applied again, as a new list sharing their keys.
    QFuture<ItemList> restocked(qint64 generation);
    // The items read, with their keys, index and stock.
    QFuture<ItemList> loaded(qint64 generation);
    // The answer of a load: `read` (in order) with the stock of `levels` applied, kept when no
    // write came since the load was asked.
    ItemList answerLoaded(qint64 generation, const std::shared_ptr<ItemViews>& read,
        const ItemSearchKeys& keys, const std::shared_ptr<const CatalogIndex>& index, qint64 seen,
        const std::shared_ptr<const QMap<qint64, double>>& levels);
    // The list that hands out `held` as answer `serial`: its storage comes back to `recycler` when
    // the last holder lets go, should the cache want that answer's storage then.
    struct Recycler;
    using Held = std::pair<ItemViews, ItemSearchKeys>;
    static ItemList answerOf(
        std::unique_ptr<Held> held, quint64 serial, const std::weak_ptr<Recycler>& recycler);
    // From now on the storage of the answer `serial` is the one wanted back (0: none), differing
    // from the kept answer in the stock of `moved`; one that came back before is let go of.
    void wantBack(quint64 serial, QSet<qint64> moved);
    // Lets go of the stale answer and what goes with it.
    void forgetStale();
    // The storage wanted back, when it has come back; the wish ends either way.
    std::unique_ptr<Held> takeBack();

    DbWorker* _worker;
    QObject* _context;
    StockLevelCache* _levels;
    QThread* _thread;
    ItemList _answer;
    // The last answer while only its stock is out of date, with its keys; its order and positions
    // (the index) hold for the answer made from it. `_staleMoved`: the items moved since its stock
    // was applied, none when any may have.
    ItemList _stale;
    ItemSearchKeys _staleKeys;
    std::optional<QSet<qint64>> _staleMoved;
    // Of the items in `_staleMoved`, their moves summed right after the last commit that moved
    // each (the notices carry them); none when a notice came without them.
    std::optional<QHash<qint64, double>> _staleSums;
    // Where the storage of the answer before `_answer` (or `_stale`) comes back, and the items whose
    // stock it differs in from that one: a sale brings it up to date in place.
    std::shared_ptr<Recycler> _recycler;
    QSet<qint64> _backMoved;
    // Each answer's number, for the recycler; the serials of `_answer` (or `_stale`).
    quint64 _serials = 0;
    quint64 _answerSerial = 0;
    qint64 _generation = 0;
    // The other connections' commits counted when the kept items were read.
    qint64 _keptSeen = -1;
    // The answer being read or copied since the notice of `_pendingGeneration`.
    std::optional<QFuture<ItemList>> _pending;
    qint64 _pendingGeneration = -1;
    QMetaObject::Connection _subscription;
    // The index of `_answer`, or of `_stale` while that waits for its stock.
    std::shared_ptr<const CatalogIndex> _index;
    // The keys of the last catalogue answer (which owns them: they go with it), and of the last
    // other list searched (kept here).
    struct CatalogueKeys {
        std::weak_ptr<const ItemViews> list;
        std::weak_ptr<const ItemKeys> keys;
    };
    struct KeysFor {
        std::weak_ptr<const ItemViews> list;
        ItemSearchKeys keys;
    };
    CatalogueKeys _catalogueKeys;
    KeysFor _otherKeys;
    // The last answer of filterItemRows: a search that extends its needle over the same list and
    // group only has to look among these positions.
    struct LastRows {
        std::weak_ptr<const ItemViews> list;
        QString needle;
        qint64 group = 0;
        std::vector<int> rows;
    };
    LastRows _lastRows;
};

} // namespace tavlo::db
