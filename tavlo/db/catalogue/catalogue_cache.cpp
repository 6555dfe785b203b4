#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_level_cache.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace tavlo::db {

CatalogueCache::CatalogueCache(DbWorker* worker, QObject* context, StockLevelCache* levels)
    : _worker(worker)
    , _context(context)
    , _levels(levels)
    , _thread(QThread::currentThread())
{
    _subscription = QObject::connect(_worker, &DbWorker::committed, _context,
        [this](
            const QSet<QString>& tables, const DbContext::ChangedKeys& keys) { onCommitted(tables, keys); });
}

CatalogueCache::~CatalogueCache()
{
    QObject::disconnect(_subscription);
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
        _answer.reset();
        _index.reset();
        _spare.reset();
        _makingFrom = nullptr;
        _stale.reset();
        _staleKeys.reset();
        _staleMoved.reset();
        _staleSums.reset();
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

std::shared_ptr<const CatalogueCache::CatalogIndex> CatalogueCache::indexOf(const ItemViews& list)
{
    auto index = std::make_shared<CatalogIndex>();
    index->byCode.reserve(qsizetype(list.size()));
    index->byMid.reserve(qsizetype(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        index->byCode[list[size_t(i)].mat.code].push_back(i);
        index->byMid.insert(list[size_t(i)].mat.mid, i);
    }
    for (auto& positions : index->byCode) {
        if (positions.size() > 1) {
            std::sort(positions.begin(), positions.end(),
                [&](int a, int b) { return list[size_t(a)].mat.mid < list[size_t(b)].mat.mid; });
        }
    }
    return index;
}

void CatalogueCache::retire(ItemList list)
{
    // The last hold of a big catalogue lets go of every item: on the pool, off the screens' thread.
    if (list && list.use_count() == 1) {
        const QFuture<void> released
            = QtConcurrent::run(&backgroundPool(), [list = std::move(list)]() mutable { list.reset(); });
        Q_UNUSED(released);
    }
}

bool CatalogueCache::spareFree() const
{
    const ItemList& kept = lookupList();
    return kept && _spare && _spare.use_count() == 1 && _spare->size() == kept->size();
}

void CatalogueCache::prepareSpare()
{
    const ItemList source = lookupList();
    if (!source || spareFree() || _makingFrom == source.get())
        return;
    _makingFrom = source.get();
    _spareMaking = thenOn(QtConcurrent::run(&backgroundPool(),
                              [source] { return ItemList(std::make_shared<ItemViews>(*source)); }),
        _context, [this, source](QFuture<ItemList> made) {
            if (_makingFrom == source.get())
                _makingFrom = nullptr;
            ItemList copy;
            try {
                copy = made.result();
            } catch (...) {
                // Without a spare the next sale makes its own copy.
                return;
            }
            // It is the spare only while its items are the ones kept.
            if (_answer != source && _stale != source)
                return retire(std::move(copy));
            retire(std::exchange(_spare, std::move(copy)));
            _spareMoved.clear();
        });
}

void CatalogueCache::prepareSpareLater()
{
    // Whoever re-asked on the notice takes the new answer on the next turn, letting go of the one
    // before; a spare still held after that stays held (a screen keeping its own), and is replaced.
    QMetaObject::invokeMethod(
        _context,
        [this] {
            QMetaObject::invokeMethod(
                _context, [this] { prepareSpare(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QFuture<ItemList> CatalogueCache::restocked(qint64 generation)
{
    // The copy of a big catalogue takes milliseconds: made on the pool, off the screens' thread
    // and the worker's. Only the items that moved take their stock again, when they are known;
    // when the notices brought their sums too, nothing is asked of the worker.
    if (_staleSums && _staleMoved && _index && spareFree()) {
        // The answer before the last one, held by no one else now: it takes, in place, the stock of
        // the items moved since it was answered, instead of a copy of every item being made. Only
        // this thread could reach it again; it was made as a plain list, so it may change.
        auto& views = const_cast<ItemViews&>(*_spare);
        const auto at = [this](qint64 mid) {
            const auto found = _index->byMid.constFind(mid);
            return found == _index->byMid.constEnd() ? -1 : *found;
        };
        for (const qint64 mid : std::as_const(_spareMoved)) {
            if (const int i = at(mid); i >= 0 && !_staleSums->contains(mid))
                views[size_t(i)].stock = (*_stale)[size_t(i)].stock;
        }
        for (auto it = _staleSums->cbegin(); it != _staleSums->cend(); ++it) {
            if (const int i = at(it.key()); i >= 0)
                views[size_t(i)].stock = views[size_t(i)].mat.fBalance + it.value();
        }
        ItemList list = std::exchange(_spare, ItemList());
        _catalogueKeys = { list, _staleKeys };
        _answer = list;
        _spare = std::exchange(_stale, ItemList());
        _spareMoved = *_staleMoved;
        _staleKeys.reset();
        _staleMoved.reset();
        _staleSums.reset();
        prepareSpareLater();
        return QtFuture::makeReadyFuture(list);
    }
    if (_staleSums && _staleMoved && _index && _makingFrom == _stale.get()) {
        // A spare of these items is on its way: waiting for it costs less than a copy of its own.
        return thenOn(_spareMaking, _context, [this](const QFuture<void>&) { return catalog(); }).unwrap();
    }
    QFuture<ItemList> copied;
    if (_staleSums && _index) {
        copied = QtConcurrent::run(
            &backgroundPool(), [base = _stale, keys = _staleKeys, index = _index, sums = *_staleSums] {
                auto held = std::make_shared<std::pair<ItemViews, ItemSearchKeys>>(*base, keys);
                ItemViews& views = held->first;
                for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                    const auto at = index->byMid.constFind(it.key());
                    if (at != index->byMid.constEnd())
                        views[size_t(*at)].stock = views[size_t(*at)].mat.fBalance + it.value();
                }
                return ItemList(held, &views);
            });
    } else {
        copied = thenOn(_levels->levels(), _context,
            [base = _stale, keys = _staleKeys, index = _index, moved = _staleMoved](
                const StockLevelCache::StockLevels& levels) {
                return QtConcurrent::run(&backgroundPool(), [base, keys, index, moved, levels] {
                    auto held = std::make_shared<std::pair<ItemViews, ItemSearchKeys>>(*base, keys);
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
                    return ItemList(held, &views);
                });
            }).unwrap();
    }
    return thenOn(copied, _context, [this, generation, keys = _staleKeys](ItemList list) {
        _catalogueKeys = { list, keys };
        if (_generation == generation && !_worker->isClosed()) {
            _answer = list;
            // The answer before stays as the spare the next sale may bring up to date in place,
            // when which items it differs in is known.
            if (_staleMoved) {
                retire(std::exchange(_spare, std::exchange(_stale, ItemList())));
                _spareMoved = *_staleMoved;
            } else {
                retire(std::exchange(_spare, ItemList()));
                retire(std::exchange(_stale, ItemList()));
            }
            _staleKeys.reset();
            _staleMoved.reset();
            _staleSums.reset();
            prepareSpareLater();
        }
        return list;
    });
}

QFuture<ItemList> CatalogueCache::catalog()
{
    assertThread();
    if (_worker->isClosed())
        return failedFuture<ItemList>(std::make_exception_ptr(DatabaseClosedError()));
    if (_answer)
        return QtFuture::makeReadyFuture(_answer);
    const qint64 generation = _generation;
    if (_stale && _staleKeys)
        return restocked(generation);
    struct Read {
        std::shared_ptr<ItemViews> views;
        std::shared_ptr<ItemViews> spare;
        ItemSearchKeys keys;
        std::shared_ptr<const CatalogIndex> index;
    };
    // The keys, the index and the spare are made with the list, on the worker and beside it on the
    // pool: the first keystroke, the first scan and the first sale cost what any other does.
    return thenOn(_worker->run([](DbContext& c) {
        Read read;
        read.views = catalogue::readCatalogue(c);
        QFuture<std::shared_ptr<const CatalogIndex>> indexing
            = QtConcurrent::run(&backgroundPool(), [views = read.views] { return indexOf(*views); });
        QFuture<std::shared_ptr<ItemViews>> copying = QtConcurrent::run(
            &backgroundPool(), [views = read.views] { return std::make_shared<ItemViews>(*views); });
        read.keys = ItemSearch::keysOf(*read.views);
        read.index = indexing.result();
        read.spare = copying.result();
        return read;
    }),
        _context,
        [this, generation](Read read) {
            // Read only now: every notice that arrived meanwhile has already dropped old levels.
            return thenOn(_levels->levels(), _context,
                [this, generation, read = std::move(read)](
                    const StockLevelCache::StockLevels& levels) mutable {
                    ItemViews& views = *read.views;
                    ItemViews& spare = *read.spare;
                    for (size_t i = 0; i < views.size(); ++i) {
                        ItemView& v = views[i];
                        v.stock = v.mat.fBalance + levels->value(v.mat.mid, 0.0);
                        spare[i].stock = v.stock;
                    }
                    // The list owns its keys: they live exactly as long as it does.
                    auto held = std::make_shared<std::pair<ItemViews, ItemSearchKeys>>(
                        std::move(*read.views), read.keys);
                    ItemList list(held, &held->first);
                    _catalogueKeys = { list, held->second };
                    if (_generation == generation && !_worker->isClosed()) {
                        _answer = list;
                        _index = read.index;
                        retire(std::exchange(_spare, std::move(read.spare)));
                        _spareMoved.clear();
                        _makingFrom = nullptr;
                        _stale.reset();
                        _staleKeys.reset();
                        _staleMoved.reset();
                        _staleSums.reset();
                    } else {
                        retire(std::move(read.spare));
                    }
                    return list;
                });
        })
        .unwrap();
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
    const ItemList& list = lookupList();
    if (!list || _worker->isClosed())
        return std::nullopt;
    if (!_index)
        _index = indexOf(*list);
    ItemViews found;
    const auto it = _index->byCode.constFind(code);
    if (it != _index->byCode.constEnd()) {
        for (int i : *it)
            found.push_back((*list)[size_t(i)]);
    }
    return withStock(std::move(found));
}

std::optional<QFuture<std::optional<ItemView>>> CatalogueCache::keptByMid(qint64 mid)
{
    assertThread();
    const ItemList& list = lookupList();
    if (!list || _worker->isClosed())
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
