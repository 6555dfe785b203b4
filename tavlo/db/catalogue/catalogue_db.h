#pragma once

// The item catalogue: the kept list and its lookups, item writes, the items import, units,
// groups, pictures and attributes.
// Reached as db.catalogue() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {

class CatalogueDb : DbArea {
public:
    // Item catalogue, item writes, units, groups, pictures and attributes.
    // ---- Item catalogue and lookups
    // Every live item by Arabic name with its prices and stock; kept until the next write to
    // tblMats, tblMatPrices or tblMatMoves, and shared by every caller meanwhile.
    QFuture<ItemList> catalog();
    // The kept catalogue at once, without reading; null while none is kept.
    ItemList catalogKept();
    // A copy of the catalogue that the caller may sort or change.
    QFuture<ItemViews> allItems();
    // filterItems over the catalogue, answered at once and again after each write to items, prices
    // or moves; only the latest request's answer is delivered. Destroying the stream cancels it.
    std::unique_ptr<ItemStream> watchItems(QObject* receiver, std::function<void(const ItemList&)> onAnswer,
        QString search = {}, qint64 group = 0, std::function<void(std::exception_ptr)> onError = {});
    // Group 0: all items, -1: items without group, else that group's items; the search (trimmed,
    // any case) must occur in the name, English name or code. With neither, `list` itself.
    ItemList filterItems(const ItemList& list, const QString& search, qint64 group);
    // The same rule, answered as positions into `list`, ascending, without copying any item.
    std::vector<int> filterItemRows(const ItemList& list, const QString& search, qint64 group);
    // The search keys of `list` when they are at hand (a catalogue answer's always are); else none.
    // For a filter run off the UI thread by the same rule (ItemSearch).
    ItemSearchKeys searchKeysOf(const ItemList& list) const;
    // Deleted items too; the catalogue is not consulted.
    QFuture<std::optional<ItemView>> itemById(qint64 mid);
    // Live items whose Code is exactly the trimmed code, by MID.
    QFuture<ItemViews> itemsByCode(const QString& code);
    QFuture<std::optional<ItemView>> itemByCode(const QString& code);
    // The live item whose MID is the whole number written in the text.
    QFuture<std::optional<ItemView>> itemByNumber(const QString& text);

    // ---- Item writes
    // Saves the item and its price row, records the opening cost of an item never bought when the
    // cost changed, brings the store openings in line with FBalance when given and re-costs; one
    // transaction. Returns the MID.
    QFuture<qint64> saveItem(
        MatsCompanion row, double salePrice, double cost, double unit2Price = 0.0, double unit3Price = 0.0);
    // What still uses each item (all items when no ids are given); unused items are absent.
    QFuture<ItemUses> itemUses(std::optional<std::vector<qint64>> mids = std::nullopt);
    // Logically deletes the unused items among the ids; returns them, each once.
    QFuture<std::vector<qint64>> deleteItems(std::vector<qint64> mids);
    // False when the item is in use.
    QFuture<bool> deleteItem(qint64 mid);

    // The items of a spreadsheet import, each item saved and committed on its own
    // (catalogue::importItems). The rows are read where they are, shared, never copied.
    QFuture<ItemsImportResult> importItems(std::shared_ptr<const std::vector<ItemsImportRow>> adds,
        std::shared_ptr<const std::vector<ItemsImportRow>> updates, ItemsImportTerms terms);

    // ---- Units
    // The live unit of that Arabic or English name, made when there is none; 0 for a blank name.
    QFuture<qint64> unitIdByName(const QString& name);
    // Always an insert; returns the new UID.
    QFuture<qint64> saveUnit(UnitsCompanion row);
    QFuture<std::vector<Unit>> unitsList();
    // The one to three units in which the item can be entered, base unit first.
    QFuture<std::vector<UnitOption>> unitOptions(const ItemView& item);
    static std::vector<UnitOption> unitOptions(const ItemView& item, const std::vector<Unit>& units);

    // ---- Groups
    using GroupCounts = std::map<qint64, qint64>;
    QFuture<qint64> saveGroup(MatCategoriesCompanion row);
    // Releases the group's items, then marks it deleted; one transaction.
    QFuture<void> deleteGroup(qint64 id);
    // Ord 1, 2, 3 ... in the order given; one transaction.
    QFuture<void> reorderGroups(std::vector<qint64> ids);
    QFuture<std::vector<ItemGroup>> groupsList();
    std::unique_ptr<QueryStream<std::vector<ItemGroup>>> watchGroups(QObject* receiver,
        std::function<void(const std::vector<ItemGroup>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The live groups through the answer memo: groupsKept never reads the database; the stream's
    // first answer is the kept list (delivered at once), and an equal first live answer is left out.
    std::shared_ptr<const std::vector<ItemGroup>> groupsKept();
    std::unique_ptr<QueryStream<std::vector<ItemGroup>>> watchGroupsKept(QObject* receiver,
        std::function<void(std::shared_ptr<const std::vector<ItemGroup>>)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // Group id -> number of live items; items without group under -1.
    std::unique_ptr<QueryStream<GroupCounts>> watchGroupItemCounts(QObject* receiver,
        std::function<void(const GroupCounts&)> onAnswer, bool goodsOnly = false,
        std::function<void(std::exception_ptr)> onError = {});
    // The live group of that Arabic or English name, made when there is none; none for a blank name.
    QFuture<std::optional<qint64>> groupIdByName(const QString& name);

    // ---- Pictures
    // Replaces the item's pictures by the non-empty texts, at most five, in one row.
    QFuture<void> saveItemPictures(qint64 mid, std::vector<std::optional<QString>> texts);
    // Up to five pictures, over the item's rows in ID order.
    QFuture<QStringList> itemPictures(qint64 mid);
    // Item id -> one to five pictures; items without any are absent.
    QFuture<std::map<qint64, QStringList>> allItemPictures();
    // The row's non-empty pictures in slot order.
    static QStringList picturesOf(const MatImage& row);
    // Item id -> the first picture of its lowest row that has one.
    QFuture<std::map<qint64, QString>> itemImages();

    // ---- Attributes
    // Saves the attribute and makes its live choices the non-blank names, in their order; choices
    // are matched by ANa, revived or marked deleted, never removed. One transaction. Returns Id.
    QFuture<qint64> saveXCenter(XCentersCompanion row, QStringList names);
    // False when answers on live lines use the attribute.
    QFuture<bool> deleteXCenter(qint64 id);
    // Live attributes with their live choices, by Number, then Id.
    QFuture<std::vector<XCenterDef>> xCenterDefs();
    // The live attributes the item's attribute list names, in xCenterDefs order.
    QFuture<std::vector<XCenterDef>> xCentersFor(const Mat& item);
    // The ids of an item attribute list; an unreadable text gives none.
    static std::vector<qint64> xCenterIds(const QString& text);
    static QString xCenterListJson(const std::vector<qint64>& ids);
    std::unique_ptr<QueryStream<std::vector<XCenter>>> watchXCenters(QObject* receiver,
        std::function<void(const std::vector<XCenter>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
