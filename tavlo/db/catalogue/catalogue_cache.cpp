#include "tavlo/db/catalogue/catalogue_cache.h"

#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/schema/tables.h"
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

void CatalogueCache::onTablesUpdated(const QSet<QString>& tables)
{
    assertThread();
    const bool items
        = tables.contains(QStringLiteral("tblMats")) || tables.contains(QStringLiteral("tblMatPrices"));
    if (!items && !tables.contains(QStringLiteral("tblMatMoves")))
        return;
    ++_generation;
    if (items) {
        _answer.reset();
        _index.reset();
        _stale.reset();
        _staleKeys.reset();
        return;
    }
    if (_answer) {
        _staleKeys = searchKeysOf(_answer);
        _stale = std::exchange(_answer, ItemList());
    }
}

QFuture<ItemList> CatalogueCache::restocked(qint64 generation)
{
    // The copy of a big catalogue takes tens of milliseconds: made on the pool, off the screens'
    // thread and the worker's.
    return _levels->levels()
        .then(_context,
            [base = _stale, keys = _staleKeys](const StockLevelCache::StockLevels& levels) {
                return QtConcurrent::run([base, keys, levels] {
                    auto held = std::make_shared<std::pair<ItemViews, ItemSearchKeys>>(*base, keys);
                    for (ItemView& v : held->first)
                        v.stock = v.mat.fBalance + levels->value(v.mat.mid, 0.0);
                    return ItemList(held, &held->first);
                });
            })
        .unwrap()
        .then(_context, [this, generation, keys = _staleKeys](ItemList list) {
            _catalogueKeys = { list, keys };
            if (_generation == generation && !_worker->isClosed()) {
                _answer = list;
                _stale.reset();
                _staleKeys.reset();
            }
            return list;
        });
}

QFuture<ItemList> CatalogueCache::catalog()
{
    assertThread();
    if (_worker->isClosed())
        return failedFuture<ItemList>(std::make_exception_ptr(DatabaseClosedError()));
    if (!_subscription) {
        _subscription = QObject::connect(_worker, &DbWorker::tablesUpdated, _context,
            [this](const QSet<QString>& tables) { onTablesUpdated(tables); });
    }
    if (_answer)
        return QtFuture::makeReadyFuture(_answer);
    const qint64 generation = _generation;
    if (_stale && _staleKeys)
        return restocked(generation);
    using Read = std::pair<std::shared_ptr<ItemViews>, ItemSearchKeys>;
    // The keys are made on the worker with the list: the first keystroke costs what any other does.
    return _worker
        ->run([](DbContext& c) {
            std::shared_ptr<ItemViews> views = catalogue::readCatalogue(c);
            ItemSearchKeys keys = ItemSearch::keysOf(*views);
            return Read(std::move(views), std::move(keys));
        })
        .then(_context,
            [this, generation](Read read) {
                // Read only now: every notice that arrived meanwhile has already dropped old levels.
                return _levels->levels().then(_context,
                    [this, generation, views = std::move(read.first), keys = std::move(read.second)](
                        const StockLevelCache::StockLevels& levels) {
                        for (ItemView& v : *views)
                            v.stock = v.mat.fBalance + levels->value(v.mat.mid, 0.0);
                        // The list owns its keys: they live exactly as long as it does.
                        auto held
                            = std::make_shared<std::pair<ItemViews, ItemSearchKeys>>(std::move(*views), keys);
                        ItemList list(held, &held->first);
                        _catalogueKeys = { list, held->second };
                        if (_generation == generation && !_worker->isClosed()) {
                            _answer = list;
                            _index.reset();
                            _stale.reset();
                            _staleKeys.reset();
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

const CatalogueCache::CatalogIndex& CatalogueCache::indexNow()
{
    if (!_index) {
        auto index = std::make_shared<CatalogIndex>();
        const ItemViews& list = *_answer;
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
        _index = std::move(index);
    }
    return *_index;
}

std::optional<ItemViews> CatalogueCache::keptByCode(const QString& code)
{
    assertThread();
    if (!kept())
        return std::nullopt;
    ItemViews found;
    const CatalogIndex& index = indexNow();
    const auto it = index.byCode.constFind(code);
    if (it != index.byCode.constEnd()) {
        for (int i : *it)
            found.push_back((*_answer)[size_t(i)]);
    }
    return found;
}

std::optional<std::optional<ItemView>> CatalogueCache::keptByMid(qint64 mid)
{
    assertThread();
    if (!kept())
        return std::nullopt;
    const auto& byMid = indexNow().byMid;
    const auto it = byMid.constFind(mid);
    if (it == byMid.constEnd())
        return std::optional<ItemView>();
    return std::optional<ItemView>((*_answer)[size_t(*it)]);
}

} // namespace tavlo::db
