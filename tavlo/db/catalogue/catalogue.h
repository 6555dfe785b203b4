#pragma once

// The catalogue area: items, units, groups, pictures and attributes, as functions of the worker's
// connection. Each write joins the caller's transaction, or runs in one of its own.
#include "tavlo/db/catalogue/items_import_types.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/db/schema/mat_images_table.h"
#include "tavlo/db/schema/units_table.h"
#include "tavlo/db/x_answer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db::catalogue {

// The item catalogue, the item lookups and the item writes.
// Deleted items too; the catalogue is not consulted.
std::optional<ItemView> itemById(DbContext& c, qint64 mid);
// Saves the item and its price row, records the opening cost of an item never bought when the
// cost changed, brings the store openings in line with FBalance when given and re-costs; one
// transaction. Returns the MID.
qint64 saveItem(
    DbContext& c, MatsCompanion row, double salePrice, double cost, double unit2Price, double unit3Price);
// What still uses each item (all items when no ids are given); unused items are absent.
ItemUses itemUses(DbContext& c, const std::optional<std::vector<qint64>>& mids);
// Logically deletes the unused items among the ids; returns them, each once.
std::vector<qint64> deleteItems(DbContext& c, const std::vector<qint64>& mids);
// False when the item is in use.
bool deleteItem(DbContext& c, qint64 mid);
// Live items whose Code is exactly `code`, by MID.
ItemViews itemsByCode(DbContext& c, const QString& code);
// The live item `mid`.
std::optional<ItemView> liveItemById(DbContext& c, qint64 mid);
// Every live item by Arabic name with its prices; the stock is filled in by the caller. With
// `alongside`, that runs on the background pool over the items as read while they are put in order
// (it only reads them), and is done before they move; `readAt` then takes, for each item in its
// place, where it was read.
std::shared_ptr<ItemViews> readCatalogue(DbContext& c,
    const std::function<void(const ItemViews& asRead)>& alongside = {}, std::vector<int>* readAt = nullptr);

// Units of measure and item groups.
// Always an insert; returns the new UID.
qint64 saveUnit(DbContext& c, UnitsCompanion row);
// The live unit of that Arabic or English name, made when there is none; 0 for a blank name.
qint64 unitIdByName(DbContext& c, const QString& name);
std::vector<Unit> unitsList(DbContext& c);
// The one to three units in which the item can be entered, base unit first.
std::vector<UnitOption> unitOptions(const ItemView& item, const std::vector<Unit>& units);
// The one to three units in which the item can be entered, base unit first.
std::vector<UnitOption> unitOptionsOf(DbContext& c, const ItemView& item);
// Live groups by Ord, then ANa.
QString groupsQuery();
std::vector<ItemGroup> groupsList(DbContext& c);
qint64 saveGroup(DbContext& c, MatCategoriesCompanion row);
// Releases the group's items, then marks it deleted; one transaction.
void deleteGroup(DbContext& c, qint64 id);
// Ord 1, 2, 3 ... in the order given; one transaction.
void reorderGroups(DbContext& c, std::vector<qint64> ids);
// The live group of that Arabic or English name, made when there is none; none for a blank name.
std::optional<qint64> groupIdByName(DbContext& c, const QString& name);

// The items of a spreadsheet import: the new ones, then the changes to stored ones (rows without
// their item are passed over), each item saved and committed on its own; units and groups named
// by the rows are looked up, or made, once each.
ItemsImportResult importItems(DbContext& c, const std::vector<ItemsImportRow>& adds,
    const std::vector<ItemsImportRow>& updates, const ItemsImportTerms& terms);
// Group id -> number of live items; items without group under -1.
std::map<qint64, qint64> groupItemCounts(DbContext& c, bool goodsOnly);

// Item pictures and item attributes with their choices.
std::vector<XCenter> liveXCenters(DbContext& c);
// The row's non-empty pictures in slot order.
QStringList picturesOf(const MatImage& row);
// Replaces the item's pictures by the non-empty texts, at most five, in one row.
void saveItemPictures(DbContext& c, qint64 mid, const std::vector<std::optional<QString>>& texts);
// Up to five pictures, over the item's rows in ID order.
QStringList itemPictures(DbContext& c, qint64 mid);
// Item id -> one to five pictures; items without any are absent.
std::map<qint64, QStringList> allItemPictures(DbContext& c);
// Item id -> the first picture of its lowest row that has one.
std::map<qint64, QString> itemImages(DbContext& c);
// Saves the attribute and makes its live choices the non-blank names, in their order; choices
// are matched by ANa, revived or marked deleted, never removed. One transaction. Returns Id.
qint64 saveXCenter(DbContext& c, XCentersCompanion row, const QStringList& names);
// False when answers on live lines use the attribute.
bool deleteXCenter(DbContext& c, qint64 id);
// Live attributes with their live choices, by Number, then Id.
std::vector<XCenterDef> xCenterDefs(DbContext& c);
// The ids of an item attribute list; an unreadable text gives none.
std::vector<qint64> xCenterIds(const QString& text);
QString xCenterListJson(const std::vector<qint64>& ids);
// The live attributes among the ids, in xCenterDefs order.
std::vector<XCenterDef> xCenterDefsOf(DbContext& c, const std::vector<qint64>& ids);

} // namespace tavlo::db::catalogue
