// The asynchronous forms of the catalogue operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<void> CatalogueDb::saveItemPictures(qint64 mid, std::vector<std::optional<QString>> texts)
{
    return _db.call<&catalogue::saveItemPictures>(mid, std::move(texts));
}

QFuture<QStringList> CatalogueDb::itemPictures(qint64 mid)
{
    return _db.call<&catalogue::itemPictures>(mid);
}

// One call serves a whole list of items, where itemPictures would need one for each.
QFuture<std::map<qint64, QStringList>> CatalogueDb::allItemPictures()
{
    return _db.call<&catalogue::allItemPictures>();
}

QFuture<std::map<qint64, QString>> CatalogueDb::itemImages()
{
    return _db.call<&catalogue::itemImages>();
}

QFuture<qint64> CatalogueDb::saveXCenter(XCentersCompanion row, QStringList names)
{
    return _db.call<&catalogue::saveXCenter>(std::move(row), std::move(names));
}

QFuture<bool> CatalogueDb::deleteXCenter(qint64 id)
{
    return _db.call<&catalogue::deleteXCenter>(id);
}

QFuture<std::vector<XCenterDef>> CatalogueDb::xCenterDefs()
{
    return _db.call<&catalogue::xCenterDefs>();
}

QFuture<std::vector<XCenterDef>> CatalogueDb::xCentersFor(const Mat& item)
{
    // Read from the item as the caller holds it, not from its stored row: a list changed in memory
    // counts before it is saved, and an outdated item gives outdated attributes.
    std::vector<qint64> ids = catalogue::xCenterIds(item.xCenterList);
    // An item that names no attributes is answered without a trip to the worker.
    if (ids.empty())
        return QtFuture::makeReadyFuture(std::vector<XCenterDef>());
    return _db.call<&catalogue::xCenterDefsOf>(ids);
}

std::unique_ptr<QueryStream<std::vector<XCenter>>> CatalogueDb::watchXCenters(QObject* receiver,
    std::function<void(const std::vector<XCenter>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // Watches tblXCenter alone, so a write that touches only another table brings no new answer.
    // The rows come without their choices; a receiver that needs those asks xCenterDefs.
    return watch<std::vector<XCenter>>(_db._worker.get(), { QStringLiteral("tblXCenter") }, receiver,
        &catalogue::liveXCenters, std::move(onAnswer), std::move(onError));
}

// Like the two static functions below, works on its argument alone and answers at once on the
// calling thread, with no AppDatabase needed.
QStringList CatalogueDb::picturesOf(const MatImage& row)
{
    return catalogue::picturesOf(row);
}

// The same parser that xCentersFor uses, so both read an item's list alike.
std::vector<qint64> CatalogueDb::xCenterIds(const QString& text)
{
    return catalogue::xCenterIds(text);
}

QString CatalogueDb::xCenterListJson(const std::vector<qint64>& ids)
{
    return catalogue::xCenterListJson(ids);
}

} // namespace tavlo::db
