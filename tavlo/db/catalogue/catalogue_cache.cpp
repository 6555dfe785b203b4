#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/run_on.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_level_cache.h"

#include <QThread>

#include <algorithm>
#include <mutex>
#include <utility>

namespace tavlo::db {

struct CatalogueCache::Recycler {
    std::mutex mutex;
    // The serial of the answer whose storage is wanted back; 0: none is.
    quint64 wanted = 0;
    std::unique_ptr<Held> back;
};

namespace {

// Freeing a big catalogue takes milliseconds: its items on the pool, off whichever thread let go
// of it. Its keys go at once, as they go with the list.
void releaseOnPool(std::unique_ptr<std::pair<ItemViews, ItemSearchKeys>> owned)
{
    if (!owned)
        return;
    owned->second.reset();
    backgroundPool().start([raw = owned.release()] { delete raw; });
}

} // namespace

CatalogueCache::CatalogueCache(DbWorker* worker, QObject* context, StockLevelCache* levels)
    : _worker(worker)
    , _context(context)
    , _levels(levels)
    , _thread(QThread::currentThread())
    , _recycler(std::make_shared<Recycler>())
{
    _subscription = QObject::connect(_worker, &DbWorker::committed, _context,
        [this](
            const QSet<QString>& tables, const DbContext::ChangedKeys& keys) { onCommitted(tables, keys); });
}

CatalogueCache::~CatalogueCache()
{
    QObject::disconnect(_subscription);
    wantBack(0, {});
}

void CatalogueCache::assertThread() const
{
    Q_ASSERT(QThread::currentThread() == _thread);
}

bool CatalogueCache::kept() const
{
    return _answer && !_worker->isClosed();
}

ItemList CatalogueCache::keptNow() const
{
    assertThread();
    return kept() ? _answer : ItemList();
}

ItemList CatalogueCache::answerOf(
    std::unique_ptr<Held> held, quint64 serial, const std::weak_ptr<Recycler>& recycler)
{
    const std::shared_ptr<const Held> owner(held.release(), [serial, recycler](const Held* last) {
        std::unique_ptr<Held> owned(const_cast<Held*>(last));
        const std::shared_ptr<Recycler> to = recycler.lock();
        if (!to)
            return;
        {
            std::lock_guard lock(to->mutex);
            if (to->wanted == serial && !to->back) {
                to->back = std::move(owned);
                return;
            }
        }
        releaseOnPool(std::move(owned));
    });
    // The list owns its keys: they live exactly as long as it does.
    return ItemList(owner, &owner->first);
}

void CatalogueCache::wantBack(quint64 serial, QSet<qint64> moved)
{
    std::unique_ptr<Held> older;
    {
        std::lock_guard lock(_recycler->mutex);
        _recycler->wanted = serial;
        older = std::move(_recycler->back);
    }
    _backMoved = std::move(moved);
    releaseOnPool(std::move(older));
}

std::unique_ptr<CatalogueCache::Held> CatalogueCache::takeBack()
{
    std::lock_guard lock(_recycler->mutex);
    _recycler->wanted = 0;
    return std::move(_recycler->back);
}

void CatalogueCache::onCommitted(const QSet<QString>& tables, const DbContext::ChangedKeys& keys)
{
    assertThread();
    const std::optional<QSet<qint64>> moved = keys ? std::optional<QSet<qint64>>(keys->keys) : std::nullopt;
    const auto* sums = keys ? std::any_cast<stock::StockSums>(&keys->summary) : nullptr;
    const bool items
        = tables.contains(QStringLiteral("tblMats")) || tables.contains(QStringLiteral("tblMatPrices"));
    if (!items && !tables.contains(QStringLiteral("tblMatMoves")))
        return;
    ++_generation;
    if (items) {
        forgetKept();
        return;
    }
    if (_answer) {
        _staleKeys = searchKeysOf(_answer);
        _stale = std::exchange(_answer, ItemList());
        _staleMoved = moved;
        _staleSums.reset();
        if (moved && sums)
            _staleSums.emplace();
    } else if (_stale) {
        if (_staleMoved && moved)
            _staleMoved->unite(*moved);
        else
            _staleMoved.reset();
        if (!_staleMoved || !sums)
            _staleSums.reset();
    }
    // Read right after this commit: a later notice's sums take the place of an earlier one's.
    if (_staleSums) {
        for (const auto& [mid, sum] : *sums)
            _staleSums->insert(mid, sum.value_or(0.0));
    }
}

void CatalogueCache::forgetKept()
{
    wantBack(0, {});
    _answer.reset();
    _index.reset();
    forgetStale();
}

void CatalogueCache::forgetStale()
{
    _stale.reset();
    _staleKeys.reset();
    _staleMoved.reset();
    _staleSums.reset();
}

bool CatalogueCache::keptHolds()
{
    if (!_answer && !_stale)
        return true;
    const std::optional<qint64> seen = _worker->outsideCommitsSeen();
    if (seen && *seen == _keptSeen)
        return true;
    if (seen) {
        // Another connection committed: what it wrote is unknown, so nothing kept holds.
        ++_generation;
        forgetKept();
    }
    return false;
}

void CatalogueCache::placeIndex(CatalogIndex& index, const std::vector<int>& readAt)
{
    std::vector<int> placedAt(readAt.size());
    for (size_t i = 0; i < readAt.size(); ++i)
        placedAt[size_t(readAt[i])] = int(i);
    for (int& at : index.byCode)
        at = placedAt[size_t(at)];
    for (int& at : index.byMid)
        at = placedAt[size_t(at)];
    std::vector<int> next(index.nextOfCode.size(), -1);
    for (size_t i = 0; i < index.nextOfCode.size(); ++i) {
        if (index.nextOfCode[i] >= 0)
            next[size_t(placedAt[i])] = placedAt[size_t(index.nextOfCode[i])];
    }
    index.nextOfCode = std::move(next);
}

std::shared_ptr<CatalogueCache::CatalogIndex> CatalogueCache::indexOf(const ItemViews& list)
{
    auto index = std::make_shared<CatalogIndex>();
    const int count = int(list.size());
    index->byCode.reserve(count);
    index->byMid.reserve(count);
    index->nextOfCode.assign(size_t(count), -1);
    // Positions are kept one up while the index is made, so that a new code's 0 tells it apart.
    std::vector<std::pair<int, int>> repeats; // (first position of a code, a later one)
    for (int i = 0; i < count; ++i) {
        const ItemView& v = list[size_t(i)];
        int& first = index->byCode[v.mat.code];
        if (first == 0)
            first = i + 1;
        else
            repeats.emplace_back(first - 1, i);
        index->byMid.insert(v.mat.mid, i);
    }
    for (int& first : index->byCode)
        --first;
    // Items that share a code, chained by MID.
    std::sort(repeats.begin(), repeats.end());
    std::vector<int> chain;
    for (size_t from = 0; from < repeats.size();) {
        const int first = repeats[from].first;
        chain.assign(1, first);
        for (; from < repeats.size() && repeats[from].first == first; ++from)
            chain.push_back(repeats[from].second);
        std::sort(chain.begin(), chain.end(),
            [&](int a, int b) { return list[size_t(a)].mat.mid < list[size_t(b)].mat.mid; });
        index->byCode[list[size_t(first)].mat.code] = chain.front();
        for (size_t k = 0; k + 1 < chain.size(); ++k)
            index->nextOfCode[size_t(chain[k])] = chain[k + 1];
    }
    return index;
}

QFuture<ItemList> CatalogueCache::restocked(qint64 generation)
{
    // The copy of a big catalogue takes milliseconds: made on the pool, off the screens' thread
    // and the worker's. Only the items that moved take their stock again, when they are known;
    // when the notices brought their sums too, nothing is asked of the worker.
    if (_staleSums && _staleMoved && _index) {
        if (std::unique_ptr<Held> back = takeBack(); back && back->first.size() == _stale->size()) {
            // The answer before the last one, let go of by everyone: it takes, in place, the stock
            // of the items moved since it was answered, instead of a copy of every item being made.
            ItemViews& views = back->first;
            const auto at = [this](qint64 mid) {
                const auto found = _index->byMid.constFind(mid);
                return found == _index->byMid.constEnd() ? -1 : *found;
            };
            for (const qint64 mid : std::as_const(_backMoved)) {
                if (const int i = at(mid); i >= 0 && !_staleSums->contains(mid))
                    views[size_t(i)].stock = (*_stale)[size_t(i)].stock;
            }
            for (auto it = _staleSums->cbegin(); it != _staleSums->cend(); ++it) {
                if (const int i = at(it.key()); i >= 0)
                    views[size_t(i)].stock = views[size_t(i)].mat.fBalance + it.value();
            }
            const quint64 serial = ++_serials;
            ItemList list = answerOf(std::move(back), serial, _recycler);
            _catalogueKeys = { list, _staleKeys };
            _answer = list;
            wantBack(std::exchange(_answerSerial, serial), *_staleMoved);
            forgetStale();
            return QtFuture::makeReadyFuture(list);
        } else {
            releaseOnPool(std::move(back));
        }
    }
    const quint64 serial = ++_serials;
    const std::weak_ptr<Recycler> recycler = _recycler;
    QFuture<ItemList> copied;
    if (_staleSums && _index) {
        copied = runOn(backgroundPool(),
            [base = _stale, keys = _staleKeys, index = _index, sums = *_staleSums, serial, recycler] {
                auto held = std::make_unique<Held>(*base, keys);
                ItemViews& views = held->first;
                for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                    const auto at = index->byMid.constFind(it.key());
                    if (at != index->byMid.constEnd())
                        views[size_t(*at)].stock = views[size_t(*at)].mat.fBalance + it.value();
                }
                return answerOf(std::move(held), serial, recycler);
            });
    } else {
        copied = thenOn(_levels->levels(), _context,
            [base = _stale, keys = _staleKeys, index = _index, moved = _staleMoved, serial, recycler](
                const StockLevelCache::StockLevels& levels) {
                return runOn(backgroundPool(), [base, keys, index, moved, levels, serial, recycler] {
                    auto held = std::make_unique<Held>(*base, keys);
                    ItemViews& views = held->first;
                    const auto apply
                        = [&](ItemView& v) { v.stock = v.mat.fBalance + levels->value(v.mat.mid, 0.0); };
                    if (moved && index) {
                        for (const qint64 mid : *moved) {
                            const auto at = index->byMid.constFind(mid);
                            if (at != index->byMid.constEnd())
                                apply(views[size_t(*at)]);
                        }
                    } else {
                        for (ItemView& v : views)
                            apply(v);
                    }
                    return answerOf(std::move(held), serial, recycler);
                });
            }).unwrap();
    }
    return thenOn(copied, _context, [this, generation, serial, keys = _staleKeys](ItemList list) {
        _catalogueKeys = { list, keys };
        if (_generation == generation && !_worker->isClosed()) {
            _answer = list;
            // The answer before comes back to be brought up to date in place by the next sale,
            // when which items it differs in is known.
            const quint64 before = std::exchange(_answerSerial, serial);
            if (_staleMoved)
                wantBack(before, *_staleMoved);
            else
                wantBack(0, {});
            forgetStale();
        }
        return list;
    });
}

QFuture<ItemList> CatalogueCache::catalog()
{
    assertThread();
    if (_pending && (_pendingGeneration != _generation || _pending->isFinished()))
        _pending.reset();
    if (_worker->isClosed())
        return failedFuture<ItemList>(std::make_exception_ptr(DatabaseClosedError()));
    // Whether anyone committed can be unknown for a moment after this worker's own commits: the
    // worker tells, behind them, and only another connection's commit has the items read again.
    if ((_answer || _stale) && !_worker->outsideCommitsSeen()) {
        return thenOn(
            _worker->run([worker = _worker](DbContext& c) { return worker->noteOutsideCommits(c); }),
            _context,
            [this](qint64 seen) {
                if (_worker->isClosed())
                    return failedFuture<ItemList>(std::make_exception_ptr(DatabaseClosedError()));
                if ((_answer || _stale) && seen != _keptSeen) {
                    ++_generation;
                    forgetKept();
                    _pending.reset();
                }
                return catalogKnown();
            })
            .unwrap();
    }
    if (!keptHolds()) {
        ++_generation;
        forgetKept();
        _pending.reset();
    }
    return catalogKnown();
}

QFuture<ItemList> CatalogueCache::catalogKnown()
{
    if (_answer)
        return QtFuture::makeReadyFuture(_answer);
    // An answer on its way since the last notice answers this call too: the items are read, or
    // copied, once however many screens ask meanwhile.
    if (_pending)
        return *_pending;
    QFuture<ItemList> answer = _stale && _staleKeys ? restocked(_generation) : loaded(_generation);
    if (!answer.isFinished()) {
        _pending = answer;
        _pendingGeneration = _generation;
    }
    return answer;
}

QFuture<ItemList> CatalogueCache::loaded(qint64 generation)
{
    struct Read {
        std::shared_ptr<ItemViews> views;
        QFuture<ItemSearchKeys> keys;
        std::shared_ptr<const CatalogIndex> index;
        qint64 seen = -1;
    };
    // The keys and the index are made with the list, on the worker and beside it on the pool: the
    // first keystroke and the first scan cost what any other does. The index is made over the
    // items as read while they are put in order (in read order their codes lie in memory as
    // read), then takes their places; the keys over the items in order, on the pool while the
    // worker reads the stock levels. The levels are asked at once, so that their read follows
    // the items' on the worker without a turn of this thread between; an answer is kept only
    // when no write was noticed meanwhile.
    QFuture<Read> reading = _worker->run([worker = _worker](DbContext& c) {
        Read read;
        read.seen = worker->noteOutsideCommits(c);
        std::shared_ptr<CatalogIndex> asRead;
        auto readAt = std::make_shared<std::vector<int>>();
        read.views = catalogue::readCatalogue(
            c, [&asRead](const ItemViews& views) { asRead = indexOf(views); }, readAt.get());
        QFuture<std::shared_ptr<const CatalogIndex>> placing
            = runOn(backgroundPool(), [asRead = std::move(asRead), readAt] {
                  placeIndex(*asRead, *readAt);
                  return std::shared_ptr<const CatalogIndex>(asRead);
              });
        // The views are only read until the keys are made: the answer takes them after.
        read.keys = runOn(backgroundPool(),
            [views = std::shared_ptr<const ItemViews>(read.views)] { return ItemSearch::keysOf(*views); });
        read.index = placing.result();
        return read;
    });
    const QFuture<StockLevelCache::StockLevels> levels = _levels->levels();
    return thenOn(reading, _context, [this, generation, levels](Read read) {
        return thenOn(levels, _context,
            [this, generation, read = std::move(read)](const StockLevelCache::StockLevels& levels) {
                return thenOn(
                    read.keys, _context, [this, generation, read, levels](const ItemSearchKeys& keys) {
                        return answerLoaded(generation, read.views, keys, read.index, read.seen, levels);
                    });
            })
            .unwrap();
    }).unwrap();
}

ItemList CatalogueCache::answerLoaded(qint64 generation, const std::shared_ptr<ItemViews>& read,
    const ItemSearchKeys& keys, const std::shared_ptr<const CatalogIndex>& index, qint64 seen,
    const std::shared_ptr<const QMap<qint64, double>>& levels)
{
    // Only the items that have moves are looked up.
    ItemViews& views = *read;
    for (ItemView& v : views)
        v.stock = v.mat.fBalance + 0.0;
    for (auto it = levels->cbegin(); it != levels->cend(); ++it) {
        const auto at = index->byMid.constFind(it.key());
        if (at != index->byMid.constEnd())
            views[size_t(*at)].stock = views[size_t(*at)].mat.fBalance + it.value();
    }
    const quint64 serial = ++_serials;
    ItemList list = answerOf(std::make_unique<Held>(std::move(views), keys), serial, _recycler);
    _catalogueKeys = { list, keys };
    if (_generation == generation && !_worker->isClosed()) {
        _answer = list;
        _answerSerial = serial;
        _index = index;
        _keptSeen = seen;
        wantBack(0, {});
        forgetStale();
    }
    return list;
}

ItemSearchKeys CatalogueCache::searchKeysOf(const ItemList& list) const
{
    assertThread();
    if (!list)
        return nullptr;
    if (!_catalogueKeys.list.expired() && _catalogueKeys.list.lock() == list)
        return _catalogueKeys.keys.lock();
    if (_otherKeys.keys && !_otherKeys.list.expired() && _otherKeys.list.lock() == list)
        return _otherKeys.keys;
    return nullptr;
}

ItemSearchKeys CatalogueCache::keysOf(const ItemList& list)
{
    if (ItemSearchKeys keys = searchKeysOf(list))
        return keys;
    _otherKeys = { list, list ? ItemSearch::keysOf(*list) : std::make_shared<const ItemKeys>() };
    return _otherKeys.keys;
}

ItemList CatalogueCache::filterItems(const ItemList& list, const QString& search, qint64 group)
{
    assertThread();
    if (search.trimmed().isEmpty() && group == 0)
        return list;
    auto kept = std::make_shared<ItemViews>();
    if (!list)
        return kept;
    const std::vector<int> rows = filterItemRows(list, search, group);
    kept->reserve(rows.size());
    for (int i : rows)
        kept->push_back((*list)[size_t(i)]);
    return kept;
}

std::vector<int> CatalogueCache::filterItemRows(const ItemList& list, const QString& search, qint64 group)
{
    assertThread();
    std::vector<int> rows;
    if (!list)
        return rows;
    const QString needle = ItemSearch::needleOf(search);
    if (needle.isEmpty())
        return ItemSearch::rows(*list, nullptr, needle, group);
    const ItemSearchKeys keys = keysOf(list);
    // A needle that extends the last one can only match among the last one's matches.
    const bool narrows = !_lastRows.list.expired() && _lastRows.list.lock() == list
        && _lastRows.group == group && needle.startsWith(_lastRows.needle);
    rows = ItemSearch::rows(*list, keys.get(), needle, group, narrows ? &_lastRows.rows : nullptr);
    _lastRows.list = list;
    _lastRows.needle = needle;
    _lastRows.group = group;
    _lastRows.rows = rows;
    return rows;
}

const ItemList& CatalogueCache::lookupList() const
{
    return _answer ? _answer : _stale;
}

QFuture<ItemViews> CatalogueCache::withStock(ItemViews found)
{
    const bool moved = std::any_of(found.begin(), found.end(),
        [this](const ItemView& v) { return !_staleMoved || _staleMoved->contains(v.mat.mid); });
    if (_answer || !moved)
        return QtFuture::makeReadyFuture(std::move(found));
    if (_staleSums) {
        // The notices brought the sums of every item moved since: answered at once.
        for (ItemView& v : found) {
            const auto sum = _staleSums->constFind(v.mat.mid);
            if (sum != _staleSums->constEnd())
                v.stock = v.mat.fBalance + *sum;
        }
        return QtFuture::makeReadyFuture(std::move(found));
    }
    // Only the items found are summed again, in a job of their own: the scan waits for no refresh
    // of the whole stock.
    QSet<qint64> mids;
    for (const ItemView& v : found)
        mids.insert(v.mat.mid);
    return thenOn(_worker->run([mids](DbContext& c) { return stock::stockSumsOf(c, mids); }), _context,
        [found = std::move(found)](const stock::StockSums& sums) {
            StockLevelCache::StockMap levels;
            stock::applyStockSums(levels, sums);
            ItemViews current = found;
            for (ItemView& v : current)
                v.stock = v.mat.fBalance + levels.value(v.mat.mid, 0.0);
            return current;
        });
}

std::optional<QFuture<ItemViews>> CatalogueCache::keptByCode(const QString& code)
{
    assertThread();
    if (_worker->isClosed() || !keptHolds())
        return std::nullopt;
    const ItemList& list = lookupList();
    if (!list)
        return std::nullopt;
    if (!_index)
        _index = indexOf(*list);
    ItemViews found;
    const auto it = _index->byCode.constFind(code);
    if (it != _index->byCode.constEnd()) {
        for (int i = *it; i >= 0; i = _index->nextOfCode[size_t(i)])
            found.push_back((*list)[size_t(i)]);
    }
    return withStock(std::move(found));
}

std::optional<QFuture<std::optional<ItemView>>> CatalogueCache::keptByMid(qint64 mid)
{
    assertThread();
    if (_worker->isClosed() || !keptHolds())
        return std::nullopt;
    const ItemList& list = lookupList();
    if (!list)
        return std::nullopt;
    if (!_index)
        _index = indexOf(*list);
    const auto it = _index->byMid.constFind(mid);
    if (it == _index->byMid.constEnd())
        return QtFuture::makeReadyFuture(std::optional<ItemView>());
    return withStock({ (*list)[size_t(*it)] }).then([](const ItemViews& found) {
        return std::optional<ItemView>(found.front());
    });
}

} // namespace tavlo::db
