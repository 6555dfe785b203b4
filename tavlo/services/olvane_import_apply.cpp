// Writing an accepted ERP exchange file into the shop: one transaction for the master data and the
// link, then the FIFO re-cost, then on a first import the currency and shop name.
#include "tavlo/services/olvane_import.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/erp_import/erp_import.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/recost_owed.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;
using db::DbContext;

QString s0(const Json& row, const char* key)
{
    return OlvaneImport::_s0(row, key);
}

double d(const Json& row, const char* key)
{
    return OlvaneImport::_d(row, key);
}

qint64 i(const Json& row, const char* key)
{
    return OlvaneImport::_i(row, key);
}

std::vector<const Json*> rows(const Json& file, const char* key)
{
    return OlvaneImport::_rows(file, key);
}

// Local rows by lower-cased GUID.
template <typename Row> QHash<QString, const Row*> byGuid(const std::vector<Row>& local)
{
    QHash<QString, const Row*> index;
    index.reserve(qsizetype(local.size()));
    for (const Row& row : local)
        index.insert(row.guid.toLower(), &row);
    return index;
}

template <typename T> const T* find(const QHash<QString, const T*>& index, const QString& guid)
{
    return index.value(guid.toLower(), nullptr);
}

// What the transaction hands on to the steps after it.
struct Written {
    OlvaneImportResult result;
    QString mainCode;
};

class Apply {
public:
    Apply(DbContext& c, const OlvaneImportPlan& plan, const QDateTime& now)
        : _c(c)
        , _file(*plan.fileData)
        , _plan(plan)
        , _first(plan.mode == OlvaneImportMode::first)
        , _now(now)
    {
    }

    Written run()
    {
        _c.transaction([&] {
            if (_first)
                wipe();
            currencies();
            units();
            payMethods();
            expenseKinds();
            groups();
            items();
            parties();
            db::stock::reconcileOpenings(_c);
            link();
        });
        return _out;
    }

private:
    void wipe()
    {
        const std::vector<const Json*> methods = rows(_file, "tblEmpProf");
        const bool cashBox
            = std::any_of(methods.begin(), methods.end(), [](const Json* m) { return i(*m, "Tp") == 37; });
        db::erp_import::wipeForFirstImport(
            _c, cashBox, !rows(_file, "tblExpenses").empty(), QDateTime::currentDateTime());
    }

    void currencies()
    {
        const auto local
            = db::selectRows<db::CListTable>(_c, QStringLiteral("SELECT * FROM tblCList ORDER BY CID"));
        const auto index = byGuid(local);
        const db::Currency* main = nullptr;
        for (const db::Currency& row : local) {
            if (row.isMain == 1 && row.isDelete == 0) {
                main = &row;
                break;
            }
        }
        for (const Json* cur : rows(_file, "tblCList")) {
            db::CListCompanion row;
            row.aNa = s0(*cur, "ANa");
            row.eNa = s0(*cur, "ENa");
            row.code = s0(*cur, "Code");
            row.subCnt = std::clamp<qint64>(i(*cur, "SubCnt"), 0, 6);
            row.updatedAt = _now;
            if (i(*cur, "IsMain") == 1) {
                if (main)
                    db::updateRows(_c, row, QStringLiteral("CID = ?"), { main->cid });
                _out.mainCode = s0(*cur, "Code");
                continue;
            }
            // A rate that is missing or not above 0 counts as 1 everywhere; storing 0 would leave
            // every reader that forgets that rule dividing by zero.
            double price = d(*cur, "Price");
            if (!(price > 0)) {
                Diag::log(QStringLiteral("olvane"),
                    QStringLiteral("currency %1 (%2) has no usable rate; stored as 1")
                        .arg(s0(*cur, "GUID"), s0(*cur, "Code")));
                price = 1;
            }
            row.price = price;
            const QString guid = s0(*cur, "GUID");
            if (const db::Currency* known = find(index, guid)) {
                row.isDelete = 0;
                db::updateRows(_c, row, QStringLiteral("CID = ?"), { known->cid });
            } else {
                row.guid = guid;
                row.isMain = 0;
                db::insertRow(_c, row);
            }
        }
    }

    void units()
    {
        const auto local
            = db::selectRows<db::UnitsTable>(_c, QStringLiteral("SELECT * FROM tblUnits ORDER BY UID"));
        const auto index = byGuid(local);
        for (const Json* unit : rows(_file, "tblUnits")) {
            const QString name = s0(*unit, "ANa");
            if (name.isEmpty())
                continue;
            const QString guid = s0(*unit, "GUID");
            db::UnitsCompanion row;
            row.uNo = s0(*unit, "UNo");
            row.aNa = name;
            row.eNa = s0(*unit, "ENa");
            if (const db::Unit* known = find(index, guid)) {
                row.updatedAt = _now;
                row.isDelete = 0;
                db::updateRows(_c, row, QStringLiteral("UID = ?"), { known->uid });
                _units.insert(guid.toLower(), known->uid);
                continue;
            }
            const auto sameName = std::find_if(local.begin(), local.end(),
                [&](const db::Unit& u) { return u.isDelete == 0 && u.aNa.trimmed() == name; });
            if (sameName != local.end()) {
                _units.insert(guid.toLower(), sameName->uid);
                continue;
            }
            row.guid = guid;
            _units.insert(guid.toLower(), db::insertRow(_c, row));
        }
    }

    void payMethods()
    {
        const auto local
            = db::selectRows<db::EmpProfTable>(_c, QStringLiteral("SELECT * FROM tblEmpProf ORDER BY NatID"));
        const auto index = byGuid(local);
        for (const Json* method : rows(_file, "tblEmpProf")) {
            const QString guid = s0(*method, "GUID");
            db::EmpProfCompanion row;
            row.aNa = s0(*method, "ANa");
            row.eNa = s0(*method, "ENa");
            row.tp = i(*method, "Tp");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const db::PayMethod* known = find(index, guid)) {
                db::updateRows(_c, row, QStringLiteral("NatID = ?"), { known->natId });
            } else {
                row.guid = guid;
                row.isActive = 1;
                db::insertRow(_c, row);
            }
        }
    }

    void expenseKinds()
    {
        const auto local = db::selectRows<db::ExpensesTable>(
            _c, QStringLiteral("SELECT * FROM tblExpenses ORDER BY ExpID"));
        const auto index = byGuid(local);
        for (const Json* kind : rows(_file, "tblExpenses")) {
            const QString guid = s0(*kind, "GUID");
            db::ExpensesCompanion row;
            row.aNa = s0(*kind, "ANa");
            row.eNa = s0(*kind, "ENa");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const db::Expense* known = find(index, guid)) {
                db::updateRows(_c, row, QStringLiteral("ExpID = ?"), { known->expId });
            } else {
                row.guid = guid;
                db::insertRow(_c, row);
            }
        }
    }

    void groups()
    {
        const auto local = db::selectRows<db::MatCategoriesTable>(
            _c, QStringLiteral("SELECT * FROM tblMatCategory ORDER BY CATID"));
        const auto index = byGuid(local);
        qint64 counter = db::erp_import::highestLiveGroupOrd(_c);
        for (const Json* group : rows(_file, "tblMatCategory")) {
            const QString name = s0(*group, "ANa");
            if (name.isEmpty())
                continue;
            const QString guid = s0(*group, "GUID");
            db::MatCategoriesCompanion row;
            row.aNa = name;
            row.eNa = s0(*group, "ENa");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const db::ItemGroup* known = find(index, guid)) {
                db::updateRows(_c, row, QStringLiteral("CATID = ?"), { known->catId });
                _groups.insert(guid.toLower(), known->catId);
                continue;
            }
            row.guid = guid;
            const QString number = s0(*group, "CATNum");
            row.catNum = number.isEmpty() ? QString::number(++counter) : number;
            row.ord = _first ? i(*group, "Ord") : ++counter;
            row.catPid = 0;
            row.isCat = 1;
            _groups.insert(guid.toLower(), db::insertRow(_c, row));
        }
    }

    std::optional<qint64> mapped(const QHash<QString, qint64>& map, const Json& row, const char* key) const
    {
        const auto it = map.constFind(s0(row, key).toLower());
        return it == map.constEnd() ? std::nullopt : std::optional<qint64>(*it);
    }

    void items()
    {
        const auto local
            = db::selectRows<db::MatsTable>(_c, QStringLiteral("SELECT * FROM tblMats ORDER BY MID"));
        const auto index = byGuid(local);
        QHash<QString, const db::Mat*> byCode;
        for (const db::Mat& m : local) {
            if (m.isDelete == 0 && !m.code.isEmpty())
                byCode.insert(m.code, &m);
        }
        std::vector<db::MatPricesCompanion> newPrices;
        for (const Json* item : rows(_file, "tblMats")) {
            const QString guid = s0(*item, "GUID");
            const QString name = s0(*item, "ANa");
            if (guid.isEmpty() || name.isEmpty())
                continue;
            const QString code = s0(*item, "Code");
            const db::Mat* known = find(index, guid);
            if (!known && !code.isEmpty())
                known = byCode.value(code, nullptr);

            db::MatsCompanion row;
            row.code = code;
            row.aNa = name;
            row.eNa = s0(*item, "ENa");
            const std::optional<qint64> uid2 = mapped(_units, *item, "Unit2Guid");
            const std::optional<qint64> uid3 = mapped(_units, *item, "Unit3Guid");
            row.uid = mapped(_units, *item, "UnitGuid");
            row.uid2 = uid2;
            row.cu2 = uid2 ? d(*item, "CU2") : 0.0;
            row.uid3 = uid3;
            row.cu3 = uid3 ? d(*item, "CU3") : 0.0;
            const bool service = i(*item, "IsMat") == 11;
            row.isMat = service ? 11 : 1;
            row.taxRate = d(*item, "TaxRate");
            row.taxRate2 = d(*item, "TaxRate2");
            row.scaleItem = i(*item, "ScaleItem") == 1 ? 1 : 0;
            const auto digits = item->find("ScaleDigits");
            row.scaleDigits = digits == item->end() || digits->is_null()
                ? qint64(3)
                : std::clamp<qint64>(i(*item, "ScaleDigits"), 0, 4);
            row.catId = mapped(_groups, *item, "CatGuid");
            row.updatedAt = _now;
            row.isDelete = 0;

            qint64 mid = 0;
            if (known) {
                mid = known->mid;
                db::updateRows(_c, row, QStringLiteral("MID = ?"), { mid });
                ++_out.result.itemsUpdated;
            } else {
                row.guid = guid;
                row.fBalance = service ? 0.0 : d(*item, "FBalance");
                mid = db::insertRow(_c, row);
                ++_out.result.itemsNew;
            }

            db::MatPricesCompanion price;
            price.mid = mid;
            const double price1 = d(*item, "Price1");
            price.price1 = price1 > 0 ? price1 : d(*item, "Price3");
            price.price3 = d(*item, "Price3");
            price.price4 = d(*item, "Price4");
            price.priceU1 = d(*item, "PriceU1");
            price.priceU2 = d(*item, "PriceU2");
            // A new item has no price row yet: those go in together, in few statements.
            if (known)
                db::upsertRow(_c, price);
            else
                newPrices.push_back(price);
            db::posting::setOpeningCost(_c, mid, price.price1.value());
            pictures(mid, *item, known != nullptr);
        }
        db::insertRows(_c, newPrices);
    }

    static std::optional<QString> picture(const Json& row, const char* key)
    {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string())
            return std::nullopt;
        const QString text = QString::fromStdString(it->get_ref<const std::string&>());
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }

    // The re-encoding runs on the picture service's worker; the transaction waits for it.
    void pictures(qint64 mid, const Json& item, bool existed)
    {
        static constexpr std::array<const char*, 4> more { "Image2", "Image3", "Image4", "Image5" };
        const std::optional<QString> main = picture(item, "Image");
        const bool hasMore
            = std::any_of(more.begin(), more.end(), [&](const char* key) { return item.contains(key); });
        if (hasMore) {
            std::vector<std::optional<QString>> list { main };
            for (const char* key : more)
                list.push_back(picture(item, key));
            if (std::none_of(list.begin(), list.end(), [](const auto& p) { return p.has_value(); }))
                return;
            db::catalogue::saveItemPictures(
                _c, mid, ImageService::shrinkAllInBackground(std::move(list)).result());
            return;
        }
        if (!main)
            return;
        std::vector<std::optional<QString>> shrunk = ImageService::shrinkAllInBackground({ main }).result();
        std::vector<std::optional<QString>> list { !shrunk.empty() && shrunk[0] ? shrunk[0] : main };
        // A row inserted just now has no pictures to keep.
        const QStringList existing = existed ? db::catalogue::itemPictures(_c, mid) : QStringList();
        for (qsizetype k = 1; k < existing.size(); ++k)
            list.push_back(existing[k]);
        db::catalogue::saveItemPictures(_c, mid, list);
    }

    void parties()
    {
        const auto local
            = db::selectRows<db::CustSuppTable>(_c, QStringLiteral("SELECT * FROM tblCustSupp ORDER BY MID"));
        const auto index = byGuid(local);
        for (const Json* party : rows(_file, "tblCustSupp")) {
            const QString guid = s0(*party, "GUID");
            const QString name = s0(*party, "ANa");
            if (guid.isEmpty() || name.isEmpty())
                continue;
            db::CustSuppCompanion row;
            row.mType = i(*party, "MType") == 2 ? 2 : 1;
            row.aNa = name;
            row.eNa = s0(*party, "ENa");
            row.tel = s0(*party, "Tel");
            row.taxNum = s0(*party, "TaxNum");
            row.address = s0(*party, "Address");
            row.maxBalance = d(*party, "MaxBalance");
            row.updatedAt = _now;
            row.isDelete = 0;
            if (const db::Party* known = find(index, guid)) {
                db::updateRows(_c, row, QStringLiteral("MID = ?"), { known->mid });
                ++_out.result.partiesUpdated;
            } else {
                row.guid = guid;
                row.fBalance = d(*party, "FBalance");
                db::insertRow(_c, row);
                ++_out.result.partiesNew;
            }
        }
    }

    void link()
    {
        const QString key = QString::fromLatin1(OlvaneLink::metaKey);
        const std::optional<OlvaneLink> stored = OlvaneLink::fromText(db::schema_setup::metaGet(_c, key));
        OlvaneLink next;
        next.key = _plan.link.key;
        next.company = _plan.link.company;
        next.storeName = _plan.link.storeName;
        next.branchName = _plan.link.branchName;
        next.boxGuid = _plan.link.boxGuid;
        next.asOf = !_first && stored ? stored->asOf : _plan.asOf;
        next.importedAt = _now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        db::schema_setup::metaSet(_c, key, next.toText());
    }

    DbContext& _c;
    const Json& _file;
    const OlvaneImportPlan& _plan;
    const bool _first;
    const QDateTime _now;
    QHash<QString, qint64> _units;
    QHash<QString, qint64> _groups;
    Written _out;
};

void takeShopSettings(Settings& settings, const QString& mainCode, const QString& storeName)
{
    if (!mainCode.isEmpty())
        settings.setCurrency(mainCode);
    if (settings.shopName().trimmed().isEmpty() && !storeName.isEmpty())
        settings.setShopName(storeName);
}

} // namespace

QFuture<OlvaneImportResult> OlvaneImport::apply(
    db::AppDatabase& db, Settings& settings, OlvaneImportPlan plan)
{
    // Whole seconds: what the database keeps, so the link's time matches the rows'.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const bool first = plan.mode == OlvaneImportMode::first;
    const QString storeName = plan.link.storeName;
    db::AppDatabase* database = &db;
    QPointer<Settings> keep(&settings);
    // A file's picture may declare any size; the decoders stop at the service's limit.
    ImageService::limitDecoding();

    QFuture<Written> written = db.run([plan = std::move(plan), now](DbContext& c) {
        // The full re-cost runs after this transaction; the mark that it is owed commits with it.
        return c.transaction([&] {
            db::posting::markRecostOwed(c);
            return Apply(c, plan, now).run();
        });
    });

    auto promise = std::make_shared<QPromise<OlvaneImportResult>>();
    promise->start();
    QFuture<OlvaneImportResult> out = promise->future();
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };
    QObject* app = QCoreApplication::instance();
    whenFinished(written, app, [=](QFuture<Written> done) {
        Written w;
        try {
            done.waitForFinished();
            if (done.resultCount() == 0)
                throw DatabaseClosedError();
            w = done.result();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // The import stays committed whatever the re-cost does; only the settings wait for it.
        whenFinished(database->fifoRecost(), app, [=](QFuture<int> recost) {
            try {
                recost.waitForFinished();
                if (first && keep)
                    takeShopSettings(*keep, w.mainCode, storeName);
                promise->addResult(w.result);
                promise->finish();
            } catch (...) {
                fail(std::current_exception());
            }
        });
    });
    return out;
}

} // namespace tavlo
