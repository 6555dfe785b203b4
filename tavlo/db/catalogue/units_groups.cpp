// Units of measure and item groups.
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/schema/tables.h"

#include <unordered_map>

namespace tavlo::db::catalogue {

namespace {

const QString kUnits = QStringLiteral("tblUnits");
const QString kGroups = QStringLiteral("tblMatCategory");
const QString kGroupItems = QStringLiteral("tblMats");

} // namespace

// ---- Units

qint64 saveUnit(DbContext& c, UnitsCompanion row)
{
    if (!row.guid.hasValue())
        row.guid = newGuid();
    return insertRow(c, row);
}

// Returns 0 for a blank name. A name found nowhere among the live units is added as a new unit, so
// a lookup can write.
qint64 unitIdByName(DbContext& c, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // ?1 stands in two places but counts as one parameter, so a single value is bound. The lowest
    // UID wins when several units match.
    const SqlValue found = c.scalar(QStringLiteral("SELECT UID FROM tblUnits WHERE IsDelete = 0 AND (ANa = "
                                                   "?1 OR ENa = ?1) ORDER BY UID ASC LIMIT 1"),
        { trimmed });
    if (!found.isNull())
        return found.toInt();
    UnitsCompanion unit;
    unit.aNa = trimmed;
    return saveUnit(c, unit);
}

std::vector<Unit> unitsList(DbContext& c)
{
    return selectRows<UnitsTable>(
        c, QStringLiteral("SELECT * FROM tblUnits WHERE IsDelete = 0 ORDER BY ANa ASC"));
}

// The main unit comes first, with factor 1 and even without a name. The second and third are
// listed only when they are set and have a positive factor. Their own price is used when above
// zero, otherwise it is derived: price4 of 2.5 and a factor of 12 give 30.
std::vector<UnitOption> unitOptions(const ItemView& item, const std::vector<Unit>& units)
{
    std::unordered_map<qint64, QString> names;
    for (const Unit& u : units)
        names.emplace(u.uid, u.aNa);
    // Gives an empty name both for no unit and for one missing from `units`, as a deleted unit is
    // when the list comes from unitsList.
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

std::vector<UnitOption> unitOptionsOf(DbContext& c, const ItemView& item)
{
    return unitOptions(item, unitsList(c));
}

// ---- Groups

QString groupsQuery()
{
    return QStringLiteral("SELECT * FROM tblMatCategory WHERE IsDelete = 0 ORDER BY Ord ASC, ANa ASC");
}

std::vector<ItemGroup> groupsList(DbContext& c)
{
    return selectRows<MatCategoriesTable>(c, groupsQuery());
}

qint64 saveGroup(DbContext& c, MatCategoriesCompanion row)
{
    if (row.catId.hasValue()) {
        const qint64 id = row.catId.value();
        row.catId = Field<qint64>::absent();
        row.updatedAt = QDateTime::currentDateTime();
        updateRows(c, row, QStringLiteral("CATID = ?"), { id });
        return id;
    }
    // CATNum is cast so that 10 ranks above 9, which a comparison as text would reverse. Deleted
    // groups count as well. An aggregate without GROUP BY yields one row even on an empty table,
    // so `next` has a value.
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

void deleteGroup(DbContext& c, qint64 id)
{
    c.transaction([&] {
        const QDateTime now = QDateTime::currentDateTime();
        // Items are detached in the same transaction that marks the group, so none is left
        // pointing at a deleted group. groupItemCounts then counts them under -1.
        c.execute(QStringLiteral("UPDATE tblMats SET CATID = NULL, UpdatedAt = ? WHERE CATID = ?"),
            { now, id }, { kGroupItems });
        c.execute(QStringLiteral("UPDATE tblMatCategory SET IsDelete = 1, UpdatedAt = ? WHERE CATID = ?"),
            { now, id }, { kGroups });
    });
}

// Order starts at 1: ids {7, 3} give group 7 Ord 1 and group 3 Ord 2. Groups not listed keep their
// old Ord and may tie with these; groupsQuery then sorts by name.
void reorderGroups(DbContext& c, std::vector<qint64> ids)
{
    c.transaction([&] {
        for (size_t i = 0; i < ids.size(); ++i) {
            c.execute(QStringLiteral("UPDATE tblMatCategory SET Ord = ? WHERE CATID = ?"),
                { qint64(i + 1), ids[i] }, { kGroups });
        }
    });
}

// Returns no value for a blank name; otherwise it finds the live group with the lowest id, or
// creates one through saveGroup.
std::optional<qint64> groupIdByName(DbContext& c, const QString& name)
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

std::map<qint64, qint64> groupItemCounts(DbContext& c, bool goodsOnly)
{
    // Items without a group are counted under -1, and a group without items has no entry. IFNULL
    // on IsMat keeps rows where it is NULL, which a bare <> would drop.
    const QString sql
        = QStringLiteral("SELECT IFNULL(CATID, -1) AS g, COUNT(*) AS n FROM tblMats WHERE IsDelete = 0")
        + (goodsOnly ? QStringLiteral(" AND IFNULL(IsMat, 1) <> 11") : QString())
        + QStringLiteral(" GROUP BY IFNULL(CATID, -1)");
    std::map<qint64, qint64> counts;
    for (const SqlRow& row : c.select(sql))
        counts[row.value(QStringLiteral("g")).toInt()] = row.value(QStringLiteral("n")).toInt();
    return counts;
}

} // namespace tavlo::db::catalogue
