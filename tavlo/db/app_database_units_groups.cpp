// Units of measure and item groups.
#include "tavlo/db/app_database.h"

#include <unordered_map>

namespace tavlo::db {

namespace {

const QString kUnits = QStringLiteral("tblUnits");
const QString kGroups = QStringLiteral("tblMatCategory");
const QString kMats = QStringLiteral("tblMats");

} // namespace

// ---- Units

qint64 AppDatabase::saveUnit(DbContext& c, UnitsCompanion row)
{
    if (!row.guid.hasValue())
        row.guid = newGuid();
    return insertRow(c, row);
}

QFuture<qint64> AppDatabase::saveUnit(UnitsCompanion row)
{
    return _worker->run([row = std::move(row)](DbContext& c) { return saveUnit(c, row); });
}

qint64 AppDatabase::unitIdByName(DbContext& c, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const SqlValue found = c.scalar(QStringLiteral("SELECT UID FROM tblUnits WHERE IsDelete = 0 AND (ANa = "
                                                   "?1 OR ENa = ?1) ORDER BY UID ASC LIMIT 1"),
        { trimmed });
    if (!found.isNull())
        return found.toInt();
    UnitsCompanion unit;
    unit.aNa = trimmed;
    return saveUnit(c, unit);
}

QFuture<qint64> AppDatabase::unitIdByName(const QString& name)
{
    return _worker->run([name](DbContext& c) { return unitIdByName(c, name); });
}

std::vector<Unit> AppDatabase::unitsList(DbContext& c)
{
    return selectRows<UnitsTable>(
        c, QStringLiteral("SELECT * FROM tblUnits WHERE IsDelete = 0 ORDER BY ANa ASC"));
}

QFuture<std::vector<Unit>> AppDatabase::unitsList()
{
    return _worker->run([](DbContext& c) { return unitsList(c); });
}

std::vector<UnitOption> AppDatabase::unitOptions(const ItemView& item, const std::vector<Unit>& units)
{
    std::unordered_map<qint64, QString> names;
    for (const Unit& u : units)
        names.emplace(u.uid, u.aNa);
    auto nameOf = [&](const std::optional<qint64>& uid) {
        if (!uid)
            return QString();
        const auto it = names.find(*uid);
        return it == names.end() ? QString() : it->second;
    };
    const Mat& m = item.mat;
    const MatPrice& p = item.price;
    std::vector<UnitOption> options;
    options.push_back({ 1, m.uid, nameOf(m.uid), 1.0, p.price4 });
    if (m.uid2 && m.cu2 > 0)
        options.push_back({ 2, m.uid2, nameOf(m.uid2), m.cu2, p.priceU1 > 0 ? p.priceU1 : p.price4 * m.cu2 });
    if (m.uid3 && m.cu3 > 0)
        options.push_back({ 3, m.uid3, nameOf(m.uid3), m.cu3, p.priceU2 > 0 ? p.priceU2 : p.price4 * m.cu3 });
    return options;
}

QFuture<std::vector<UnitOption>> AppDatabase::unitOptions(const ItemView& item)
{
    return _worker->run([item](DbContext& c) { return unitOptions(item, unitsList(c)); });
}

// ---- Groups

QString AppDatabase::_groupsQuery()
{
    return QStringLiteral("SELECT * FROM tblMatCategory WHERE IsDelete = 0 ORDER BY Ord ASC, ANa ASC");
}

std::vector<ItemGroup> AppDatabase::groupsList(DbContext& c)
{
    return selectRows<MatCategoriesTable>(c, _groupsQuery());
}

QFuture<std::vector<ItemGroup>> AppDatabase::groupsList()
{
    return _worker->run([](DbContext& c) { return groupsList(c); });
}

std::unique_ptr<QueryStream<std::vector<ItemGroup>>> AppDatabase::watchGroups(QObject* receiver,
    std::function<void(const std::vector<ItemGroup>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<ItemGroup>>(
        _worker.get(), { kGroups }, receiver, [](DbContext& c) { return groupsList(c); }, std::move(onAnswer),
        std::move(onError));
}

std::unique_ptr<QueryStream<AppDatabase::GroupCounts>> AppDatabase::watchGroupItemCounts(QObject* receiver,
    std::function<void(const GroupCounts&)> onAnswer, bool goodsOnly,
    std::function<void(std::exception_ptr)> onError)
{
    const QString sql
        = QStringLiteral("SELECT IFNULL(CATID, -1) AS g, COUNT(*) AS n FROM tblMats WHERE IsDelete = 0")
        + (goodsOnly ? QStringLiteral(" AND IFNULL(IsMat, 1) <> 11") : QString())
        + QStringLiteral(" GROUP BY IFNULL(CATID, -1)");
    return watch<GroupCounts>(
        _worker.get(), { kMats }, receiver,
        [sql](DbContext& c) {
            GroupCounts counts;
            for (const SqlRow& row : c.select(sql))
                counts[row.value(QStringLiteral("g")).toInt()] = row.value(QStringLiteral("n")).toInt();
            return counts;
        },
        std::move(onAnswer), std::move(onError));
}

qint64 AppDatabase::saveGroup(DbContext& c, MatCategoriesCompanion row)
{
    if (row.catId.hasValue()) {
        const qint64 id = row.catId.value();
        row.catId = Field<qint64>::absent();
        row.updatedAt = QDateTime::currentDateTime();
        updateRows(c, row, QStringLiteral("CATID = ?"), { id });
        return id;
    }
    const auto next = c.selectFirst(QStringLiteral("SELECT IFNULL(MAX(CAST(CATNum AS INTEGER)), 0) + 1 AS n, "
                                                   "IFNULL(MAX(Ord), 0) + 1 AS o FROM tblMatCategory"));
    if (!row.guid.hasValue())
        row.guid = newGuid();
    if (row.catNum.isAbsent())
        row.catNum = QString::number(next->value(QStringLiteral("n")).toInt(1));
    if (row.ord.isAbsent())
        row.ord = next->value(QStringLiteral("o")).toInt(1);
    return insertRow(c, row);
}

QFuture<qint64> AppDatabase::saveGroup(MatCategoriesCompanion row)
{
    return _worker->run([row = std::move(row)](DbContext& c) { return saveGroup(c, row); });
}

QFuture<void> AppDatabase::deleteGroup(qint64 id)
{
    return _worker->transaction([id](DbContext& c) {
        const QDateTime now = QDateTime::currentDateTime();
        c.execute(QStringLiteral("UPDATE tblMats SET CATID = NULL, UpdatedAt = ? WHERE CATID = ?"),
            { now, id }, { kMats });
        c.execute(QStringLiteral("UPDATE tblMatCategory SET IsDelete = 1, UpdatedAt = ? WHERE CATID = ?"),
            { now, id }, { kGroups });
    });
}

QFuture<void> AppDatabase::reorderGroups(std::vector<qint64> ids)
{
    return _worker->transaction([ids = std::move(ids)](DbContext& c) {
        for (size_t i = 0; i < ids.size(); ++i) {
            c.execute(QStringLiteral("UPDATE tblMatCategory SET Ord = ? WHERE CATID = ?"),
                { qint64(i + 1), ids[i] }, { kGroups });
        }
    });
}

std::optional<qint64> AppDatabase::groupIdByName(DbContext& c, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const SqlValue found = c.scalar(QStringLiteral("SELECT CATID FROM tblMatCategory WHERE IsDelete = 0 AND "
                                                   "(ANa = ?1 OR ENa = ?1) ORDER BY CATID ASC LIMIT 1"),
        { trimmed });
    if (!found.isNull())
        return found.toInt();
    MatCategoriesCompanion group;
    group.aNa = trimmed;
    return saveGroup(c, group);
}

QFuture<std::optional<qint64>> AppDatabase::groupIdByName(const QString& name)
{
    return _worker->run([name](DbContext& c) { return groupIdByName(c, name); });
}

} // namespace tavlo::db
