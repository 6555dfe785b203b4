// The asynchronous forms of the catalogue operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Each entry is optional, so an absent text and an empty text remain two different things on the
// way to the catalogue.
QFuture<void> AppDatabase::saveItemPictures(qint64 mid, std::vector<std::optional<QString>> texts)
{
    return call<&catalogue::saveItemPictures>(mid, std::move(texts));
}

QFuture<QStringList> AppDatabase::itemPictures(qint64 mid)
{
    return call<&catalogue::itemPictures>(mid);
}

QFuture<std::map<qint64, QStringList>> AppDatabase::allItemPictures()
{
    return call<&catalogue::allItemPictures>();
}

QFuture<std::map<qint64, QString>> AppDatabase::itemImages()
{
    return call<&catalogue::itemImages>();
}

QFuture<qint64> AppDatabase::saveXCenter(XCentersCompanion row, QStringList names)
{
    return call<&catalogue::saveXCenter>(std::move(row), std::move(names));
}

QFuture<bool> AppDatabase::deleteXCenter(qint64 id)
{
    return call<&catalogue::deleteXCenter>(id);
}

QFuture<std::vector<XCenterDef>> AppDatabase::xCenterDefs()
{
    return call<&catalogue::xCenterDefs>();
}

// The id list is parsed from the item's text on the calling thread, and only the ids go into the
// job. The item itself is not needed once this method returns.
QFuture<std::vector<XCenterDef>> AppDatabase::xCentersFor(const Mat& item)
{
    std::vector<qint64> ids = catalogue::xCenterIds(item.xCenterList);
    // An item without ids is answered by a finished future, with no database job at all.
    if (ids.empty())
        return QtFuture::makeReadyFuture(std::vector<XCenterDef>());
    return call<&catalogue::xCenterDefsOf>(ids);
}

std::unique_ptr<QueryStream<std::vector<XCenter>>> AppDatabase::watchXCenters(QObject* receiver,
    std::function<void(const std::vector<XCenter>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The watched list is the one liveXCenters gives, while xCenterDefs() uses another query and
    // another row type.
    return watch<std::vector<XCenter>>(_worker.get(), { QStringLiteral("tblXCenter") }, receiver,
        &catalogue::liveXCenters, std::move(onAnswer), std::move(onError));
}

// This and the two functions below answer directly instead of through a future, so they can be
// used where waiting is not possible.
QStringList AppDatabase::picturesOf(const MatImage& row)
{
    return catalogue::picturesOf(row);
}

std::vector<qint64> AppDatabase::xCenterIds(const QString& text)
{
    return catalogue::xCenterIds(text);
}

// Goes from ids to text, the opposite direction to xCenterIds(), which reads the text held in an
// item's xCenterList.
QString AppDatabase::xCenterListJson(const std::vector<qint64>& ids)
{
    return catalogue::xCenterListJson(ids);
}

} // namespace tavlo::db
