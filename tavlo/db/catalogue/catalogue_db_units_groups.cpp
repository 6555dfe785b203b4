// The asynchronous forms of the catalogue operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

namespace {

const QString kGroupsTable = QStringLiteral("tblMatCategory");
// groupsKept and watchGroupsKept must pass the same key and table: with a different key in one of
// them, the list kept by the stream would not be the one looked up.
const QString kGroupsKey = QStringLiteral("groups");

} // namespace

// Saving a name a second time makes a second unit; unitIdByName is the way to reuse a live one.
QFuture<qint64> CatalogueDb::saveUnit(UnitsCompanion row)
{
    return _db.call<&catalogue::saveUnit>(std::move(row));
}

QFuture<qint64> CatalogueDb::unitIdByName(const QString& name)
{
    return _db.call<&catalogue::unitIdByName>(name);
}

QFuture<std::vector<Unit>> CatalogueDb::unitsList()
{
    return _db.call<&catalogue::unitsList>();
}

QFuture<std::vector<UnitOption>> CatalogueDb::unitOptions(const ItemView& item)
{
    return _db.call<&catalogue::unitOptionsOf>(item);
}

QFuture<std::vector<ItemGroup>> CatalogueDb::groupsList()
{
    return _db.call<&catalogue::groupsList>();
}

std::unique_ptr<QueryStream<std::vector<ItemGroup>>> CatalogueDb::watchGroups(QObject* receiver,
    std::function<void(const std::vector<ItemGroup>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // Runs the same query as groupsList, so the stream and the single read agree on which groups
    // there are and in what order.
    return watch<std::vector<ItemGroup>>(_db._worker.get(), { QStringLiteral("tblMatCategory") }, receiver,
        &catalogue::groupsList, std::move(onAnswer), std::move(onError));
}

std::shared_ptr<const std::vector<ItemGroup>> CatalogueDb::groupsKept()
{
    return _db._memo->keptNow<std::vector<ItemGroup>>(kGroupsKey, { kGroupsTable });
}

std::unique_ptr<QueryStream<std::vector<ItemGroup>>> CatalogueDb::watchGroupsKept(QObject* receiver,
    std::function<void(std::shared_ptr<const std::vector<ItemGroup>>)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // sameList is the comparison by which the first live answer is found equal to the kept list
    // already delivered, sparing the receiver a second call with the same groups.
    return _db._memo->keptWatch<std::vector<ItemGroup>>(kGroupsKey, { kGroupsTable }, receiver,
        &catalogue::groupsList, std::move(onAnswer), std::move(onError), &AnswerMemo::sameList<ItemGroup>);
}

std::unique_ptr<QueryStream<CatalogueDb::GroupCounts>> CatalogueDb::watchGroupItemCounts(QObject* receiver,
    std::function<void(const GroupCounts&)> onAnswer, bool goodsOnly,
    std::function<void(std::exception_ptr)> onError)
{
    // Counts follow writes to tblMats, so renaming a group brings no new answer. goodsOnly is
    // captured by value because the query runs again long after this call has returned; it stays
    // fixed for the stream's life, and changing it takes a new stream.
    return watch<GroupCounts>(
        _db._worker.get(), { QStringLiteral("tblMats") }, receiver,
        [goodsOnly](DbContext& c) { return catalogue::groupItemCounts(c, goodsOnly); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<qint64> CatalogueDb::saveGroup(MatCategoriesCompanion row)
{
    return _db.call<&catalogue::saveGroup>(std::move(row));
}

QFuture<void> CatalogueDb::deleteGroup(qint64 id)
{
    return _db.call<&catalogue::deleteGroup>(id);
}

QFuture<void> CatalogueDb::reorderGroups(std::vector<qint64> ids)
{
    return _db.call<&catalogue::reorderGroups>(std::move(ids));
}

// None must not be turned into 0 before filtering: filterItems takes 0 as all items and -1 as
// those without a group.
QFuture<std::optional<qint64>> CatalogueDb::groupIdByName(const QString& name)
{
    return _db.call<&catalogue::groupIdByName>(name);
}

// Uses units the caller has already read, so one unitsList can serve many items, where the other
// overload makes a database call for each.
std::vector<UnitOption> CatalogueDb::unitOptions(const ItemView& item, const std::vector<Unit>& units)
{
    return catalogue::unitOptions(item, units);
}

} // namespace tavlo::db
