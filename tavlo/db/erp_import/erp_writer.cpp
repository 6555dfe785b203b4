// Writing an ERP exchange file into the shop: the master data, the openings and the link record in
// one transaction.
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/erp_import/erp_import.h"
#include "tavlo/db/erp_import/erp_values.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/recost_owed.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/stock/stock.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace tavlo::db::erp_import {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace erp_writer {

// Missing, null and blank values come back as "", so the isEmpty tests below cover all of them.
QString s0(const Json& row, const char* key)
{
    return valueText(row, key);
}

// A missing or unreadable number gives 0, so a caller for which 0 is wrong has to test for it, as
// currencies() does with a rate.
double d(const Json& row, const char* key)
{
    return valueReal(row, key);
}

// A flag the row lacks reads as 0 and so fails tests such as IsMain == 1; a real is rounded, so
// 0.5 counts as 1.
qint64 i(const Json& row, const char* key)
{
    return valueWhole(row, key);
}

// The pointers lead into `file` itself and hold only while that document lives unchanged.
std::vector<const Json*> rows(const Json& file, const char* key)
{
    return rowsOf(file, key);
}

// Local rows by lower-cased GUID.
template <typename Row> QHash<QString, const Row*> byGuid(const std::vector<Row>& local)
{
    // The index points into `local`, so the vector must outlive it and must not grow or be
    // reordered while the index is in use.
    QHash<QString, const Row*> index;
    index.reserve(qsizetype(local.size()));
    // GUIDs that differ only in case share one key, and the row later in `local` replaces the
    // earlier one.
    for (const Row& row : local)
        index.insert(row.guid.toLower(), &row);
    return index;
}

// Lower-cases the GUID as byGuid does, so the file and the shop may differ in case; nullptr means
// the shop has no such row.
template <typename T> const T* find(const QHash<QString, const T*>& index, const QString& guid)
{
    return index.value(guid.toLower(), nullptr);
}

// One import run. The steps share the two GUID maps and the counts in _out, which only ever grow,
// so an instance serves a single run(). It holds references to the context and the input, and both
// must outlive it.
class Writer {
public:
    // input.file is dereferenced here without a test, so it must be set.
    Writer(DbContext& c, const ErpImportInput& input)
        : _c(c)
        , _file(*input.file)
        , _in(input)
        , _first(input.first)
        // The same moment in UTC: stored as seconds either way, without a time-zone lookup per row.
        , _now(input.now.toUTC())
    {
    }

    // Runs the steps in an order they depend on: units() and groups() fill the maps that items()
    // resolves its GUIDs through, and the reconcile of openings needs the items and their store
    // rows in place.
    ErpImportWritten run()
    {
        _c.transaction([&] {
            // The full re-cost runs after this transaction; the mark that it is owed commits with it.
            posting::markRecostOwed(_c);
            // This comes before the other steps because each of them selects its local rows when
            // it starts; an index built earlier would still describe the shop as it was before the
            // wipe.
            if (_first)
                wipe();
            currencies();
            units();
            payMethods();
            expenseKinds();
            groups();
            items();
            parties();
            stock::reconcileOpenings(_c);
            // Last, so the link record is written only once every other step has gone through.
            link();
        });
        return _out;
    }

private:
    // Tells wipeForFirstImport what the file brings along: whether one of its payment methods has
    // Tp 37, and whether it has any expense kinds. A missing or empty array counts as bringing
    // none.
    void wipe()
    {
        // Kept in a variable because begin() and end() must come from the same vector, and rows()
        // builds a new one on each call.
        const std::vector<const Json*> methods = rows(_file, "tblEmpProf");
        const bool cashBox
            = std::any_of(methods.begin(), methods.end(), [](const Json* m) { return i(*m, "Tp") == 37; });
        wipeForFirstImport(_c, cashBox, !rows(_file, "tblExpenses").empty(), QDateTime::currentDateTime());
    }

    // The main currency is matched by its flag and the others by GUID. The local main row
    // therefore keeps its own GUID and rate, and takes only the names, code, subunit digits and
    // time from the file.
    void currencies()
    {
        const auto local = selectRows<CListTable>(_c, QStringLiteral("SELECT * FROM tblCList ORDER BY CID"));
        const auto index = byGuid(local);
        const Currency* main = nullptr;
        // The first live main row by CID is taken; a deleted one is passed over.
        for (const Currency& row : local) {
            if (row.isMain == 1 && row.isDelete == 0) {
                main = &row;
                break;
            }
        }
        for (const Json* cur : rows(_file, "tblCList")) {
            CListCompanion row;
            row.aNa = s0(*cur, "ANa");
            row.eNa = s0(*cur, "ENa");
            row.code = s0(*cur, "Code");
            // Held to 0 to 6: 9 is stored as 6, and -1 or a missing value as 0.
            row.subCnt = std::clamp<qint64>(i(*cur, "SubCnt"), 0, 6);
            row.updatedAt = _now;
            if (i(*cur, "IsMain") == 1) {
                if (main)
                    updateRows(_c, row, QStringLiteral("CID = ?"), { main->cid });
                // Reported even when the shop has no main row to update; if the file flags several
                // rows as main, the last one's code stays.
                _out.mainCode = s0(*cur, "Code");
                continue;
            }
            // A rate that is missing or not above 0 counts as 1 everywhere; storing 0 would leave
            // every reader that forgets that rule dividing by zero.
            double price = d(*cur, "Price");
            // Written as a negation so that NaN is caught too; `price <= 0` would let it through.
            if (!(price > 0)) {
                if (_in.note)
                    _in.note(QStringLiteral("currency %1 (%2) has no usable rate; stored as 1")
                                 .arg(s0(*cur, "GUID"), s0(*cur, "Code")));
                price = 1;
            }
            row.price = price;
            const QString guid = s0(*cur, "GUID");
            // The select above does not filter on IsDelete, so a currency deleted in the shop is
            // found here and brought back instead of being added a second time.
            if (const Currency* known = find(index, guid)) {
                row.isDelete = 0;
                updateRows(_c, row, QStringLiteral("CID = ?"), { known->cid });
            } else {
                row.guid = guid;
                row.isMain = 0;
                insertRow(_c, row);
            }
        }
    }

    // Settles each file unit in one of three ways: by GUID, by name, or as a new row. Each way
    // records the local id under the file's GUID, which is how items() later finds its units.
    void units()
    {
        const auto local = selectRows<UnitsTable>(_c, QStringLiteral("SELECT * FROM tblUnits ORDER BY UID"));
        const auto index = byGuid(local);
        for (const Json* unit : rows(_file, "tblUnits")) {
            const QString name = s0(*unit, "ANa");
            // A unit without a name never enters the map, so an item that refers to it is stored
            // without that unit.
            if (name.isEmpty())
                continue;
            const QString guid = s0(*unit, "GUID");
            UnitsCompanion row;
            row.uNo = s0(*unit, "UNo");
            row.aNa = name;
            row.eNa = s0(*unit, "ENa");
            if (const Unit* known = find(index, guid)) {
                row.updatedAt = _now;
                row.isDelete = 0;
                updateRows(_c, row, QStringLiteral("UID = ?"), { known->uid });
                _units.ids.insert(guid.toLower(), known->uid);
                continue;
            }
            // A live local unit of the same name stands in for the file's unit, and nothing is
            // written to it. With a local " Box " at UID 7 and a file unit "Box" under an unknown
            // GUID, that GUID maps to 7. The comparison respects case, and the local name is
            // trimmed because the file's already is.
            const auto sameName = std::find_if(local.begin(), local.end(),
                [&](const Unit& u) { return u.isDelete == 0 && u.aNa.trimmed() == name; });
            if (sameName != local.end()) {
                _units.ids.insert(guid.toLower(), sameName->uid);
                continue;
            }
            row.guid = guid;
            _units.ids.insert(guid.toLower(), insertRow(_c, row));
        }
    }

    // The file's rows under `table` written over the local rows of the same GUID, or added: the
    // names and `fill`'s members on both, `adding`'s on a new row only.
    template <typename Table, typename Companion, typename Fill, typename Adding>
    void namedRows(const char* table, const char* idColumn, qint64 Table::Row::*id, Fill fill, Adding adding)
    {
        // Table and column names cannot be bound as SQL parameters, so they are spliced into the
        // text; the callers pass them as literals.
        const QString name = QString::fromLatin1(table);
        const QString key = QString::fromLatin1(idColumn);
        const auto local
            = selectRows<Table>(_c, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(name, key));
        const auto index = byGuid(local);
        for (const Json* r : rows(_file, table)) {
            const QString guid = s0(*r, "GUID");
            Companion row;
            row.aNa = s0(*r, "ANa");
            row.eNa = s0(*r, "ENa");
            fill(*r, row);
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const auto* known = find(index, guid)) {
                // `id` is a pointer to the member that holds the table's key, which lets one
                // template serve tables whose key fields have different names.
                updateRows(_c, row, key + QStringLiteral(" = ?"), { (*known).*id });
            } else {
                row.guid = guid;
                adding(row);
                insertRow(_c, row);
            }
        }
    }

    // Tp follows the file on every import, while isActive is set on new rows only, so a method
    // switched off in the shop stays off.
    void payMethods()
    {
        namedRows<EmpProfTable, EmpProfCompanion>(
            "tblEmpProf", "NatID", &PayMethod::natId,
            [](const Json& method, EmpProfCompanion& row) { row.tp = i(method, "Tp"); },
            [](EmpProfCompanion& row) { row.isActive = 1; });
    }

    // These rows have only their names to carry over, so both callbacks are empty.
    void expenseKinds()
    {
        namedRows<ExpensesTable, ExpensesCompanion>(
            "tblExpenses", "ExpID", &Expense::expId, [](const Json&, ExpensesCompanion&) {},
            [](ExpensesCompanion&) {});
    }

    // Adds the file's groups or renames the known ones, and records each local id for items(). A
    // known group keeps its number, order and parent, so an arrangement made in the shop survives
    // later imports.
    void groups()
    {
        const auto local = selectRows<MatCategoriesTable>(
            _c, QStringLiteral("SELECT * FROM tblMatCategory ORDER BY CATID"));
        const auto index = byGuid(local);
        // One counter feeds both the missing numbers and the order of new groups. If it starts at
        // 5 on a later import, a group without CATNum gets number "6" and order 7, while one that
        // brings its own number gets order 6.
        qint64 counter = highestLiveGroupOrd(_c);
        for (const Json* group : rows(_file, "tblMatCategory")) {
            const QString name = s0(*group, "ANa");
            // Items of a group skipped here find no entry in the map and are stored without a
            // group.
            if (name.isEmpty())
                continue;
            const QString guid = s0(*group, "GUID");
            MatCategoriesCompanion row;
            row.aNa = name;
            row.eNa = s0(*group, "ENa");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const ItemGroup* known = find(index, guid)) {
                updateRows(_c, row, QStringLiteral("CATID = ?"), { known->catId });
                _groups.ids.insert(guid.toLower(), known->catId);
                continue;
            }
            row.guid = guid;
            const QString number = s0(*group, "CATNum");
            row.catNum = number.isEmpty() ? QString::number(++counter) : number;
            // Only a first import takes the file's own order; later ones place new groups after
            // the highest live one.
            row.ord = _first ? i(*group, "Ord") : ++counter;
            row.catPid = 0;
            row.isCat = 1;
            _groups.ids.insert(guid.toLower(), insertRow(_c, row));
        }
    }

    // A map from lower-cased file GUID to local id, and what each GUID text of the file's items
    // came to: the items name the same few units and groups again and again.
    struct GuidMap {
        // Filled by units() or groups() before items() does its first lookup.
        QHash<QString, qint64> ids;
        // Keyed by the raw text, before trimming and lower-casing. Misses are remembered as well,
        // so `ids` must not gain entries once lookups have begun: a GUID already answered as
        // unknown would stay unknown.
        std::unordered_map<std::string, std::optional<qint64>> byText;
    };

    // Resolves a GUID from the file to a local id, or to nullopt when nothing was recorded for it.
    // Texts go through the cache, which spares a repeated GUID the conversion to QString.
    static std::optional<qint64> mapped(GuidMap& map, const Json* value)
    {
        const auto find = [&map, value] {
            const auto it = map.ids.constFind(valueText(value).toLower());
            return it == map.ids.constEnd() ? std::nullopt : std::optional<qint64>(*it);
        };
        // Only a string has a text to key the cache by; a missing value or one of another type is
        // looked up afresh.
        if (!value || !value->is_string())
            return find();
        const std::string& text = value->get_ref<const std::string&>();
        const auto known = map.byText.find(text);
        return known != map.byText.end() ? known->second : map.byText.emplace(text, find()).first->second;
    }

    // What the matching of items reads of each local item.
    struct LocalItem {
        qint64 mid = 0;
        QString guid;
        QString code;
        bool live = false;
    };

    // Reads four columns instead of whole rows, as matching needs no more. They are fetched by
    // position, so the SELECT list and the r.at() numbers must change together.
    std::vector<LocalItem> localItems()
    {
        std::vector<LocalItem> local;
        const SqlRows found
            = _c.select(QStringLiteral("SELECT MID, GUID, Code, IsDelete FROM tblMats ORDER BY MID"));
        local.reserve(found.size());
        for (const SqlRow& r : found)
            local.push_back({ r.at(0).toInt(), r.at(1).toText(), r.at(2).toText(), r.at(3).toInt() == 0 });
        return local;
    }

    // Where RowFields puts each key an item is read by: the places of kItemKeys.
    enum ItemKey : size_t {
        // The order must match kItemKeys exactly. The compiler does not compare the two, and a key
        // slipped into only one of them shifts the values that follow into the wrong fields.
        kGuid,
        kName,
        kCode,
        kEnglishName,
        kUnit,
        kUnit2,
        kUnit3,
        kCu2,
        kCu3,
        kIsMat,
        kTaxRate,
        kTaxRate2,
        kScaleItem,
        kScaleDigits,
        kGroup,
        kBalance,
        kPrice1,
        kPrice3,
        kPrice4,
        kPriceU1,
        kPriceU2,
        kImage,
        kImage2,
        // The jump of 3 leaves places for Image3 and Image4, which have no names of their own here
        // because pictures() reaches them by counting from kImage2 to kImage5.
        kImage5 = kImage2 + 3,
        kItemKeyCount
    };
    static constexpr std::array<const char*, kItemKeyCount> kItemKeys { "GUID", "ANa", "Code", "ENa",
        "UnitGuid", "Unit2Guid", "Unit3Guid", "CU2", "CU3", "IsMat", "TaxRate", "TaxRate2", "ScaleItem",
        "ScaleDigits", "CatGuid", "FBalance", "Price1", "Price3", "Price4", "PriceU1", "PriceU2", "Image",
        "Image2", "Image3", "Image4", "Image5" };

    // Item rows are written one at a time, since each new one's id is needed at once, while
    // prices, opening costs and store rows are collected and written in bulk after the loop.
    void items()
    {
        const std::vector<LocalItem> local = localItems();
        const auto index = byGuid(local);
        // The fallback for items whose GUID is unknown. Deleted items are left out, and where
        // several live ones share a code the highest MID wins, as the rows come in MID order.
        QHash<QString, const LocalItem*> byCode;
        for (const LocalItem& m : local) {
            if (m.live && !m.code.isEmpty())
                byCode.insert(m.code, &m);
        }
        const qint64 mainStore = stock::mainStoreId(_c);
        KeyedUpdate<MatsCompanion> update(_c, QStringLiteral("MID"));
        // One reader serves all rows; the pointers it gives belong to the row read last, so they
        // must be used before the next read().
        RowFields f(kItemKeys);
        std::vector<MatPricesCompanion> newPrices;
        std::vector<MatPricesCompanion> knownPrices;
        std::vector<std::pair<qint64, double>> costs;
        std::vector<stock::OpeningEntry> openings;
        const std::vector<const Json*> fileItems = rows(_file, "tblMats");
        knownPrices.reserve(std::min(fileItems.size(), local.size()));
        costs.reserve(fileItems.size());
        for (const Json* item : fileItems) {
            f.read(*item);
            const QString guid = valueText(f[kGuid]);
            const QString name = valueText(f[kName]);
            if (guid.isEmpty() || name.isEmpty())
                continue;
            const QString code = valueText(f[kCode]);
            // The GUID match also finds deleted items, which isDelete = 0 below brings back.
            const LocalItem* known = find(index, guid);
            // An item matched by code keeps its own GUID, because row.guid is set for new rows
            // only.
            if (!known && !code.isEmpty())
                known = byCode.value(code, nullptr);

            MatsCompanion row;
            row.code = code;
            row.aNa = name;
            row.eNa = valueText(f[kEnglishName]);
            const std::optional<qint64> uid2 = mapped(_units, f[kUnit2]);
            const std::optional<qint64> uid3 = mapped(_units, f[kUnit3]);
            row.uid = mapped(_units, f[kUnit]);
            row.uid2 = uid2;
            // A conversion factor means nothing without its unit: a CU2 of 12 beside an unknown
            // Unit2Guid is stored as 0.
            row.cu2 = uid2 ? valueReal(f[kCu2]) : 0.0;
            row.uid3 = uid3;
            row.cu3 = uid3 ? valueReal(f[kCu3]) : 0.0;
            const bool service = valueWhole(f[kIsMat]) == 11;
            row.isMat = service ? 11 : 1;
            row.taxRate = valueReal(f[kTaxRate]);
            row.taxRate2 = valueReal(f[kTaxRate2]);
            row.scaleItem = valueWhole(f[kScaleItem]) == 1 ? 1 : 0;
            // Missing or null means 3 digits, but a present value that cannot be read counts as 0.
            // Others are held to 0 to 4, so 7 becomes 4.
            const Json* digits = f[kScaleDigits];
            row.scaleDigits
                = !digits || digits->is_null() ? qint64(3) : std::clamp<qint64>(valueWhole(digits), 0, 4);
            row.catId = mapped(_groups, f[kGroup]);
            row.updatedAt = _now;
            row.isDelete = 0;

            qint64 mid = 0;
            if (known) {
                mid = known->mid;
                update(row, mid);
                ++_out.itemsUpdated;
            } else {
                row.guid = guid;
                // Opening quantities are taken for new items only, so importing again leaves a
                // known item's opening alone; a service gets none.
                const double balance = service ? 0.0 : valueReal(f[kBalance]);
                row.fBalance = balance;
                mid = insertRow(_c, row);
                ++_out.itemsNew;
                // A new item's opening is all in the main store, as the reconcile below would
                // make it (the same least difference); what this leaves out it still sees.
                if (std::isfinite(balance) && std::abs(balance) > 1e-9)
                    openings.push_back({ mid, mainStore, balance });
            }

            MatPricesCompanion price;
            price.mid = mid;
            const double price1 = valueReal(f[kPrice1]);
            // Price3 steps in when Price1 is missing, 0 or negative: 0 and 12.5 store 12.5 as
            // price1, which is also the opening cost passed on below.
            price.price1 = price1 > 0 ? price1 : valueReal(f[kPrice3]);
            price.price3 = valueReal(f[kPrice3]);
            price.price4 = valueReal(f[kPrice4]);
            price.priceU1 = valueReal(f[kPriceU1]);
            price.priceU2 = valueReal(f[kPriceU2]);
            // Written together, in few statements; a new item has no price row yet.
            (known ? knownPrices : newPrices).push_back(price);
            costs.emplace_back(mid, price.price1.value());
            pictures(mid, f, known != nullptr);
        }
        // Known items go through an upsert, which also serves one that has no price row yet.
        upsertRows(_c, knownPrices);
        insertRows(_c, newPrices);
        // Must come before writeNewOpenings, which relies on the costs being there already.
        posting::setOpeningCosts(_c, costs);
        writeNewOpenings(openings);
    }

    // The openings of items inserted just now. Their opening costs are written and they have no
    // moves to re-cost, so the store rows are all there is to it.
    void writeNewOpenings(const std::vector<stock::OpeningEntry>& openings)
    {
        std::vector<MatBalancesCompanion> rows;
        rows.reserve(openings.size());
        for (const stock::OpeningEntry& e : openings)
            rows.push_back({ .mid = e.mid, .wid = e.wid, .fBalance = e.quantity });
        upsertRows(_c, rows);
    }

    // A missing key, a value that is not a string and an empty string all count as no picture.
    static std::optional<QString> picture(const Json* value)
    {
        if (!value || !value->is_string())
            return std::nullopt;
        const QString text = QString::fromStdString(value->get_ref<const std::string&>());
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }

    // The re-encoding runs here, on the database thread, inside the transaction.
    void pictures(qint64 mid, const RowFields& item, bool existed)
    {
        const std::optional<QString> main = picture(item[kImage]);
        // Tests whether the keys are present, not whether they hold a picture: an Image2 of null
        // already makes the file's list replace the stored one.
        bool hasMore = false;
        for (size_t k = kImage2; k <= kImage5; ++k)
            hasMore = hasMore || item[k] != nullptr;
        if (hasMore) {
            // Empty places stay in the list as nullopt, so each picture keeps its position.
            std::vector<std::optional<QString>> list { main };
            for (size_t k = kImage2; k <= kImage5; ++k)
                list.push_back(picture(item[k]));
            // A file that names the picture keys but fills none of them leaves the stored pictures
            // as they are.
            if (std::none_of(list.begin(), list.end(), [](const auto& p) { return p.has_value(); }))
                return;
            catalogue::saveItemPictures(_c, mid, _in.shrinkPictures(std::move(list)));
            return;
        }
        if (!main)
            return;
        std::vector<std::optional<QString>> shrunk = _in.shrinkPictures({ main });
        // If shrinking yields nothing, the picture is kept as the file has it.
        std::vector<std::optional<QString>> list { !shrunk.empty() && shrunk[0] ? shrunk[0] : main };
        // A row inserted just now has no pictures to keep.
        const QStringList existing = existed ? catalogue::itemPictures(_c, mid) : QStringList();
        // Only the first picture is replaced: stored a, b, c and a new m give m, b, c. The kept
        // ones are not encoded again.
        for (qsizetype k = 1; k < existing.size(); ++k)
            list.push_back(existing[k]);
        catalogue::saveItemPictures(_c, mid, list);
    }

    // Matches by GUID alone, with no fallback to a name or number, and revives a deleted party.
    void parties()
    {
        const auto local
            = selectRows<CustSuppTable>(_c, QStringLiteral("SELECT * FROM tblCustSupp ORDER BY MID"));
        const auto index = byGuid(local);
        KeyedUpdate<CustSuppCompanion> update(_c, QStringLiteral("MID"));
        for (const Json* party : rows(_file, "tblCustSupp")) {
            const QString guid = s0(*party, "GUID");
            const QString name = s0(*party, "ANa");
            if (guid.isEmpty() || name.isEmpty())
                continue;
            CustSuppCompanion row;
            // Anything but 2, a missing value included, becomes 1.
            row.mType = i(*party, "MType") == 2 ? 2 : 1;
            row.aNa = name;
            row.eNa = s0(*party, "ENa");
            row.tel = s0(*party, "Tel");
            row.taxNum = s0(*party, "TaxNum");
            row.address = s0(*party, "Address");
            row.maxBalance = d(*party, "MaxBalance");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const Party* known = find(index, guid)) {
                update(row, known->mid);
                ++_out.partiesUpdated;
            } else {
                row.guid = guid;
                // As with items, the opening balance is read only when the party is added.
                row.fBalance = d(*party, "FBalance");
                insertRow(_c, row);
                ++_out.partiesNew;
            }
        }
    }

    // The stored record is read first because linkText builds the new text with the old one at
    // hand.
    void link()
    {
        const std::optional<QString> stored = schema_setup::metaGet(_c, _in.linkKey);
        schema_setup::metaSet(_c, _in.linkKey, _in.linkText(stored));
    }

    DbContext& _c;
    const Json& _file;
    const ErpImportInput& _in;
    const bool _first;
    const QDateTime _now;
    GuidMap _units;
    GuidMap _groups;
    ErpImportWritten _out;
};

} // namespace erp_writer

// A fresh Writer for each call, so no map or count carries over from an earlier import.
ErpImportWritten writeImport(DbContext& c, const ErpImportInput& input)
{
    return erp_writer::Writer(c, input).run();
}

} // namespace tavlo::db::erp_import
