// Times the ERP import's apply: a file of 20,000 items with prices and openings, 2,000 parties,
// 50 groups and 1,000 items with a picture, taken in as a first import into a fresh shop and then
// again as a refresh of the same file. Apply is timed from the call to the answer (transaction,
// FIFO re-cost and settings); the FIFO re-cost is also timed alone right after, on the same data,
// so that the transaction's share can be given apart. Beside them, the floors: the same rows
// (groups, items, prices, opening costs, store openings, pictures, parties) inserted through
// sqlite3 on a fresh copy of the schema in one transaction with statements prepared once, and the
// refresh's writes of them (items and parties updated by id, prices and opening costs replaced,
// pictures written again) the same way on that copy; floor and import take turns at going first.
// Several sizes, comma-separated, are measured in one run, each growth given as the exponent of
// the medians (time ~ items^k, fitted over the sizes). Picture shrinking is timed apart on big
// pictures.
//
//   olvane_import_bench [items[,items...]] [runs]   (defaults: 20000, 3)
//
// Runs on databases made in a temporary folder. Each apply's peak memory is the process's
// high-water mark (VmHWM, reset just before the call, once the heap has given back what it held
// freed) above its resident size then; the whole process's peak is printed at the end.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tools/support/peak_memory.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;
using Json = OlvaneImport::Json;

namespace {

using tavlo::tools::printRow;
using tavlo::tools::printRowMb;
using tavlo::tools::resetPeakMemory;
using tavlo::tools::statusMb;
using tavlo::tools::wait;

// Keeps the fraction of a millisecond, as short steps need it: 1,500,000 ns gives 1.5.
double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A photo-like picture text of the given side, JPEG in base64.
std::string pictureText(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The generator is seeded, so the same side and seed give the same pixels in each run.
    QRandomGenerator random(seed);
    // Red is a ramp shifted by the seed, green a ramp down the rows, both wrapping at 256 (x = 200
    // with seed 99 gives 43), and blue is noise from 0 to 63, which keeps the JPEG from shrinking
    // to almost nothing.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x + seed) % 256, (y * 3) % 256, int(random.bounded(64))));
    }
    // The buffer writes straight into these bytes, so they are declared first and outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes.toBase64().toStdString();
}

// Gives a fixed id for a kind and a number, so that a row can name another by computing its id:
// "m" and 12 give m-00000012-0000-4000-8000-000000000000.
std::string guidOf(const char* kind, int i)
{
    // A one-letter kind needs 38 characters and the end mark; snprintf would cut a kind too long
    // for the array, and ids could then clash.
    char text[64];
    std::snprintf(text, sizeof text, "%s-%08d-0000-4000-8000-000000000000", kind, i);
    return text;
}

// Builds the file by plain arithmetic on each row's index, so that the same sizes give the same
// file. The groups must be at least 1, since an item's group is its index modulo their number.
Json benchFile(int items, int parties, int groups, int pictures)
{
    Json file = Json::object();
    file["app"] = "olvane";
    file["schemaVersion"] = 4;
    file["asOf"] = "2026-03-01T08:00:00.000";
    file["link"] = { { "key", "bench-store" }, { "company", "Olvane Trading" }, { "storeName", "Bench" },
        { "branchName", "Main" }, { "asOf", "" }, { "importedAt", "" }, { "boxGuid", nullptr } };
    file["tblCList"] = Json::parse(R"([
        { "GUID": "cur-main", "ANa": "ليرة", "ENa": "Pound", "Code": "SYP", "IsMain": 1, "SubCnt": 0 },
        { "GUID": "cur-usd", "ANa": "دولار", "ENa": "Dollar", "Code": "USD", "Price": 13000, "SubCnt": 2 }])");
    file["tblUnits"] = Json::parse(R"([
        { "GUID": "u-1", "UNo": "1", "ANa": "حبة", "ENa": "Piece" },
        { "GUID": "u-2", "UNo": "2", "ANa": "علبة", "ENa": "Box" },
        { "GUID": "u-3", "UNo": "3", "ANa": "كرتونة", "ENa": "Carton" }])");
    // tblEmpProf, tblExpenses and tblCList go to the import alone: the floors do not write them
    // and kWrittenRows does not compare them.
    file["tblEmpProf"] = Json::parse(R"([{ "GUID": "pay-1", "ANa": "الصندوق", "ENa": "Cash", "Tp": 37 }])");
    file["tblExpenses"] = Json::parse(R"([{ "GUID": "exp-1", "ANa": "إيجار", "ENa": "Rent" }])");
    // The reference is to the array inside the file, so the pushes fill it in place; its last use
    // comes before the next key is added.
    Json& cats = file["tblMatCategory"] = Json::array();
    for (int g = 0; g < groups; ++g)
        cats.push_back({ { "GUID", guidOf("g", g) }, { "CATNum", std::to_string(g + 1) },
            { "ANa", "مجموعة " + std::to_string(g) }, { "ENa", "Group " + std::to_string(g) },
            { "Ord", g } });
    // Encoding is slow, so a few pictures are made once and shared among the items; item 20 takes
    // pics[20 % 8], which is the fifth.
    std::vector<std::string> pics;
    for (int p = 0; p < 8; ++p)
        pics.push_back(pictureText(160, quint32(p)));
    Json& mats = file["tblMats"] = Json::array();
    // Pictures are spread evenly: 20,000 items with 1,000 pictures give one at each 20th item.
    // Zero stands for no pictures and also keeps the division below from being reached.
    const int every = pictures > 0 ? std::max(1, items / pictures) : 0;
    for (int i = 0; i < items; ++i) {
        // CU2, TaxRate and ScaleDigits have the same value in each item because the floors write
        // them as literals in their SQL; a change here must be made there too, or differingRows
        // stops the run. The other numbers cycle: item 123 has Price1 33, Price3 35 and Price4 38.
        Json item = { { "GUID", guidOf("m", i) }, { "Code", std::to_string(6280000000000LL + i) },
            { "ANa", "صنف " + std::to_string(i) }, { "ENa", "Item " + std::to_string(i) },
            { "UnitGuid", "u-1" }, { "Unit2Guid", "u-2" }, { "CU2", 12 },
            { "CatGuid", guidOf("g", i % groups) }, { "FBalance", i % 7 }, { "Price1", 10 + i % 50 },
            { "Price3", 12 + i % 50 }, { "Price4", 15 + i % 50 }, { "PriceU1", 170 }, { "TaxRate", 0 },
            { "ScaleDigits", 3 } };
        // The second bound is for sizes that do not divide evenly: 119 items with 5 pictures give
        // a spacing of 23, and item 115 would otherwise be a sixth.
        if (every > 0 && i % every == 0 && i / every < pictures)
            item["Image"] = pics[size_t(i) % pics.size()];
        mats.push_back(std::move(item));
    }
    // One party in three has MType 2, the rest 1. MaxBalance is 0 throughout, as the floors'
    // statements have it.
    Json& people = file["tblCustSupp"] = Json::array();
    for (int p = 0; p < parties; ++p)
        people.push_back({ { "GUID", guidOf("p", p) }, { "MType", p % 3 == 0 ? 2 : 1 },
            { "ANa", "عميل " + std::to_string(p) }, { "Tel", "0999" + std::to_string(p) },
            { "FBalance", p % 11 }, { "MaxBalance", 0 } });
    return file;
}

// A connection of the floors' own, foreign keys on as the program has them; its statements are
// finalized with it.
struct RawDb {
    explicit RawDb(const QString& path)
    {
        // SQLite can hand back a handle even when opening fails, and it must still be closed. The
        // null left afterwards is how timedFloor and rowsAsText learn of the failure.
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            return;
        }
        // SQLite keeps this setting per connection and ignores a change inside a transaction, so
        // it is made here, ahead of timedFloor's BEGIN.
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    ~RawDb()
    {
        // Statements go before the connection, because sqlite3_close refuses to close while one is
        // still open. Null entries and a null connection are accepted by both calls.
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // The statement belongs to this object, so callers must not finalize it. It is null when the
    // SQL does not compile, which rowsAsText tests for.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        statements.push_back(s);
        return s;
    }

    sqlite3* db = nullptr;
    // Each statement made by prepare, held until the destructor.
    std::vector<sqlite3_stmt*> statements;
};

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, which is needed
// because callers pass temporary strings that are gone before the statement is stepped.
void text(sqlite3_stmt* s, int i, const std::string& v)
{
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

// Runs a write once and readies it for the next row. A reset keeps the bound values, so a caller
// must bind again each parameter that changes from row to row.
void step(sqlite3_stmt* s)
{
    sqlite3_step(s);
    sqlite3_reset(s);
}

// An item's price row and opening cost, by statements whose values are in this order.
void priceAndCost(sqlite3_stmt* price, sqlite3_stmt* cost, const Json& m, qint64 mid)
{
    // Both floors come through here, one with plain inserts and one with upserts, so the two pairs
    // of statements must keep the same parameter order.
    sqlite3_bind_int64(price, 1, mid);
    sqlite3_bind_double(price, 2, m["Price1"].get<double>());
    sqlite3_bind_double(price, 3, m["Price3"].get<double>());
    sqlite3_bind_double(price, 4, m["Price4"].get<double>());
    sqlite3_bind_double(price, 5, m["PriceU1"].get<double>());
    step(price);
    // The key's prefix is the one kWrittenRows selects by; item 7 is kept under fifoOpen:7.
    text(cost, 1, "fifoOpen:" + std::to_string(mid));
    // The cost is stored as the text of a whole number. The rows are compared as text later, so
    // "33" and "33.0" would count as different.
    text(cost, 2, std::to_string(m["Price1"].get<int>()));
    step(cost);
}

// `writes` in one transaction on a connection of its own, timed from BEGIN to the end of COMMIT;
// -1 when it fails.
double timedFloor(const QString& path, const std::function<void(RawDb&, qint64 now)>& writes)
{
    // The connection is opened before the clock starts and closed after it is read, so neither is
    // in the figure. Preparing the statements is, since `writes` does that itself.
    RawDb raw(path);
    if (!raw.db)
        return -1;
    // Read once, so that the rows of one floor share the same time and no clock call is made per
    // row.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    // Without an open transaction each insert would commit on its own, and the floor would mostly
    // measure commits.
    sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
    writes(raw, now);
    const int rc = sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msOf(t);
    return rc == SQLITE_OK ? ms : -1;
}

// The same rows through sqlite3: one transaction, statements prepared once.
double floorRun(const QString& path, const Json& file, qint64 mainStore)
{
    // The file must already hold the program's schema but none of these rows. Units and groups are
    // written ahead of the items because an item row needs the ids they were given.
    return timedFloor(path, [&](RawDb& raw, qint64 now) {
        sqlite3* db = raw.db;
        auto prepare = [&raw](const char* sql) { return raw.prepare(sql); };
        sqlite3_stmt* unit = prepare("INSERT INTO tblUnits (GUID, UNo, ANa, ENa) VALUES (?, ?, ?, ?)");
        sqlite3_stmt* group
            = prepare("INSERT INTO tblMatCategory (GUID, CATNum, ANa, ENa, Ord, CATPID, IsCat, "
                      "IsDelete, UpdatedAt) VALUES (?, ?, ?, ?, ?, 0, 1, 0, ?)");
        // The literals in VALUES repeat what benchFile gives each item; only what differs between
        // items is bound.
        sqlite3_stmt* item
            = prepare("INSERT INTO tblMats (GUID, Code, ANa, ENa, UID, UID2, CU2, UID3, CU3, IsMat, "
                      "TaxRate, TaxRate2, ScaleItem, ScaleDigits, CATID, FBalance, UpdatedAt, IsDelete) "
                      "VALUES (?, ?, ?, ?, ?, ?, 12, NULL, 0, 1, 0, 0, 0, 3, ?, ?, ?, 0)");
        sqlite3_stmt* price = prepare("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4, PriceU1, "
                                      "PriceU2) VALUES (?, ?, ?, ?, ?, 0)");
        sqlite3_stmt* cost = prepare("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?)");
        sqlite3_stmt* opening = prepare("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, ?)");
        sqlite3_stmt* picture = prepare("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)");
        sqlite3_stmt* party
            = prepare("INSERT INTO tblCustSupp (GUID, MType, ANa, ENa, Tel, TaxNum, Address, "
                      "MaxBalance, FBalance, UpdatedAt, IsDelete) VALUES (?, ?, ?, '', ?, '', '', 0, "
                      "?, ?, 0)");
        // The file names units by GUID while tblMats holds their numeric ids, so each new id is
        // kept under its GUID.
        std::map<std::string, qint64> unitIds;
        for (const Json& u : file["tblUnits"]) {
            text(unit, 1, u["GUID"].get<std::string>());
            text(unit, 2, u["UNo"].get<std::string>());
            text(unit, 3, u["ANa"].get<std::string>());
            text(unit, 4, u["ENa"].get<std::string>());
            step(unit);
            unitIds[u["GUID"].get<std::string>()] = sqlite3_last_insert_rowid(db);
        }
        // Groups are found by position instead: item i takes entry i modulo their number, the same
        // rule by which benchFile chose its CatGuid. With 50 groups, item 123 belongs to group 23.
        std::vector<qint64> groupIds;
        for (const Json& g : file["tblMatCategory"]) {
            text(group, 1, g["GUID"].get<std::string>());
            text(group, 2, g["CATNum"].get<std::string>());
            text(group, 3, g["ANa"].get<std::string>());
            text(group, 4, g["ENa"].get<std::string>());
            sqlite3_bind_int64(group, 5, g["Ord"].get<qint64>());
            sqlite3_bind_int64(group, 6, now);
            step(group);
            groupIds.push_back(sqlite3_last_insert_rowid(db));
        }
        int i = 0;
        for (const Json& m : file["tblMats"]) {
            text(item, 1, m["GUID"].get<std::string>());
            text(item, 2, m["Code"].get<std::string>());
            text(item, 3, m["ANa"].get<std::string>());
            text(item, 4, m["ENa"].get<std::string>());
            // A GUID that is not among the file's units makes at() throw, so no item is written
            // with a made-up unit.
            sqlite3_bind_int64(item, 5, unitIds.at(m["UnitGuid"].get<std::string>()));
            sqlite3_bind_int64(item, 6, unitIds.at(m["Unit2Guid"].get<std::string>()));
            sqlite3_bind_int64(item, 7, groupIds[size_t(i) % groupIds.size()]);
            sqlite3_bind_double(item, 8, m["FBalance"].get<double>());
            sqlite3_bind_int64(item, 9, now);
            step(item);
            // Must be read before priceAndCost, whose own inserts change the connection's last row
            // id.
            const qint64 mid = sqlite3_last_insert_rowid(db);
            priceAndCost(price, cost, m, mid);
            // An opening of zero gets no row in tblMatBalance: item 14 has none (14 % 7 is 0),
            // item 15 has one with 1.
            if (m["FBalance"].get<double>() != 0) {
                sqlite3_bind_int64(opening, 1, mid);
                sqlite3_bind_int64(opening, 2, mainStore);
                sqlite3_bind_double(opening, 3, m["FBalance"].get<double>());
                step(opening);
            }
            if (m.contains("Image")) {
                sqlite3_bind_int64(picture, 1, mid);
                text(picture, 2, m["Image"].get<std::string>());
                step(picture);
            }
            ++i;
        }
        for (const Json& p : file["tblCustSupp"]) {
            text(party, 1, p["GUID"].get<std::string>());
            sqlite3_bind_int64(party, 2, p["MType"].get<qint64>());
            text(party, 3, p["ANa"].get<std::string>());
            text(party, 4, p["Tel"].get<std::string>());
            sqlite3_bind_double(party, 5, p["FBalance"].get<double>());
            sqlite3_bind_int64(party, 6, now);
            step(party);
        }
    });
}

// The refresh's writes of the same rows through sqlite3 on the copy floorRun filled: one
// transaction, statements prepared once.
double floorRefresh(const QString& path, const Json& file)
{
    // Needs the file as floorRun left it, since rows are matched by their place in id order.
    // Reading those ids happens inside the transaction and so counts in the time.
    return timedFloor(path, [&](RawDb& raw, qint64 now) {
        sqlite3* db = raw.db;
        auto prepare = [&raw](const char* sql) { return raw.prepare(sql); };
        // Units are the one table matched by GUID here; the others are updated by the id read
        // below.
        sqlite3_stmt* unit = prepare(
            "UPDATE tblUnits SET UNo = ?, ANa = ?, ENa = ?, UpdatedAt = ?, IsDelete = 0 WHERE GUID = ?");
        sqlite3_stmt* group
            = prepare("UPDATE tblMatCategory SET ANa = ?, ENa = ?, UpdatedAt = ?, IsDelete = 0 "
                      "WHERE CATID = ?");
        // FBalance is not in the list and tblMatBalance is not touched, so the openings from
        // floorRun stay as they were.
        sqlite3_stmt* item = prepare("UPDATE tblMats SET Code = ?, ANa = ?, ENa = ?, UID = ?, UID2 = ?, "
                                     "CU2 = 12, UID3 = NULL, CU3 = 0, IsMat = 1, TaxRate = 0, TaxRate2 = 0, "
                                     "ScaleItem = 0, ScaleDigits = 3, CATID = ?, UpdatedAt = ?, IsDelete = 0 "
                                     "WHERE MID = ?");
        // The rows exist already, so the conflict on MID turns each insert into an update in
        // place.
        sqlite3_stmt* price
            = prepare("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4, PriceU1, PriceU2) "
                      "VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT(MID) DO UPDATE SET Price1 = "
                      "excluded.Price1, Price3 = excluded.Price3, Price4 = excluded.Price4, "
                      "PriceU1 = excluded.PriceU1, PriceU2 = excluded.PriceU2");
        sqlite3_stmt* cost
            = prepare("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?) ON CONFLICT(Key) DO "
                      "UPDATE SET Value = excluded.Value");
        sqlite3_stmt* unpicture = prepare("DELETE FROM tblMatImage WHERE Mid = ?");
        sqlite3_stmt* picture = prepare("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)");
        sqlite3_stmt* party
            = prepare("UPDATE tblCustSupp SET MType = ?, ANa = ?, ENa = '', Tel = ?, TaxNum = '', "
                      "Address = '', MaxBalance = 0, UpdatedAt = ?, IsDelete = 0 WHERE MID = ?");
        // The ids as floorRun gave them, in file order.
        auto ids = [db](const char* sql) {
            // Each of these queries runs once, so its statement is finalized here and not left to
            // the RawDb.
            std::vector<qint64> out;
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW)
                out.push_back(sqlite3_column_int64(s, 0));
            sqlite3_finalize(s);
            return out;
        };
        // floorRun inserted the file's units in its order.
        std::map<std::string, qint64> unitIds;
        const std::vector<qint64> units = ids("SELECT UID FROM tblUnits ORDER BY UID");
        // The loop ends with the shorter of the two lists; the first unit of the file, u-1, gets
        // the lowest UID.
        for (size_t u = 0; u < units.size() && u < file["tblUnits"].size(); ++u)
            unitIds[file["tblUnits"][u]["GUID"].get<std::string>()] = units[u];
        // Later inserts were given higher ids, so sorting by id brings back the file's order, and
        // entry i belongs to the file's row i.
        const std::vector<qint64> groupIds = ids("SELECT CATID FROM tblMatCategory ORDER BY CATID");
        const std::vector<qint64> mids = ids("SELECT MID FROM tblMats ORDER BY MID");
        const std::vector<qint64> partyIds = ids("SELECT MID FROM tblCustSupp ORDER BY MID");
        for (const Json& u : file["tblUnits"]) {
            text(unit, 1, u["UNo"].get<std::string>());
            text(unit, 2, u["ANa"].get<std::string>());
            text(unit, 3, u["ENa"].get<std::string>());
            sqlite3_bind_int64(unit, 4, now);
            text(unit, 5, u["GUID"].get<std::string>());
            step(unit);
        }
        // One counter serves the three walks below and is set back to 0 before each, as each table
        // has its own list of ids.
        size_t i = 0;
        for (const Json& g : file["tblMatCategory"]) {
            text(group, 1, g["ANa"].get<std::string>());
            text(group, 2, g["ENa"].get<std::string>());
            sqlite3_bind_int64(group, 3, now);
            sqlite3_bind_int64(group, 4, groupIds.at(i++));
            step(group);
        }
        i = 0;
        for (const Json& m : file["tblMats"]) {
            // at() throws when the table holds fewer items than the file, which stops the run
            // before a wrong row is updated.
            const qint64 mid = mids.at(i);
            text(item, 1, m["Code"].get<std::string>());
            text(item, 2, m["ANa"].get<std::string>());
            text(item, 3, m["ENa"].get<std::string>());
            sqlite3_bind_int64(item, 4, unitIds.at(m["UnitGuid"].get<std::string>()));
            sqlite3_bind_int64(item, 5, unitIds.at(m["Unit2Guid"].get<std::string>()));
            sqlite3_bind_int64(item, 6, groupIds[i % groupIds.size()]);
            sqlite3_bind_int64(item, 7, now);
            sqlite3_bind_int64(item, 8, mid);
            step(item);
            priceAndCost(price, cost, m, mid);
            // The old picture is deleted first: an insert alone would leave the item with two rows
            // in tblMatImage.
            if (m.contains("Image")) {
                sqlite3_bind_int64(unpicture, 1, mid);
                step(unpicture);
                sqlite3_bind_int64(picture, 1, mid);
                text(picture, 2, m["Image"].get<std::string>());
                step(picture);
            }
            ++i;
        }
        i = 0;
        for (const Json& p : file["tblCustSupp"]) {
            sqlite3_bind_int64(party, 1, p["MType"].get<qint64>());
            text(party, 2, p["ANa"].get<std::string>());
            text(party, 3, p["Tel"].get<std::string>());
            sqlite3_bind_int64(party, 4, now);
            sqlite3_bind_int64(party, 5, partyIds.at(i++));
            step(party);
        }
    });
}

// What the floors and the import both write, apart from keys and times: the same rows, or the
// floor does other work than the import.
const char* const kWrittenRows[] = {
    "SELECT GUID, UNo, ANa, ENa, IsDelete FROM tblUnits ORDER BY UID",
    "SELECT GUID, CATNum, ANa, ENa, Ord, CATPID, IsCat, IsDelete FROM tblMatCategory ORDER BY CATID",
    "SELECT GUID, Code, ANa, ENa, Unit, UID, UID2, CU2, UID3, CU3, IsMat, TaxRate, TaxRate2, FBalance, "
    "XCenterList, ScaleItem, ScaleDigits, CATID, IsDelete FROM tblMats ORDER BY MID",
    "SELECT * FROM tblMatPrices ORDER BY MID",
    "SELECT Key, Value FROM tblTavloMeta WHERE Key LIKE 'fifoOpen:%' ORDER BY Key",
    "SELECT MID, WID, FBalance FROM tblMatBalance ORDER BY MID, WID",
    "SELECT Mid, pName, Image, Image2, Image3, Image4, Image5 FROM tblMatImage ORDER BY Mid, ID",
    "SELECT GUID, MType, ANa, ENa, Tel, TaxNum, Address, MaxBalance, FBalance, IsDelete FROM tblCustSupp "
    "ORDER BY MID",
};

// Each row of `sql` as one text, every value with its type; none when the query does not run.
std::optional<std::vector<std::string>> rowsAsText(const QString& path, const char* sql)
{
    // Opens its own connection for each query and closes it on return, so the file can be deleted
    // once the comparison is over.
    RawDb raw(path);
    sqlite3_stmt* s = raw.db ? raw.prepare(sql) : nullptr;
    if (!s)
        return std::nullopt;
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string row;
        for (int k = 0; k < sqlite3_column_count(s); ++k) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
            // SQLite gives a null pointer for a NULL value, which must not be added to a string.
            // The bar closes each value, so that "ab" beside "c" does not read like "a" beside
            // "bc".
            row += std::to_string(sqlite3_column_type(s, k)) + ':' + (v ? v : "") + '|';
        }
        out.push_back(std::move(row));
    }
    return out;
}

// The first query whose rows differ between the two files, or null.
const char* differingRows(const QString& floorPath, const QString& importPath)
{
    // Each query has an ORDER BY, so two lists are equal only when the same rows stand in the same
    // order.
    for (const char* sql : kWrittenRows) {
        const auto floor = rowsAsText(floorPath, sql);
        // A floor query that does not run is tested for by itself, because two empty optionals
        // compare as equal and a query failing on both files would pass for a match.
        if (!floor || floor != rowsAsText(importPath, sql))
            return sql;
    }
    return nullptr;
}

// Sorts its own copy, so the caller's figures keep the order of the runs. With an even count it
// takes the upper of the middle two: 1, 2, 3, 4 gives 3.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// k in time ~ items^k, the least-squares slope of the logarithms.
double exponentOf(const std::vector<int>& sizes, const std::vector<double>& times)
{
    // Expects one time for each size, in the same order. A power law becomes a straight line once
    // both sides are logarithms, and its slope is the exponent.
    const size_t n = sizes.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t k = 0; k < n; ++k) {
        const double x = std::log(double(sizes[k]));
        // Keeps the logarithm defined for a time that is zero or negative, such as the -1
        // timedFloor gives on failure.
        const double y = std::log(std::max(1e-9, times[k]));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // This is zero when two sizes are the same, as no slope can be fitted then; the result is 0,
    // as it is for a single size.
    const double spread = double(n) * sxx - sx * sx;
    // Sizes 1,000 and 10,000 with times 10 and 100 have base-10 logarithms 3, 4 and 1, 2: (2 * 11
    // - 7 * 3) / (2 * 25 - 49) is 1, so time grows in step with the items. The base cancels out.
    return n < 2 || spread <= 0 ? 0 : (double(n) * sxy - sx * sy) / spread;
}

// The medians of one size, for the growth lines.
struct SizeMedians {
    // In milliseconds. main fills these by position, so their order must match its initializer.
    double first = 0;
    double refresh = 0;
    double floor = 0;
    double refreshFloor = 0;
};

} // namespace

// Walks the sizes, and for each one the runs. A run makes two new databases, times the import and
// the floors on them, compares what was written and deletes both, so no run starts from another's
// data. Any mismatch ends the program with 1, before that size's rows are printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering lets each row appear as soon as it is printed, also when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    std::vector<int> sizes;
    // Text that is not a number converts to 0 and is raised to 100, so "500,abc" measures 500 and
    // 100. The lower bound also leaves at least 10 parties and 5 pictures.
    for (const QString& size : (args.size() > 1 ? args[1] : QStringLiteral("20000")).split(QLatin1Char(',')))
        sizes.push_back(std::max(100, size.toInt()));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    // Serves as the support folder, set ahead of loading the settings, and holds the databases of
    // each run; it is deleted when main returns.
    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());

    std::vector<SizeMedians> medians;
    for (const int items : sizes) {
        const int parties = items / 10;
        const int groups = 50;
        const int pictures = items / 20;
        // Built once for a size and outside the timings; both plans and both floors read this same
        // constant object.
        const auto file = std::make_shared<const Json>(benchFile(items, parties, groups, pictures));
        std::vector<double> firsts, firstRecosts, refreshes, refreshRecosts, floors, refreshFloors,
            firstPeaks, refreshPeaks;
        for (int run = 0; run < runs; ++run) {
            const QString dir = support.path();
            const QString floorPath = QDir(dir).filePath(QStringLiteral("floor%1.sqlite").arg(run));
            const QString importPath = QDir(dir).filePath(QStringLiteral("import%1.sqlite").arg(run));
            qint64 mainStore = 0;
            {
                // The program itself makes the floor's schema, so both sides write to the same
                // tables. It is closed and gone before the floor opens the file with its own
                // connection.
                AppDatabase schema(floorPath);
                wait(probeOpen(schema));
                // The floor needs the main store's id for its tblMatBalance rows, as the file does
                // not carry one.
                mainStore = wait(schema.run([](DbContext& c) {
                    return c.scalar(QStringLiteral("SELECT WID FROM tblStocks WHERE IsMain = 1 LIMIT 1"))
                        .toInt();
                }));
                wait(schema.close());
            }
            // Opened and waited for here, so that making the import's database is not counted in
            // its first apply.
            AppDatabase database(importPath);
            wait(probeOpen(database));
            // Alternating keeps one side from always finding the system warmed up by the other; of
            // three runs, the floor leads in the first and third. floorRefresh must follow
            // floorRun, whose rows it updates.
            if (run % 2 == 0) {
                floors.push_back(floorRun(floorPath, *file, mainStore));
                refreshFloors.push_back(floorRefresh(floorPath, *file));
            }

            // Planning is done before the clock starts, so the figures cover apply alone.
            const OlvaneImportPlan first = wait(OlvaneImport::plan(database, file));
            // Done ahead of starting the timer, so that giving memory back to the system is not
            // timed.
            double before = resetPeakMemory();
            QElapsedTimer t;
            t.start();
            const OlvaneImportResult made = wait(OlvaneImport::apply(database, *settings, first));
            // The time is taken first, so reading the process's status for the peak stays out of
            // it.
            firsts.push_back(msOf(t));
            firstPeaks.push_back(statusMb("VmHWM:") - before);
            t.restart();
            // Runs on the data apply has just left, so the time can be set against the figure
            // above.
            wait(database.posting().fifoRecost());
            firstRecosts.push_back(msOf(t));

            // Planned anew against the database that now holds the first import; the check on the
            // mode further down makes sure it was taken as a refresh.
            const OlvaneImportPlan again = wait(OlvaneImport::plan(database, file));
            before = resetPeakMemory();
            t.restart();
            const OlvaneImportResult updated = wait(OlvaneImport::apply(database, *settings, again));
            refreshes.push_back(msOf(t));
            refreshPeaks.push_back(statusMb("VmHWM:") - before);
            t.restart();
            wait(database.posting().fifoRecost());
            refreshRecosts.push_back(msOf(t));
            // Closed before the files are compared and removed.
            wait(database.close());
            if (run % 2 == 1) {
                floors.push_back(floorRun(floorPath, *file, mainStore));
                refreshFloors.push_back(floorRefresh(floorPath, *file));
            }
            const char* differing = differingRows(floorPath, importPath);
            // File names carry only the run's number, so the next size uses them again and must
            // find them gone. The query kept in `differing` is a constant string and is still good
            // for the message.
            for (const QString& path : { floorPath, importPath })
                QFile::remove(path);
            if (differing) {
                std::fprintf(stderr, "olvane_import_bench: the floor and the import wrote other rows: %s\n",
                    differing);
                return 1;
            }
            // Matching rows do not show that both passes did their work, so the counts are checked
            // too: 20,000 items must come as 20,000 new and then 20,000 updated, with 2,000
            // parties likewise.
            if (made.itemsNew != items || made.partiesNew != parties || updated.itemsUpdated != items
                || updated.partiesUpdated != parties || again.mode != OlvaneImportMode::refresh) {
                std::fprintf(stderr, "olvane_import_bench: unexpected counts %d %d %d %d\n", made.itemsNew,
                    made.partiesNew, updated.itemsUpdated, updated.partiesUpdated);
                return 1;
            }
        }
        std::printf("ERP import apply: %d items with prices, %d parties, %d groups, %d pictures; %d runs\n",
            items, parties, groups, pictures, runs);
        printRow("first import (call to answer, with FIFO re-cost)", firsts);
        printRow("  of which the FIFO re-cost alone, run again after", firstRecosts);
        printRow("refresh of the same file (call to answer)", refreshes);
        printRow("  of which the FIFO re-cost alone, run again after", refreshRecosts);
        printRow("floor: the same rows through sqlite3, one commit", floors);
        printRow("floor: the refresh's writes of them, one commit", refreshFloors);
        printRowMb("peak memory of the first import, above its start", firstPeaks);
        printRowMb("peak memory of the refresh, above its start", refreshPeaks);
        // In the order of the fields of SizeMedians.
        const SizeMedians m { medianOf(firsts), medianOf(refreshes), medianOf(floors),
            medianOf(refreshFloors) };
        // An import median of 600 ms over a floor of 300 ms prints as 2.00x.
        std::printf("  first import %.2fx its floor, refresh %.2fx its floor (medians)\n", m.first / m.floor,
            m.refresh / m.refreshFloor);
        medians.push_back(m);
    }
    if (sizes.size() > 1) {
        std::vector<double> first, refresh, floor, refreshFloor;
        // The medians were added in the order of the sizes, so entry k of each list goes with
        // sizes[k], as exponentOf needs.
        for (const SizeMedians& m : medians) {
            first.push_back(m.first);
            refresh.push_back(m.refresh);
            floor.push_back(m.floor);
            refreshFloor.push_back(m.refreshFloor);
        }
        std::printf(
            "growth over the sizes (time ~ items^k of the medians): first import k = %.2f, refresh k = "
            "%.2f, floor k = %.2f, refresh floor k = %.2f\n",
            exponentOf(sizes, first), exponentOf(sizes, refresh), exponentOf(sizes, floor),
            exponentOf(sizes, refreshFloor));
    }

    // Shrinking apart: one big picture a call, as an item of the file brings it.
    std::vector<double> shrinks;
    // Ten times the side of the pictures in the file, and made once, outside the timing.
    const QString big = QString::fromStdString(pictureText(1600, 99));
    for (int k = 0; k < 10; ++k) {
        QElapsedTimer t;
        t.start();
        // Waiting for the answer puts the background work inside the measured time.
        wait(ImageService::shrinkAllInBackground({ big }));
        shrinks.push_back(msOf(t));
    }

    // Linux gives ru_maxrss in KiB, hence the single division by 1024 for MB.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  shrinking one %d-character picture (apart)\n", int(big.size()));
    printRow("  shrinkAllInBackground, call to answer", shrinks);
    std::printf("  peak memory (max RSS of the process, the file's JSON included) %.1f MB\n",
        double(usage.ru_maxrss) / 1024.0);
    return 0;
}
