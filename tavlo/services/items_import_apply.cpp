// The writing of an items import plan, item after item.
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/settings.h"

#include <QHash>

#include <memory>

namespace tavlo {

namespace {

// What the settings say for new items, read once before the writing starts.
struct ItemsApplyTerms {
    std::optional<qint64> defaultUnit;
    double saleTax = 0.0;
    double purchaseTax = 0.0;
};

// Units and groups by the names of one import, each looked up or made once.
class ItemsApplyNames {
public:
    explicit ItemsApplyNames(db::DbContext& c)
        : _c(c)
    {
    }
    std::optional<qint64> unit(const QString& name)
    {
        if (name.isEmpty())
            return std::nullopt;
        auto at = _units.constFind(name);
        if (at == _units.constEnd())
            at = _units.insert(name, db::catalogue::unitIdByName(_c, name));
        return *at > 0 ? std::optional<qint64>(*at) : std::nullopt;
    }
    std::optional<qint64> group(const QString& name)
    {
        if (name.isEmpty())
            return std::nullopt;
        auto at = _groups.constFind(name);
        if (at == _groups.constEnd())
            at = _groups.insert(name, db::catalogue::groupIdByName(_c, name));
        return *at;
    }

private:
    db::DbContext& _c;
    QHash<QString, qint64> _units;
    QHash<QString, std::optional<qint64>> _groups;
};

void itemsApplyAdd(
    db::DbContext& c, const ImportRow& row, const ItemsApplyTerms& terms, ItemsApplyNames& names)
{
    std::optional<qint64> unit = names.unit(row.unit);
    if (!unit)
        unit = terms.defaultUnit;
    db::MatsCompanion mat;
    mat.code = row.code;
    mat.aNa = row.name;
    mat.eNa = row.nameEn;
    mat.uid = unit;
    mat.catId = names.group(row.group);
    mat.isMat = 1;
    mat.fBalance = row.opening.value_or(0.0);
    mat.scaleItem = row.byWeight == true ? 1 : 0;
    mat.taxRate = terms.saleTax;
    mat.taxRate2 = terms.purchaseTax;
    db::catalogue::saveItem(c, std::move(mat), row.sale.value_or(0.0), row.buy.value_or(0.0), 0.0, 0.0);
}

// Only what the row gives changes; the opening quantity, the tax rates and the kind stay.
void itemsApplyUpdate(db::DbContext& c, const ImportRow& row, ItemsApplyNames& names)
{
    const db::ItemView& item = *row.existing;
    db::MatsCompanion mat;
    mat.mid = item.mat.mid;
    mat.guid = item.mat.guid;
    mat.code = row.code.isEmpty() ? item.mat.code : row.code;
    mat.aNa = row.name.isEmpty() ? item.mat.aNa : row.name;
    mat.eNa = row.nameEn.isEmpty() ? item.mat.eNa : row.nameEn;
    mat.uid = row.unit.isEmpty() ? item.mat.uid : names.unit(row.unit);
    if (row.byWeight)
        mat.scaleItem = *row.byWeight ? 1 : 0;
    if (!row.group.isEmpty())
        mat.catId = names.group(row.group);
    db::catalogue::saveItem(c, std::move(mat), row.sale.value_or(item.price.price4),
        row.buy.value_or(item.price.price3), item.price.priceU1, item.price.priceU2);
}

ImportResult itemsApply(db::DbContext& c, const ImportPlan& plan, const ItemsApplyTerms& terms)
{
    ImportResult result;
    const auto unitsBefore = db::catalogue::unitsList(c).size();
    const auto groupsBefore = db::catalogue::groupsList(c).size();
    ItemsApplyNames names(c);
    for (const ImportRow& row : plan.adds) {
        itemsApplyAdd(c, row, terms, names);
        ++result.added;
    }
    for (const ImportRow& row : plan.updates) {
        if (!row.existing)
            continue;
        itemsApplyUpdate(c, row, names);
        ++result.updated;
    }
    result.unitsCreated = int(db::catalogue::unitsList(c).size()) - int(unitsBefore);
    result.groupsCreated = int(db::catalogue::groupsList(c).size()) - int(groupsBefore);
    return result;
}

} // namespace

QFuture<ImportResult> CsvImport::apply(db::AppDatabase& database, const Settings& settings, ImportPlan plan)
{
    ItemsApplyTerms terms;
    if (settings.defaultUnit() >= 1)
        terms.defaultUnit = settings.defaultUnit();
    if (settings.taxEnabled()) {
        terms.saleTax = settings.saleTaxRate();
        terms.purchaseTax = settings.purchaseTaxRate();
    }
    // One job, outside any transaction: each item's save commits on its own.
    auto held = std::make_shared<const ImportPlan>(std::move(plan));
    return database.run([held, terms](db::DbContext& c) { return itemsApply(c, *held, terms); });
}

} // namespace tavlo
