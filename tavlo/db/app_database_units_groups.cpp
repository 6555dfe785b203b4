// The asynchronous forms of the catalogue operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

namespace {

// Table and key are shared by groupsKept() and watchGroupsKept(). The two must use the same pair,
// or the first would not find the list that the second keeps.
const QString kGroupsTable = QStringLiteral("tblMatCategory");
const QString kGroupsKey = QStringLiteral("groups");

} // namespace

QFuture<qint64> AppDatabase::saveUnit(UnitsCompanion row)
{
    return call<&catalogue::saveUnit>(std::move(row));
}

// Answers a plain id, whereas groupIdByName() answers an optional, so the two need different
// handling of the result.
QFuture<qint64> AppDatabase::unitIdByName(const QString& name)
{
    return call<&catalogue::unitIdByName>(name);
}

QFuture<std::vector<Unit>> AppDatabase::unitsList()
{
    return call<&catalogue::unitsList>();
}

// This form goes through a call and needs only the item. The overload that also takes the units
// answers directly, which suits a caller that already has the list from unitsList().
QFuture<std::vector<UnitOption>> AppDatabase::unitOptions(const ItemView& item)
{
    return call<&catalogue::unitOptionsOf>(item);
}

QFuture<std::vector<ItemGroup>> AppDatabase::groupsList()
{
    return call<&catalogue::groupsList>();
}

std::unique_ptr<QueryStream<std::vector<ItemGroup>>> AppDatabase::watchGroups(QObject* receiver,
    std::function<void(const std::vector<ItemGroup>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // This stream does not go through the memo and hands its answer over by reference;
    // watchGroupsKept() runs the same query but hands over a shared list.
    return watch<std::vector<ItemGroup>>(_worker.get(), { QStringLiteral("tblMatCategory") }, receiver,
        &catalogue::groupsList, std::move(onAnswer), std::move(onError));
}

// Gives the kept list without a future. The pointer is null when the memo has nothing to give, so
// test it before use.
std::shared_ptr<const std::vector<ItemGroup>> AppDatabase::groupsKept()
{
    return _memo->keptNow<std::vector<ItemGroup>>(kGroupsKey, { kGroupsTable });
}

std::unique_ptr<QueryStream<std::vector<ItemGroup>>> AppDatabase::watchGroupsKept(QObject* receiver,
    std::function<void(std::shared_ptr<const std::vector<ItemGroup>>)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The query is the one behind groupsList(), and sameList is the memo's means of comparing two
    // lists of groups. A new field in ItemGroup should be checked against that comparison.
    return _memo->keptWatch<std::vector<ItemGroup>>(kGroupsKey, { kGroupsTable }, receiver,
        &catalogue::groupsList, std::move(onAnswer), std::move(onError), &AnswerMemo::sameList<ItemGroup>);
}

std::unique_ptr<QueryStream<AppDatabase::GroupCounts>> AppDatabase::watchGroupItemCounts(QObject* receiver,
    std::function<void(const GroupCounts&)> onAnswer, bool goodsOnly,
    std::function<void(std::exception_ptr)> onError)
{
    // The flag is captured by value because the query can run after this method has returned. Only
    // tblMats is named, so the stream is tied to the items and not to the group table.
    return watch<GroupCounts>(
        _worker.get(), { QStringLiteral("tblMats") }, receiver,
        [goodsOnly](DbContext& c) { return catalogue::groupItemCounts(c, goodsOnly); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<qint64> AppDatabase::saveGroup(MatCategoriesCompanion row)
{
    return call<&catalogue::saveGroup>(std::move(row));
}

QFuture<void> AppDatabase::deleteGroup(qint64 id)
{
    return call<&catalogue::deleteGroup>(id);
}

// The order of the ids is the information here, so the vector must be passed on unsorted.
QFuture<void> AppDatabase::reorderGroups(std::vector<qint64> ids)
{
    return call<&catalogue::reorderGroups>(std::move(ids));
}

QFuture<std::optional<qint64>> AppDatabase::groupIdByName(const QString& name)
{
    return call<&catalogue::groupIdByName>(name);
}

// Works on the given units alone and returns at once, so the result is only as current as that
// list.
std::vector<UnitOption> AppDatabase::unitOptions(const ItemView& item, const std::vector<Unit>& units)
{
    return catalogue::unitOptions(item, units);
}

} // namespace tavlo::db
