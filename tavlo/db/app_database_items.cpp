// The asynchronous forms of the catalogue operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/db/item_stream.h"
#include "tavlo/db/schema/tables.h"

#include <QRegularExpression>

namespace tavlo::db {

// The list comes from the catalogue cache and not from a call issued here; it is handed out behind
// a pointer, so taking it does not copy the items.
QFuture<ItemList> AppDatabase::catalog()
{
    return _catalogue->catalog();
}

// Answers at once with what the cache holds now, for callers that cannot wait for the future of
// catalog().
ItemList AppDatabase::catalogKept()
{
    return _catalogue->keptNow();
}

QFuture<ItemViews> AppDatabase::allItems()
{
    // Dereferencing the list copies every item into a vector of the caller's own; catalog() avoids
    // that cost.
    return thenOn(catalog(), this, [](const ItemList& list) { return ItemViews(*list); });
}

// The caller owns the stream. Search and group are fixed when it is built, so a new search text
// needs a new stream.
std::unique_ptr<ItemStream> AppDatabase::watchItems(
    QObject* receiver, ItemStream::Answer onAnswer, QString search, qint64 group, ItemStream::Failure onError)
{
    auto stream = std::make_unique<ItemStream>(
        this, std::move(search), group, receiver, std::move(onAnswer), std::move(onError));
    // Started before it is handed back, so the caller does not start it again.
    stream->start();
    return stream;
}

ItemList AppDatabase::filterItems(const ItemList& list, const QString& search, qint64 group)
{
    return _catalogue->filterItems(list, search, group);
}

ItemSearchKeys AppDatabase::searchKeysOf(const ItemList& list) const
{
    return _catalogue->searchKeysOf(list);
}

std::vector<int> AppDatabase::filterItemRows(const ItemList& list, const QString& search, qint64 group)
{
    return _catalogue->filterItemRows(list, search, group);
}

QFuture<std::optional<ItemView>> AppDatabase::itemById(qint64 mid)
{
    return call<&catalogue::itemById>(mid);
}

// Tries three sources in order: a blank code is settled here, then the cache is asked, then the
// database. The trimmed text is used throughout, so " 12 " finds the same items as "12".
QFuture<ItemViews> AppDatabase::itemsByCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture(ItemViews());
    // Only an absent optional falls through to the database. A present one is final, even when the
    // list in its future is empty.
    if (std::optional<QFuture<ItemViews>> kept = _catalogue->keptByCode(trimmed))
        return *kept;
    return call<&catalogue::itemsByCode>(trimmed);
}

QFuture<std::optional<ItemView>> AppDatabase::itemByCode(const QString& code)
{
    // The continuation has no context object, so it may run on whichever thread completes the
    // future; it therefore touches nothing but its argument. When several items share the code,
    // the first in the list wins.
    return itemsByCode(code).then([](const ItemViews& found) {
        return found.empty() ? std::nullopt : std::optional<ItemView>(found.front());
    });
}

QFuture<std::optional<ItemView>> AppDatabase::itemByNumber(const QString& text)
{
    // Only ASCII digits with one optional sign count as a number: "+7" gives 7, while "12a", "1.5"
    // and a blank text give an empty answer.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    bool ok = wholeNumber.match(trimmed).hasMatch();
    // The conversion overwrites ok, because digits alone are not enough: twenty nines match the
    // pattern but overflow qint64, and end as an empty answer instead of a wrong id.
    const qint64 mid = ok ? trimmed.toLongLong(&ok) : 0;
    if (!ok)
        return QtFuture::makeReadyFuture(std::optional<ItemView>());
    if (std::optional<QFuture<std::optional<ItemView>>> kept = _catalogue->keptByMid(mid))
        return *kept;
    // Uses liveItemById where itemById() uses the catalogue function of its own name, so the two
    // methods need not agree about the same id.
    return call<&catalogue::liveItemById>(mid);
}

QFuture<qint64> AppDatabase::saveItem(
    MatsCompanion row, double salePrice, double cost, double unit2Price, double unit3Price)
{
    return call<&catalogue::saveItem>(std::move(row), salePrice, cost, unit2Price, unit3Price);
}

// An absent list and an empty list are different arguments, and both reach the catalogue as given.
QFuture<ItemUses> AppDatabase::itemUses(std::optional<std::vector<qint64>> mids)
{
    return call<&catalogue::itemUses>(std::move(mids));
}

QFuture<std::vector<qint64>> AppDatabase::deleteItems(std::vector<qint64> mids)
{
    return call<&catalogue::deleteItems>(std::move(mids));
}

QFuture<bool> AppDatabase::deleteItem(qint64 mid)
{
    return call<&catalogue::deleteItem>(mid);
}

QFuture<ItemsImportResult> AppDatabase::importItems(
    std::vector<ItemsImportRow> adds, std::vector<ItemsImportRow> updates, ItemsImportTerms terms)
{
    return call<&catalogue::importItems>(std::move(adds), std::move(updates), terms);
}

} // namespace tavlo::db
