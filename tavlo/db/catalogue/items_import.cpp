// The writing of an items import, item after item.
#include "tavlo/db/catalogue/catalogue.h"

#include <QHash>

#include <exception>
#include <vector>

namespace tavlo::db::catalogue {

namespace {

// Items written in one commit.
constexpr std::size_t kItemsImportBatch = 500;

// Units and groups by the names of one import, each looked up or made once.
class ItemsImportNames {
public:
    explicit ItemsImportNames(DbContext& c)
        : _c(c)
    {
    }
    std::optional<qint64> unit(const QString& name)
    {
        if (name.isEmpty())
            return std::nullopt;
        auto at = _units.constFind(name);
        if (at == _units.constEnd())
            at = _units.insert(name, unitIdByName(_c, name));
        return *at > 0 ? std::optional<qint64>(*at) : std::nullopt;
    }
    std::optional<qint64> group(const QString& name)
    {
        if (name.isEmpty())
            return std::nullopt;
        auto at = _groups.constFind(name);
        if (at == _groups.constEnd())
            at = _groups.insert(name, groupIdByName(_c, name));
        return *at;
    }

private:
    DbContext& _c;
    QHash<QString, qint64> _units;
    QHash<QString, std::optional<qint64>> _groups;
};

void importAdd(
    DbContext& c, const ItemsImportRow& row, const ItemsImportTerms& terms, ItemsImportNames& names)
{
    std::optional<qint64> unit = names.unit(row.unit);
    if (!unit)
        unit = terms.defaultUnit;
    MatsCompanion mat;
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
    saveItem(c, std::move(mat), row.sale.value_or(0.0), row.buy.value_or(0.0), 0.0, 0.0);
}

// Only what the row gives changes; the opening quantity, the tax rates and the kind stay.
void importUpdate(DbContext& c, const ItemsImportRow& row, ItemsImportNames& names)
{
    const ItemsImportItem& item = *row.existing;
    MatsCompanion mat;
    mat.mid = item.mid;
    mat.guid = item.guid;
    mat.code = row.code.isEmpty() ? item.code : row.code;
    mat.aNa = row.name.isEmpty() ? item.name : row.name;
    mat.eNa = row.nameEn.isEmpty() ? item.nameEn : row.nameEn;
    mat.uid = row.unit.isEmpty() ? item.uid : names.unit(row.unit);
    if (row.byWeight)
        mat.scaleItem = *row.byWeight ? 1 : 0;
    if (!row.group.isEmpty())
        mat.catId = names.group(row.group);
    saveItem(c, std::move(mat), row.sale.value_or(item.sale), row.buy.value_or(item.buy), item.unit2Price,
        item.unit3Price);
}

} // namespace

ItemsImportResult importItems(DbContext& c, const std::vector<ItemsImportRow>& adds,
    const std::vector<ItemsImportRow>& updates, const ItemsImportTerms& terms)
{
    ItemsImportResult result;
    const auto unitsBefore = unitsList(c).size();
    const auto groupsBefore = groupsList(c).size();
    ItemsImportNames names(c);
    // The rows in writing order: every add, then the updates that name their item.
    std::vector<const ItemsImportRow*> order;
    order.reserve(adds.size() + updates.size());
    for (const ItemsImportRow& row : adds)
        order.push_back(&row);
    for (const ItemsImportRow& row : updates) {
        if (row.existing)
            order.push_back(&row);
    }
    const auto write = [&](std::size_t k) {
        if (k < adds.size()) {
            importAdd(c, *order[k], terms, names);
            ++result.added;
        } else {
            importUpdate(c, *order[k], names);
            ++result.updated;
        }
    };
    // Items go in a few hundred to a commit, each item a part of its own: a failing item takes back
    // its own writes alone, the items before it are committed, and the writing stops there. One
    // commit an item would sync the file 100,000 times for a large file.
    std::exception_ptr failure;
    for (std::size_t from = 0; from < order.size() && !failure; from += kItemsImportBatch) {
        const std::size_t to = std::min(order.size(), from + kItemsImportBatch);
        try {
            c.transaction([&] {
                for (std::size_t k = from; k < to; ++k) {
                    try {
                        c.savepoint([&] { write(k); });
                    } catch (...) {
                        failure = std::current_exception();
                        return;
                    }
                }
            });
        } catch (...) {
            if (!failure)
                throw;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    result.unitsCreated = int(unitsList(c).size()) - int(unitsBefore);
    result.groupsCreated = int(groupsList(c).size()) - int(groupsBefore);
    return result;
}

} // namespace tavlo::db::catalogue
