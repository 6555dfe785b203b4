// The asynchronous forms of the catalogue operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_stream.h"
#include "tavlo/db/schema/tables.h"

#include <QRegularExpression>

namespace tavlo::db {

// Asks the one cache that catalogKept, the filters and the lookups by code and number also use, so
// their answers come from the same kept list.
QFuture<ItemList> CatalogueDb::catalog()
{
    return _db._catalogueCache->catalog();
}

ItemList CatalogueDb::catalogKept()
{
    return _db._catalogueCache->keptNow();
}

QFuture<ItemViews> CatalogueDb::allItems()
{
    // The list behind the pointer is shared with every other holder, so sorting or changing it
    // must happen on the copy made here.
    return thenOn(catalog(), &_db, [](const ItemList& list) { return ItemViews(*list); });
}

std::unique_ptr<ItemStream> CatalogueDb::watchItems(
    QObject* receiver, ItemStream::Answer onAnswer, QString search, qint64 group, ItemStream::Failure onError)
{
    // The caller owns the stream, already started when it is returned; dropping the returned
    // pointer ends the watch at once.
    auto stream = std::make_unique<ItemStream>(
        &_db, std::move(search), group, receiver, std::move(onAnswer), std::move(onError));
    stream->start();
    return stream;
}

ItemList CatalogueDb::filterItems(const ItemList& list, const QString& search, qint64 group)
{
    return _db._catalogueCache->filterItems(list, search, group);
}

ItemSearchKeys CatalogueDb::searchKeysOf(const ItemList& list) const
{
    return _db._catalogueCache->searchKeysOf(list);
}

// The positions hold for the `list` passed in and no other: after a write the next catalogue may
// have other items or another order, so keep the list together with its rows.
std::vector<int> CatalogueDb::filterItemRows(const ItemList& list, const QString& search, qint64 group)
{
    return _db._catalogueCache->filterItemRows(list, search, group);
}

QFuture<std::optional<ItemView>> CatalogueDb::itemById(qint64 mid)
{
    // The kept list has live items alone, so asking it first would miss a deleted item that this
    // lookup must still find.
    return _db.call<&catalogue::itemById>(mid);
}

QFuture<ItemViews> CatalogueDb::itemsByCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    // A blank code finds nothing, rather than the items stored without a code.
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture(ItemViews());
    // No value means that the cache cannot answer and the database must. A future it does give is
    // final, even when it holds no items.
    if (std::optional<QFuture<ItemViews>> kept = _db._catalogueCache->keptByCode(trimmed))
        return *kept;
    return _db.call<&catalogue::itemsByCode>(trimmed);
}

QFuture<std::optional<ItemView>> CatalogueDb::itemByCode(const QString& code)
{
    // Codes may be shared, and the first in MID order wins. The continuation names no context, so
    // it may run on the thread that finishes the future; it must touch nothing but its argument. A
    // failed lookup skips it and passes its exception on.
    return itemsByCode(code).then([](const ItemViews& found) {
        return found.empty() ? std::nullopt : std::optional<ItemView>(found.front());
    });
}

QFuture<std::optional<ItemView>> CatalogueDb::itemByNumber(const QString& text)
{
    // Lets through ASCII digits with at most one sign: "+12" passes, while "12.5", "1e3" and an
    // empty text do not.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    bool ok = wholeNumber.match(trimmed).hasMatch();
    // The pattern sets no limit on length, so the conversion can still fail:
    // "99999999999999999999" matches but does not fit a qint64, which clears ok and gives no item.
    const qint64 mid = ok ? trimmed.toLongLong(&ok) : 0;
    if (!ok)
        return QtFuture::makeReadyFuture(std::optional<ItemView>());
    if (std::optional<QFuture<std::optional<ItemView>>> kept = _db._catalogueCache->keptByMid(mid))
        return *kept;
    // The live lookup, unlike itemById, so that a deleted item is absent here just as it is from
    // the kept list.
    return _db.call<&catalogue::liveItemById>(mid);
}

QFuture<qint64> CatalogueDb::saveItem(
    MatsCompanion row, double salePrice, double cost, double unit2Price, double unit3Price)
{
    return _db.call<&catalogue::saveItem>(std::move(row), salePrice, cost, unit2Price, unit3Price);
}

QFuture<ItemUses> CatalogueDb::itemUses(std::optional<std::vector<qint64>> mids)
{
    return _db.call<&catalogue::itemUses>(std::move(mids));
}

QFuture<std::vector<qint64>> CatalogueDb::deleteItems(std::vector<qint64> mids)
{
    return _db.call<&catalogue::deleteItems>(std::move(mids));
}

QFuture<bool> CatalogueDb::deleteItem(qint64 mid)
{
    return _db.call<&catalogue::deleteItem>(mid);
}

QFuture<ItemsImportResult> CatalogueDb::importItems(std::shared_ptr<const std::vector<ItemsImportRow>> adds,
    std::shared_ptr<const std::vector<ItemsImportRow>> updates, ItemsImportTerms terms)
{
    // The lambda holds both pointers, so the rows outlive the caller's own hold on them until the
    // import has run. Neither pointer may be null, since both are dereferenced: pass an empty
    // vector when there is nothing to add or update. The caller must not change the rows
    // meanwhile.
    return _db.run([adds = std::move(adds), updates = std::move(updates), terms](
                       DbContext& c) { return catalogue::importItems(c, *adds, *updates, terms); });
}

} // namespace tavlo::db
