/*
 * Runs the Olvane import against the fixture's database and checks what it leaves there. A test
 * takes the JSON from baseFile(), alters it, and passes it through OlvaneImport::plan and then
 * OlvaneImport::apply, mostly by way of the fixture's import() helper. The outcome is then read
 * back with plain SQL, the link record and the settings. The first import into a shop replaces its
 * catalogue and documents, while a later one refreshes what is there, so many tests import twice
 * with local edits in between. Other tests make a step fail, load the pictures heavily, or undo
 * the import, to pin down what survives.
 */
#include "tavlo/core/background_pool.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/undo_restore.h"
#include "tests/services/held_pool.h"
#include "tests/services/shop_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace tavlo {
namespace {

using Json = OlvaneImport::Json;
using test::await;
using test::HeldPool;
using test::spinUntil;

// A small ERP file: the main currency and one other, two units, a cash box, an expense kind, two
// groups, three items (and two that are skipped) and two parties (and one skipped).
Json baseFile()
{
    // Several values here are traps that the tests rely on. M-1 names its unit and group in
    // another letter case than their own rows, its third unit is in no row, and the link carries
    // an asOf that differs from the top-level one. The rows with a blank name or an empty GUID are
    // the ones to be skipped, so changing them changes the expected counts.
    return Json::parse(R"({
      "app": "olvane", "schemaVersion": 4, "asOf": "2026-03-01T08:00:00.000",
      "link": { "key": "store-A", "company": "Olvane Trading", "storeName": "Olvane Store",
                "branchName": "Damascus", "asOf": "x", "importedAt": "", "boxGuid": "box-1" },
      "tblCList": [
        { "GUID": "cur-main", "ANa": "ليرة", "ENa": "Pound", "Code": "SYP", "Price": 0, "IsMain": 1, "SubCnt": 0 },
        { "GUID": "cur-usd", "ANa": "دولار", "ENa": "Dollar", "Code": "USD", "Price": 13000, "SubCnt": 2 }
      ],
      "tblUnits": [
        { "GUID": "u-piece", "UNo": "1", "ANa": "قطعة", "ENa": "Piece" },
        { "GUID": "u-box", "UNo": "2", "ANa": "علبة", "ENa": "Box" },
        { "GUID": "u-blank", "ANa": " " }
      ],
      "tblEmpProf": [ { "GUID": "pay-cash", "ANa": "الصندوق", "ENa": "Cash box", "Tp": 37 } ],
      "tblExpenses": [ { "GUID": "exp-rent", "ANa": "إيجار", "ENa": "Rent" } ],
      "tblMatCategory": [
        { "GUID": "g-food", "CATNum": "10", "ANa": "أغذية", "ENa": "Food", "Ord": 3, "CATPID": 7 },
        { "GUID": "g-drink", "ANa": "مشروبات", "ENa": "Drinks", "Ord": 5 },
        { "GUID": "g-blank", "ANa": "" }
      ],
      "tblMats": [
        { "GUID": "M-1", "Code": "100", "ANa": "سكر", "ENa": "Sugar", "UnitGuid": "U-PIECE",
          "Unit2Guid": "u-box", "CU2": 12, "Unit3Guid": "u-none", "CU3": 24, "CatGuid": "G-FOOD",
          "TaxRate": 5, "TaxRate2": 1.5, "FBalance": 40, "Price1": 100, "Price3": 150, "Price4": 200,
          "PriceU1": 2300, "PriceU2": 0, "ScaleItem": 1, "ScaleDigits": 2 },
        { "GUID": "M-2", "Code": "200", "ANa": "أرز", "UnitGuid": "u-piece", "CatGuid": "g-drink",
          "FBalance": 10, "Price1": 50, "Price4": 80 },
        { "GUID": "M-3", "Code": "", "ANa": "توصيل", "IsMat": 11, "FBalance": 5, "Price4": 1000 },
        { "GUID": "", "Code": "300", "ANa": "بلا معرف" },
        { "GUID": "M-4", "Code": "400", "ANa": "" }
      ],
      "tblCustSupp": [
        { "GUID": "P-1", "MType": 1, "ANa": "علي", "Tel": "0999", "MaxBalance": 5000, "FBalance": 700 },
        { "GUID": "P-2", "MType": 2, "ANa": "مؤسسة", "TaxNum": "77", "Address": "حلب", "FBalance": -30 },
        { "GUID": "P-3", "MType": 1, "ANa": "" }
      ]
    })");
}

// Finds an item by an exact, case-sensitive GUID and returns a pointer into the file's own array,
// so edits through it change the file. The pointer is good only until tblMats grows, since a
// push_back may move the elements.
Json* itemOf(Json& file, const std::string& guid)
{
    for (Json& item : file["tblMats"]) {
        if (item.value("GUID", "") == guid)
            return &item;
    }
    // Callers dereference the result without a check, so they must ask for a GUID that baseFile()
    // holds.
    return nullptr;
}

// A noisy picture whose text is well over the size limit.
QString bigPicture()
{
    // Random pixels barely compress: 700 x 500 pixels at 3 bytes come to about 1.05 MB of PNG, and
    // base64 adds a third, giving roughly 1.4 million characters. The fixed seed makes the same
    // picture on each run.
    QImage image(700, 500, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Adds helpers over the database and settings that ShopTest provides. They wait for the database
// job to end before returning, so statements in a test take effect in the order they are written.
class OlvaneApplyTest : public test::ShopTest {
protected:
    db::SqlRows rows(const QString& sql, const db::SqlArgs& args = {})
    {
        // The job holds its own copies of the text and arguments, so it does not depend on the
        // caller's variables while it runs.
        return await(database->run([sql, args](db::DbContext& c) { return c.select(sql, args); }));
    }
    db::SqlValue value(const QString& sql, const db::SqlArgs& args = {})
    {
        return await(database->run([sql, args](db::DbContext& c) { return c.scalar(sql, args); }));
    }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        // Both parts are pasted into the SQL text, so they must be literals from the tests, never
        // file data. With the default condition, rows marked IsDelete are counted too.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    void sql(const QString& statement, const db::SqlArgs& args = {})
    {
        await(database->run([statement, args](db::DbContext& c) { c.execute(statement, args); }));
    }
    OlvaneImportPlan plan(const Json& file)
    {
        // The plan gets a copy of the file, so a test may go on changing its own Json without
        // touching a plan already made.
        return await(OlvaneImport::plan(*database, std::make_shared<const Json>(file)));
    }
    OlvaneImportResult import(const Json& file)
    {
        // Planning happens anew on each call, so whether this is a first import or a refresh
        // depends on the shop's state at that moment. A second call on the same shop therefore
        // takes the refresh path.
        return await(OlvaneImport::apply(*database, *settings, plan(file)));
    }
    qint64 itemId(const QString& guid)
    {
        return value(QStringLiteral("SELECT MID FROM tblMats WHERE GUID = ?"), { guid }).toInt();
    }
    db::SqlRow item(const QString& guid)
    {
        // The left join keeps an item that has no price row, with its prices null, so a missing
        // price row shows up as a wrong price and not as a missing item.
        const db::SqlRows found
            = rows(QStringLiteral("SELECT * FROM tblMats LEFT JOIN tblMatPrices USING (MID) WHERE GUID = ?"),
                { guid });
        EXPECT_EQ(found.size(), 1u) << guid.toStdString();
        // A wrong number of rows is reported but does not stop the test; an empty row stands in so
        // that the remaining checks still run.
        return found.empty() ? db::SqlRow() : found.front();
    }
    db::SqlRow row(const QString& table, const QString& guid)
    {
        // There is no filter on IsDelete, so retired rows are found as well and their flag can be
        // checked.
        const db::SqlRows found
            = rows(QStringLiteral("SELECT * FROM %1 WHERE GUID = ?").arg(table), { guid });
        EXPECT_EQ(found.size(), 1u) << table.toStdString() << " " << guid.toStdString();
        return found.empty() ? db::SqlRow() : found.front();
    }
    qint64 unitId(const QString& guid) { return row(QStringLiteral("tblUnits"), guid).value("UID").toInt(); }
    QStringList pictures(const QString& guid)
    {
        return await(database->catalogue().itemPictures(itemId(guid)));
    }
    QStringList guids(const QString& table)
    {
        QStringList out;
        // Sorting by GUID makes two lists comparable whatever order the rows were inserted in.
        // Deleted rows are included, so an equal list means that nothing was wiped or added.
        for (const db::SqlRow& r : rows(QStringLiteral("SELECT GUID FROM %1 ORDER BY GUID").arg(table)))
            out << r.at(0).toText();
        return out;
    }
};

TEST_F(OlvaneApplyTest, AFirstImportReplacesTheCatalogueAndDocumentsAndLinksTheShop)
{
    // The shop is filled with sample documents and a parked ticket first, so that the wipe has
    // something to remove.
    await(SampleData::load(*database, *settings));
    await(database->posting().holdInvoice(20, QStringLiteral("parked"), QStringLiteral("{}")));
    // Without these two guards the zero counts after the import would also pass on a shop that was
    // empty from the start.
    ASSERT_GT(count("tblSaleInvoice"), 0);
    ASSERT_GT(count("tblTavloSample"), 0);
    // Kept to show that the import changes the names and code of this row but not its GUID or
    // rate: the file's own main currency has another GUID and a price of 0.
    const db::SqlRow mainBefore = rows("SELECT * FROM tblCList WHERE IsMain = 1 AND IsDelete = 0").at(0);
    const qint64 currencies = count("tblCList");
    const qint64 stores = count("tblStocks");
    const qint64 oldMethods = count("tblEmpProf");
    const qint64 oldKinds = count("tblExpenses");
    // Two spaces, not an empty string, so the check for a missing shop name has to ignore white
    // space.
    settings->setShopName(QStringLiteral("  "));

    const OlvaneImportResult result = import(baseFile());
    // New and updated items, then new and updated parties. Of five items, one has no GUID and one
    // has no name, which leaves 3; of three parties, one has no name, which leaves 2.
    EXPECT_EQ(result, (OlvaneImportResult { 3, 0, 2, 0 }));

    // Gone: documents, stock records, parked tickets, the sample set; kept: currencies, stores.
    for (const char* table : { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatSettlement",
             "tblTavloHeld", "tblTavloCount", "tblMatTransfer", "tblTavloSample" })
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(count("tblMatMoves"), 0);
    EXPECT_EQ(guids("tblMats"), (QStringList { "M-1", "M-2", "M-3" }));
    EXPECT_EQ(guids("tblCustSupp"), (QStringList { "P-1", "P-2" }));
    EXPECT_EQ(guids("tblMatCategory"), (QStringList { "g-drink", "g-food" }));
    // The file holds two currencies but adds one row, because its main currency is merged into the
    // shop's own main row.
    EXPECT_EQ(count("tblCList"), currencies + 1);
    EXPECT_EQ(count("tblStocks"), stores);

    // The main currency is renamed in place; the other one comes in with its rate.
    const db::SqlRow main = rows("SELECT * FROM tblCList WHERE IsMain = 1 AND IsDelete = 0").at(0);
    EXPECT_EQ(main.value("GUID").toText(), mainBefore.value("GUID").toText());
    EXPECT_EQ(main.value("Price").toReal(), mainBefore.value("Price").toReal());
    EXPECT_EQ(main.value("ANa").toText(), QStringLiteral("ليرة"));
    EXPECT_EQ(main.value("Code").toText(), QStringLiteral("SYP"));
    EXPECT_EQ(main.value("SubCnt").toInt(), 0);
    const db::SqlRow usd = row("tblCList", "cur-usd");
    EXPECT_EQ(usd.value("Price").toReal(), 13000.0);
    EXPECT_EQ(usd.value("IsMain").toInt(), 0);

    // The old methods and kinds are retired, the file's are live.
    EXPECT_EQ(count("tblEmpProf", "IsDelete = 1"), oldMethods);
    EXPECT_EQ(count("tblExpenses", "IsDelete = 1"), oldKinds);
    const db::SqlRow cash = row("tblEmpProf", "pay-cash");
    EXPECT_EQ(cash.value("Tp").toInt(), 37);
    EXPECT_EQ(cash.value("IsActive").toInt(), 1);
    EXPECT_EQ(cash.value("IsDelete").toInt(), 0);
    EXPECT_EQ(row("tblExpenses", "exp-rent").value("IsDelete").toInt(), 0);

    EXPECT_EQ(count("tblUnits", "GUID IN ('u-piece', 'u-box')"), 2);
    EXPECT_EQ(count("tblUnits", "GUID = 'u-blank'"), 0);
    const db::SqlRow food = row("tblMatCategory", "g-food");
    EXPECT_EQ(food.value("CATNum").toText(), QStringLiteral("10"));
    EXPECT_EQ(food.value("Ord").toInt(), 3);
    // The file gives this group the parent 7, but that number is not carried over and the group is
    // stored without a parent.
    EXPECT_EQ(food.value("CATPID").toInt(), 0);
    const db::SqlRow drink = row("tblMatCategory", "g-drink");
    // This group has no CATNum in the file, so it is given one by counting on from the groups in
    // the shop, which the wipe has emptied: 0 + 1 = 1. Its Ord of 5 still comes from the file.
    EXPECT_EQ(drink.value("CATNum").toText(), QStringLiteral("1"));
    EXPECT_EQ(drink.value("Ord").toInt(), 5);

    const db::SqlRow sugar = item("M-1");
    EXPECT_EQ(sugar.value("ENa").toText(), QStringLiteral("Sugar"));
    EXPECT_EQ(sugar.value("UID").toInt(), unitId("u-piece")) << "units are matched without regard to case";
    EXPECT_EQ(sugar.value("UID2").toInt(), unitId("u-box"));
    EXPECT_EQ(sugar.value("CU2").toReal(), 12.0);
    EXPECT_TRUE(sugar.value("UID3").isNull()) << "a unit the file does not hold";
    // The file says 24, but a factor without a resolved unit is dropped to 0 along with it.
    EXPECT_EQ(sugar.value("CU3").toReal(), 0.0);
    EXPECT_EQ(sugar.value("CATID").toInt(), food.value("CATID").toInt());
    EXPECT_EQ(sugar.value("TaxRate").toReal(), 5.0);
    EXPECT_EQ(sugar.value("TaxRate2").toReal(), 1.5);
    EXPECT_EQ(sugar.value("FBalance").toReal(), 40.0);
    EXPECT_EQ(sugar.value("ScaleItem").toInt(), 1);
    EXPECT_EQ(sugar.value("ScaleDigits").toInt(), 2);
    EXPECT_EQ(sugar.value("Price1").toReal(), 100.0);
    EXPECT_EQ(sugar.value("Price3").toReal(), 150.0);
    EXPECT_EQ(sugar.value("Price4").toReal(), 200.0);
    EXPECT_EQ(sugar.value("PriceU1").toReal(), 2300.0);
    EXPECT_EQ(item("M-3").value("FBalance").toReal(), 0.0) << "a service has no opening quantity";
    EXPECT_EQ(item("M-3").value("IsMat").toInt(), 11);

    // Openings spread into the main store, opening costs from the cost price.
    EXPECT_EQ(
        value("SELECT SUM(FBalance) FROM tblMatBalance WHERE MID = ?", { itemId("M-1") }).toReal(), 40.0);
    // Reading with at() makes an item without an opening cost fail the test, where operator[]
    // would quietly supply 0.
    const std::map<qint64, double> costs = await(database->posting().fifoOpeningCosts());
    EXPECT_EQ(costs.at(itemId("M-1")), 100.0);
    EXPECT_EQ(costs.at(itemId("M-2")), 50.0);

    const db::SqlRow ali = row("tblCustSupp", "P-1");
    EXPECT_EQ(ali.value("MType").toInt(), 1);
    EXPECT_EQ(ali.value("Tel").toText(), QStringLiteral("0999"));
    EXPECT_EQ(ali.value("MaxBalance").toReal(), 5000.0);
    EXPECT_EQ(ali.value("FBalance").toReal(), 700.0);
    const db::SqlRow firm = row("tblCustSupp", "P-2");
    EXPECT_EQ(firm.value("MType").toInt(), 2);
    EXPECT_EQ(firm.value("Address").toText(), QStringLiteral("حلب"));
    EXPECT_EQ(firm.value("FBalance").toReal(), -30.0);

    const std::optional<OlvaneLink> link = await(OlvaneLink::read(*database));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->key, QStringLiteral("store-A"));
    EXPECT_EQ(link->company, QStringLiteral("Olvane Trading"));
    EXPECT_EQ(link->storeName, QStringLiteral("Olvane Store"));
    EXPECT_EQ(link->branchName, QStringLiteral("Damascus"));
    EXPECT_EQ(link->boxGuid, QStringLiteral("box-1"));
    EXPECT_EQ(link->asOf, QStringLiteral("2026-03-01T08:00:00.000")) << "the file's asOf, not the link's";
    // The file's importedAt is empty and the import writes its own time, which differs from run to
    // run, so only the shape can be checked.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000$")
                    .match(link->importedAt)
                    .hasMatch())
        << link->importedAt.toStdString();

    // The setting follows the Code of the file's main currency on a first import.
    EXPECT_EQ(settings->currency(), QStringLiteral("SYP"));
    EXPECT_EQ(settings->shopName(), QStringLiteral("Olvane Store")) << "a blank shop name takes the store's";
}

TEST_F(OlvaneApplyTest, AFirstImportKeepsAShopNameAndTheMethodsWhenTheFileBringsNone)
{
    settings->setShopName(QStringLiteral("Corner shop"));
    const qint64 liveMethods = count("tblEmpProf", "IsDelete = 0");
    const qint64 liveKinds = count("tblExpenses", "IsDelete = 0");
    Json file = baseFile();
    // The one method in this file has Tp 38. The old methods are retired only when the file brings
    // a cash box, Tp 37 in the base file, since otherwise the shop would be left without one. The
    // blank name is deliberate: items and parties without a name are skipped, but a method is not.
    file["tblEmpProf"] = Json::parse(R"([{ "GUID": "pay-card", "ANa": "", "Tp": 38 }])");
    // The section is removed altogether, not left as an empty list, so this also covers a file
    // that lacks the key.
    file.erase("tblExpenses");
    import(file);
    EXPECT_EQ(settings->shopName(), QStringLiteral("Corner shop"));
    EXPECT_EQ(count("tblEmpProf", "IsDelete = 0"), liveMethods + 1) << "no cash box: nothing retired";
    EXPECT_EQ(row("tblEmpProf", "pay-card").value("ANa").toText(), QString()) << "an empty name is no skip";
    EXPECT_EQ(count("tblExpenses", "IsDelete = 0"), liveKinds);
}

TEST_F(OlvaneApplyTest, ARefreshUpdatesRevivesAndAddsButKeepsOpeningsAndTheLinksDate)
{
    import(baseFile());
    const qint64 mainCurrency = value("SELECT CID FROM tblCList WHERE IsMain = 1 AND IsDelete = 0").toInt();
    // Local changes since: an opening, a deleted item, a party's balance and currency, an item of
    // the shop's own with a code the file will use, groups ordered up to 4.
    sql("UPDATE tblMats SET ANa = 'محلي', FBalance = 99 WHERE GUID = 'M-1'");
    sql("UPDATE tblMats SET IsDelete = 1 WHERE GUID = 'M-2'");
    // The balance and currency belong to the shop and must outlast the refresh, while the deleted
    // mark must not.
    sql("UPDATE tblCustSupp SET FBalance = 1234, CID = ?, IsDelete = 1 WHERE GUID = 'P-1'", { mainCurrency });
    // Both local items use codes that the file will bring under GUIDs unknown to the shop. The
    // live one should be matched by its code; the deleted one should be passed over.
    sql("INSERT INTO tblMats (GUID, Code, ANa) VALUES ('local-500', '500', 'مادة')");
    sql("INSERT INTO tblMats (GUID, Code, ANa, IsDelete) VALUES ('local-600', '600', 'محذوفة', 1)");
    sql("UPDATE tblMatCategory SET Ord = 4 WHERE GUID = 'g-drink'");
    sql("UPDATE tblMatCategory SET Ord = 2 WHERE GUID = 'g-food'");
    // This deleted group has the highest order of all. If deleted groups counted, new ones would
    // be numbered from 31 on instead of from 5.
    sql("INSERT INTO tblMatCategory (GUID, ANa, Ord, IsDelete) VALUES ('g-gone', 'قديمة', 30, 1)");
    settings->setCurrency(QStringLiteral("$"));
    settings->setShopName(QStringLiteral("Corner shop"));

    Json file = baseFile();
    file["asOf"] = "2026-04-01T08:00:00.000";
    file["link"]["storeName"] = "Renamed store";
    file["tblCList"][0]["Code"] = "SYP2";
    // All edits through this reference must come before the push_back calls on tblMats below,
    // which may move the array and leave it dangling.
    Json& sugar = *itemOf(file, "M-1");
    sugar["GUID"] = "m-1";
    sugar["ANa"] = "سكر ناعم";
    sugar["UnitGuid"] = "u-gone";
    // Differs from both the 40 of the first import and the local 99, so the stored value tells
    // which of them won.
    sugar["FBalance"] = 500;
    file["tblMats"].push_back(
        Json::parse(R"({ "GUID": "M-9", "Code": "500", "ANa": "من الملف", "FBalance": 8 })"));
    file["tblMats"].push_back(
        Json::parse(R"({ "GUID": "M-10", "Code": "600", "ANa": "جديدة", "FBalance": 3 })"));
    file["tblMatCategory"].push_back(Json::parse(R"({ "GUID": "g-new1", "ANa": "أولى", "Ord": 1 })"));
    file["tblMatCategory"].push_back(Json::parse(R"({ "GUID": "g-new2", "ANa": "ثانية", "Ord": 1 })"));
    file["tblMatCategory"].push_back(Json::parse(R"({ "GUID": "g-new3", "CATNum": "X", "ANa": "ثالثة" })"));
    file["tblCustSupp"][0]["FBalance"] = 9999;
    file["tblCustSupp"][0]["Tel"] = "0111";

    // Planned and applied in separate steps here, so that the chosen mode and the predicted counts
    // can be compared with the outcome.
    const OlvaneImportPlan planned = plan(file);
    ASSERT_EQ(planned.mode, OlvaneImportMode::refresh);
    const OlvaneImportResult result = await(OlvaneImport::apply(*database, *settings, planned));
    // M-1, M-2 and M-3 are found by GUID and M-9 by its code, which makes 4 updates. M-10 is the
    // one new item, and both named parties already exist.
    EXPECT_EQ(result, (OlvaneImportResult { 1, 4, 0, 2 }));
    EXPECT_EQ(result.itemsUpdated, planned.itemsUpdated) << "the plan counts as the apply matches";
    // The two skipped rows are the item with an empty GUID and the one with an empty name: the
    // plan counts 3 new items and the apply stores 1.
    EXPECT_EQ(result.itemsNew, planned.itemsNew - 2) << "the plan also counts the skipped rows";

    const db::SqlRow m1 = item("M-1");
    EXPECT_EQ(m1.value("ANa").toText(), QStringLiteral("سكر ناعم")) << "matched without regard to case";
    EXPECT_EQ(m1.value("FBalance").toReal(), 99.0) << "an existing item keeps its opening";
    EXPECT_TRUE(m1.value("UID").isNull()) << "a unit the file does not resolve clears the local one";
    EXPECT_EQ(item("M-2").value("IsDelete").toInt(), 0) << "a deleted item comes back";
    const db::SqlRow byCode = item("local-500");
    EXPECT_EQ(byCode.value("ANa").toText(), QStringLiteral("من الملف")) << "matched by code, GUID kept";
    // The file offers 8, but a match by code is an existing item too, so its opening stays at the
    // 0 it had before.
    EXPECT_EQ(byCode.value("FBalance").toReal(), 0.0);
    EXPECT_EQ(item("M-10").value("FBalance").toReal(), 3.0) << "only a deleted item had that code";
    EXPECT_EQ(item("local-600").value("IsDelete").toInt(), 1);

    const db::SqlRow ali = row("tblCustSupp", "P-1");
    EXPECT_EQ(ali.value("Tel").toText(), QStringLiteral("0111"));
    EXPECT_EQ(ali.value("FBalance").toReal(), 1234.0);
    EXPECT_EQ(ali.value("CID").toInt(), mainCurrency);
    EXPECT_EQ(ali.value("IsDelete").toInt(), 0);

    // New groups count on from the highest live order, twice each without a number of their own.
    const struct {
        const char* guid;
        const char* number;
        qint64 ord;
    } groups[] = { { "g-new1", "5", 6 }, { "g-new2", "7", 8 }, { "g-new3", "X", 9 }, { "g-food", "10", 2 } };
    // The highest live order is 4. The first new group takes 5 as its number and 6 as its order,
    // the second takes 7 and 8, and the third has its own number X and so uses up just 9. The Ord
    // of 1 in the file is ignored for new groups here, and g-food keeps the local 2 although the
    // file says 3.
    for (const auto& g : groups) {
        const db::SqlRow r = row("tblMatCategory", g.guid);
        EXPECT_EQ(r.value("CATNum").toText(), QString::fromUtf8(g.number)) << g.guid;
        EXPECT_EQ(r.value("Ord").toInt(), g.ord) << g.guid;
    }

    const std::optional<OlvaneLink> link = await(OlvaneLink::read(*database));
    ASSERT_TRUE(link);
    // The file's later date is not taken over, although the store name in the same record is.
    EXPECT_EQ(link->asOf, QStringLiteral("2026-03-01T08:00:00.000")) << "a refresh keeps the first date";
    EXPECT_EQ(link->storeName, QStringLiteral("Renamed store"));
    EXPECT_EQ(
        value("SELECT Code FROM tblCList WHERE CID = ?", { mainCurrency }).toText(), QStringLiteral("SYP2"));
    EXPECT_EQ(settings->currency(), QStringLiteral("$")) << "a refresh leaves the setting to the caller";
    EXPECT_EQ(settings->shopName(), QStringLiteral("Corner shop"));
}

// A refresh writes every column of a known item and its price row from the file, as the first
// import did: what the shop changed in between is written over, value and type alike.
TEST_F(OlvaneApplyTest, ARefreshWritesTheKnownItemsAsTheFirstImportWroteThem)
{
    Json file = baseFile();
    // M-5 has numbers written as text, with spaces or with fractions. The insert and the update
    // must convert them alike, or the same file would give different cells on the second import.
    file["tblMats"].push_back(
        Json::parse(R"({ "GUID": "M-5", "Code": "500", "ANa": "نص", "ScaleDigits": "1.6",
        "Price1": " 7.25 ", "TaxRate": "2", "IsMat": 11.4, "CU2": 3, "Unit2Guid": "u-box" })"));
    // Flattens each item and its price row into name=value texts. Real values are marked, so that
    // 5 stored as an integer and 5.0 stored as a real count as different. The two time columns are
    // left out because they change between imports.
    const auto written = [&] {
        QStringList cells;
        for (const db::SqlRow& r :
            rows("SELECT * FROM tblMats LEFT JOIN tblMatPrices USING (MID) ORDER BY MID")) {
            for (int i = 0; i < r.size(); ++i) {
                if (r.nameAt(i) != "UpdatedAt" && r.nameAt(i) != "CreatedAt")
                    cells << r.nameAt(i) + (r.at(i).isReal() ? "=real " : "=") + r.at(i).debugText();
            }
        }
        return cells;
    };
    import(file);
    const QStringList first = written();
    const std::map<qint64, double> costs = await(database->posting().fifoOpeningCosts());
    // The new codes are made from the row id, so they match no code in the file and leave the GUID
    // as the only way to find the items. FBalance is left alone on purpose, since a refresh would
    // not restore it. The old UpdatedAt serves as a marker for the last check.
    sql("UPDATE tblMats SET Code = 'x' || MID, ANa = 'محلي', ENa = 'e', UID = NULL, UID2 = 1, CU2 = 99, "
        "UID3 = 2, CU3 = 98, IsMat = 2, TaxRate = 7, TaxRate2 = 8, ScaleItem = 3, ScaleDigits = 1, "
        "CATID = NULL, IsDelete = 1, UpdatedAt = 1000");
    sql("UPDATE tblMatPrices SET Price1 = 1, Price3 = 2, Price4 = 0, PriceU1 = 5, PriceU2 = 6");
    // Spoils the stored opening costs, so the comparison below passes only if the refresh works
    // them out again.
    sql("UPDATE tblTavloMeta SET Value = '0' WHERE Key LIKE 'fifoOpen:%'");

    // The four updates are M-1, M-2, M-3 and the added M-5.
    EXPECT_EQ(import(file), (OlvaneImportResult { 0, 4, 0, 2 }));
    EXPECT_EQ(written(), first);
    EXPECT_EQ(await(database->posting().fifoOpeningCosts()), costs);
    EXPECT_EQ(count("tblMats", "UpdatedAt = 1000"), 0) << "every known item takes the refresh's time";
}

// Store openings after a refresh: a new item's quantity goes to the main store as a row of its
// own (none for a quantity too small to count or a service), an item's quantity changed outside
// the store rows is reconciled, and a second store's opening stays.
TEST_F(OlvaneApplyTest, ARefreshPutsTheNewItemsOpeningsInTheMainStoreAndReconcilesTheRest)
{
    import(baseFile());
    const qint64 main = value("SELECT WID FROM tblStocks WHERE IsMain = 1").toInt();
    sql("INSERT INTO tblStocks (GUID, ANa) VALUES ('store-2', 'مستودع')");
    const qint64 second = value("SELECT WID FROM tblStocks WHERE GUID = 'store-2'").toInt();
    // M-2 now has 10 in the main store and 4 in the second, while the item itself still says 10,
    // so the store rows no longer add up to it.
    sql("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 4)", { itemId("M-2"), second });
    // Changes the item alone; its row in the main store still holds 40.
    sql("UPDATE tblMats SET FBalance = 25 WHERE GUID = 'M-1'");

    Json file = baseFile();
    for (const char* added : { R"({ "GUID": "N-1", "ANa": "جديد", "FBalance": 6.5, "Price1": 3 })",
             R"({ "GUID": "N-2", "ANa": "سالب", "FBalance": -2, "Price3": 4 })",
             R"({ "GUID": "N-3", "ANa": "ضئيل", "FBalance": 1e-12 })",
             R"({ "GUID": "N-4", "ANa": "خدمة", "IsMat": 11, "FBalance": 5 })" })
        file["tblMats"].push_back(Json::parse(added));
    import(file);

    // Returns one entry per store row, so an item without rows gives an empty map, which a plain
    // sum could not tell from a row holding 0.
    const auto openings = [&](const char* guid) {
        std::map<qint64, double> byStore;
        for (const db::SqlRow& r :
            rows(QStringLiteral("SELECT WID, FBalance FROM tblMatBalance WHERE MID = ?"),
                { itemId(QString::fromLatin1(guid)) }))
            byStore[r.at(0).toInt()] = r.at(1).toReal();
        return byStore;
    };
    EXPECT_EQ(openings("N-1"), (std::map<qint64, double> { { main, 6.5 } }));
    EXPECT_EQ(openings("N-2"), (std::map<qint64, double> { { main, -2.0 } }));
    EXPECT_TRUE(openings("N-3").empty());
    EXPECT_TRUE(openings("N-4").empty()) << "a service has no opening quantity";
    EXPECT_EQ(openings("M-1"), (std::map<qint64, double> { { main, 25.0 } }));
    // The main store takes up the difference: the item's 10 less the 4 in the second store leaves
    // 6. For M-1, with no other store, the main row simply goes from 40 to 25.
    EXPECT_EQ(openings("M-2"), (std::map<qint64, double> { { main, 6.0 }, { second, 4.0 } }));
    const std::map<qint64, double> costs = await(database->posting().fifoOpeningCosts());
    EXPECT_EQ(costs.at(itemId("N-1")), 3.0);
    EXPECT_EQ(costs.at(itemId("N-2")), 4.0) << "without Price1 the cost falls back to Price3";
}

// One item or currency per case, each read back after a first import.
TEST_F(OlvaneApplyTest, TheReadersClampAndFallBackAsTheFileNeeds)
{
    // The spaces around the name are part of the test: the file's unit has the same name without
    // them and must still be matched.
    sql("INSERT INTO tblUnits (GUID, ANa) VALUES ('local-kg', ' كغ ')");
    sql("INSERT INTO tblUnits (GUID, ANa, IsDelete) VALUES ('gone-l', 'لتر', 1)");
    const struct {
        const char* what;
        const char* item;
        const char* column;
        // The values -1 and -2 are markers, not results. They stand for the ids of local-kg and
        // u-l, which are not known until the import has run.
        double expected;
    } cases[] = {
        { "ScaleDigits missing", R"({})", "ScaleDigits", 3 },
        { "ScaleDigits null", R"({ "ScaleDigits": null })", "ScaleDigits", 3 },
        { "ScaleDigits 7", R"({ "ScaleDigits": 7 })", "ScaleDigits", 4 },
        { "ScaleDigits -1", R"({ "ScaleDigits": -1 })", "ScaleDigits", 0 },
        { "ScaleDigits text", R"({ "ScaleDigits": "1.6" })", "ScaleDigits", 2 },
        { "ScaleItem 2", R"({ "ScaleItem": 2 })", "ScaleItem", 0 },
        { "ScaleItem 1", R"({ "ScaleItem": 1 })", "ScaleItem", 1 },
        { "IsMat 5", R"({ "IsMat": 5 })", "IsMat", 1 },
        { "IsMat 11 keeps no opening", R"({ "IsMat": 11, "FBalance": 5 })", "FBalance", 0 },
        { "Price1 0 takes Price3", R"({ "Price1": 0, "Price3": 12.5 })", "Price1", 12.5 },
        { "Price1 text", R"({ "Price1": " 7.25 " })", "Price1", 7.25 },
        { "Price1 unreadable", R"({ "Price1": "abc", "Price3": 4 })", "Price1", 4 },
        { "CU2 without its unit", R"({ "Unit2Guid": "nowhere", "CU2": 6 })", "CU2", 0 },
        { "unit by name", R"({ "UnitGuid": "u-kg" })", "UID", -1 },
        { "deleted unit not by name", R"({ "UnitGuid": "u-l" })", "UID", -2 },
    };
    Json file = baseFile();
    file["tblUnits"].push_back(Json::parse(R"({ "GUID": "u-kg", "ANa": "كغ" })"));
    file["tblUnits"].push_back(Json::parse(R"({ "GUID": "u-l", "ANa": "لتر" })"));
    // These two currencies test the limits of SubCnt, which is held between 0 and 6: 9 becomes 6
    // and -2 becomes 0.
    file["tblCList"].push_back(Json::parse(R"({ "GUID": "c-9", "ANa": "أ", "Price": 2, "SubCnt": 9 })"));
    file["tblCList"].push_back(Json::parse(R"({ "GUID": "c-neg", "ANa": "ب", "Price": 2, "SubCnt": -2 })"));
    // The base items are dropped, so the shop ends up with the case items alone.
    file["tblMats"] = Json::array();
    int n = 0;
    for (const auto& c : cases) {
        Json item = Json::parse(c.item);
        item["GUID"] = "case-" + std::to_string(++n);
        // The label doubles as the item's name, because an item with a blank name would be skipped
        // and its case never stored.
        item["ANa"] = c.what;
        file["tblMats"].push_back(item);
    }
    import(file);

    EXPECT_EQ(count("tblUnits", "GUID = 'u-kg'"), 0) << "a unit of a live local unit's name is not added";
    EXPECT_EQ(count("tblUnits", "GUID = 'u-l'"), 1) << "a deleted unit's name does not match";
    n = 0;
    // Numbers the cases from 1 in the same order as the loop that built them, so row and
    // expectation stay paired. ScaleDigits shows the pattern: missing or null gives 3, the text
    // 1.6 rounds to 2, and the range is 0 to 4, so 7 becomes 4 and -1 becomes 0.
    for (const auto& c : cases) {
        const db::SqlRow r = item(QStringLiteral("case-%1").arg(++n));
        const db::SqlValue got = r.value(c.column);
        if (c.expected == -1)
            EXPECT_EQ(got.toInt(), unitId("local-kg")) << c.what;
        else if (c.expected == -2)
            EXPECT_EQ(got.toInt(), unitId("u-l")) << c.what;
        else
            EXPECT_EQ(got.toReal(), c.expected) << c.what;
    }
    const std::map<qint64, double> costs = await(database->posting().fifoOpeningCosts());
    // case-10 is the tenth entry of the table, the one with Price1 0 and Price3 12.5. A case
    // inserted above it shifts the number and breaks this check.
    EXPECT_EQ(costs.at(itemId("case-10")), 12.5) << "the opening cost follows the fallback";
    EXPECT_EQ(row("tblCList", "c-9").value("SubCnt").toInt(), 6);
    EXPECT_EQ(row("tblCList", "c-neg").value("SubCnt").toInt(), 0);
}

TEST_F(OlvaneApplyTest, ACurrencyWithoutAUsableRateIsStoredWithRateOneAndLogged)
{
    QTemporaryDir logDir;
    // Sends the log to a directory of this test's own, so what is read back comes from this
    // import.
    Diag::initAt(logDir.path());
    Json file = baseFile();
    for (const char* text :
        { R"({ "GUID": "rate-zero", "ANa": "أ", "Price": 0 })", R"({ "GUID": "rate-missing", "ANa": "ب" })",
            R"({ "GUID": "rate-text", "ANa": "ج", "Price": "abc" })",
            R"({ "GUID": "rate-negative", "ANa": "د", "Price": -3 })",
            R"({ "GUID": "rate-ok", "ANa": "ه", "Price": "0.5" })" })
        file["tblCList"].push_back(Json::parse(text));
    // An existing currency whose rate the file spoils is mended the same way.
    sql("INSERT INTO tblCList (GUID, ANa, Price) VALUES ('RATE-OLD', 'و', 3)");
    // The GUID differs from the local row in letter case alone, so this updates that row. Its
    // usable rate of 3 is replaced by 1, not kept, when the file brings null.
    file["tblCList"].push_back(Json::parse(R"({ "GUID": "rate-old", "ANa": "و", "Price": null })"));
    import(file);
    // The log is flushed before it is read, so that pending lines are in it, and closed before the
    // temporary directory goes away at the end of the test.
    Diag::flush();
    const QString log = Diag::dump();
    Diag::close();
    for (const char* guid : { "rate-zero", "rate-missing", "rate-text", "rate-negative", "RATE-OLD" }) {
        EXPECT_EQ(row("tblCList", guid).value("Price").toReal(), 1.0) << guid;
        // Letter case is ignored because the shop and the file spell the existing currency's GUID
        // differently, and the log may use either.
        EXPECT_TRUE(log.contains(QString::fromLatin1(guid), Qt::CaseInsensitive)) << guid;
    }
    // A rate written as text is usable as long as it reads as a positive number, so it is stored
    // as it is and not logged.
    EXPECT_EQ(row("tblCList", "rate-ok").value("Price").toReal(), 0.5);
    EXPECT_FALSE(log.contains(QStringLiteral("rate-ok")));
}

// A failure anywhere inside the transaction keeps nothing, the wipe included.
TEST_F(OlvaneApplyTest, AFailureInsideTheTransactionLeavesTheShopAsItWas)
{
    await(SampleData::load(*database, *settings));
    // An import that succeeds would fill this blank name from the file, so its staying empty shows
    // that the settings were not reached.
    settings->setShopName(QString());
    const QStringList items = guids("tblMats");
    const QStringList parties = guids("tblCustSupp");
    const QStringList groups = guids("tblMatCategory");
    const qint64 documents = count("tblSaleInvoice");
    const qint64 samples = count("tblTavloSample");
    const qint64 liveMethods = count("tblEmpProf", "IsDelete = 0");
    const QString currency = settings->currency();

    const struct {
        const char* what;
        std::function<void(Json&)> spoil;
    } cases[] = {
        { "two new items with one GUID",
            [](Json& file) {
                // The shop has no item for either M-2 row to match, so both are inserted as new,
                // and the second insert is refused.
                file["tblMats"].push_back(Json::parse(R"({ "GUID": "M-2", "Code": "201", "ANa": "نسخة" })"));
            } },
        { "a picture step that fails",
            [this](Json& file) {
                // A temporary trigger belongs to the connection that made it, and the import
                // writes over that same connection. It is not dropped, so this case must stay
                // last: any picture written after it would be refused too.
                sql("CREATE TEMP TRIGGER refuse_picture BEFORE INSERT ON tblMatImage"
                    " BEGIN SELECT RAISE(ABORT, 'refused'); END");
                itemOf(file, "M-3")->update({ { "Image", "QUFB" } });
            } },
    };
    // The cases share one database, so the second depends on the first having been rolled back in
    // full.
    for (const auto& c : cases) {
        Json file = baseFile();
        c.spoil(file);
        EXPECT_THROW(import(file), std::exception) << c.what;

        EXPECT_EQ(guids("tblMats"), items) << c.what;
        EXPECT_EQ(guids("tblCustSupp"), parties) << c.what;
        EXPECT_EQ(guids("tblMatCategory"), groups) << c.what;
        EXPECT_EQ(count("tblSaleInvoice"), documents) << c.what;
        EXPECT_EQ(count("tblTavloSample"), samples) << c.what;
        EXPECT_EQ(count("tblEmpProf", "IsDelete = 0"), liveMethods) << c.what;
        EXPECT_EQ(count("tblCList", "GUID = 'cur-usd'"), 0) << c.what;
        EXPECT_FALSE(await(OlvaneLink::read(*database))) << c.what;
        // The settings are not part of the database transaction, so they have to be written after
        // it succeeds; a rollback would not restore them.
        EXPECT_EQ(settings->currency(), currency) << c.what;
        EXPECT_TRUE(settings->shopName().isEmpty()) << c.what;
    }
}

TEST_F(OlvaneApplyTest, AFailedRecostKeepsTheImportAndSkipsTheSettings)
{
    // The full re-cost records that it ran; refusing that record makes it fail after the commit.
    sql("CREATE TRIGGER refuse_recost BEFORE INSERT ON tblTavloMeta WHEN NEW.Key = 'fifo.applied'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // If the record already exists, a plain update would not fire the insert trigger, so both ways
    // of writing it are refused.
    sql("CREATE TRIGGER refuse_recost_update BEFORE UPDATE ON tblTavloMeta WHEN NEW.Key = 'fifo.applied'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    settings->setShopName(QString());
    const QString currency = settings->currency();
    EXPECT_THROW(import(baseFile()), std::exception);
    // The commit came before the failure, so the items and the link stay although the call throws.
    // The currency and shop name are set after the re-cost and keep their old values.
    EXPECT_EQ(guids("tblMats"), (QStringList { "M-1", "M-2", "M-3" }));
    EXPECT_TRUE(await(OlvaneLink::read(*database)));
    EXPECT_EQ(settings->currency(), currency);
    EXPECT_TRUE(settings->shopName().isEmpty());
}

TEST_F(OlvaneApplyTest, PicturesReplaceTheFirstOrTheWholeListAsTheFileSays)
{
    Json file = baseFile();
    Json& sugar = *itemOf(file, "M-1");
    sugar["Image"] = "QUFB";
    sugar["Image2"] = "QkJC";
    sugar["Image3"] = "Q0ND";
    // A null entry is no picture, so the list ends up with three entries and no gap at its end.
    sugar["Image4"] = nullptr;
    import(file);
    ASSERT_EQ(pictures("M-1"), (QStringList { "QUFB", "QkJC", "Q0ND" }));
    EXPECT_TRUE(pictures("M-2").isEmpty());

    const struct {
        const char* what;
        const char* pictures;
        QStringList expected;
    } cases[] = {
        { "Image only replaces the first", R"({ "Image": "WldX" })", { "WldX", "QkJC", "Q0ND" } },
        { "an empty Image2 keeps all", R"({ "Image2": "" })", { "WldX", "QkJC", "Q0ND" } },
        { "no picture key keeps all", R"({})", { "WldX", "QkJC", "Q0ND" } },
        { "an empty Image keeps all", R"({ "Image": "" })", { "WldX", "QkJC", "Q0ND" } },
        { "any later key replaces the list", R"({ "Image": 5, "Image3": "RERE" })", { "RERE" } },
    };
    // The refreshes build on each other: each case starts from the pictures the one before it
    // left, which is why WldX stays in front until the last case. There the number 5 is no picture
    // and is dropped, and Image3 becomes the whole list.
    for (const auto& c : cases) {
        Json refresh = baseFile();
        itemOf(refresh, "M-1")->update(Json::parse(c.pictures));
        import(refresh);
        EXPECT_EQ(pictures("M-1"), c.expected) << c.what;
    }
}

// The import's transaction waits on no other worker: with every background thread taken, a big
// picture is still shrunk, on the database thread itself.
TEST_F(OlvaneApplyTest, BigPicturesAreShrunkWhileEveryBackgroundThreadIsBusy)
{
    const QString big = bigPicture();
    Json file = baseFile();
    itemOf(file, "M-1")->update({ { "Image", big.toStdString() } });
    // Planned before the threads are taken, so that the apply alone has to manage without them.
    const OlvaneImportPlan planned = plan(file);
    HeldPool held(backgroundPool());
    QFuture<OlvaneImportResult> applied = OlvaneImport::apply(*database, *settings, planned);
    // Polling gives a failed assertion if the apply gets stuck behind the held threads, where
    // waiting on the future directly could block for good.
    ASSERT_TRUE(spinUntil([&] { return applied.isFinished(); }));
    // Must come after the apply has finished: a result of 0 is read as no work having queued up
    // for the background threads.
    EXPECT_EQ(held.letGo(), 0) << "the import waited for the picture worker";
    // A failed future also counts as finished, so this call is needed to bring out any exception
    // the apply has stored.
    EXPECT_NO_THROW(applied.waitForFinished());
    const QStringList shrunk = pictures("M-1");
    ASSERT_EQ(shrunk.size(), 1);
    EXPECT_LT(shrunk[0].size(), big.size() / 4) << "re-encoded";
}

TEST_F(OlvaneApplyTest, BigPicturesAreShrunkAndBrokenOnesDoNoHarm)
{
    const QString big = bigPicture();
    // Guards the test itself: below the limit the picture would not be shrunk and the size check
    // would mean nothing.
    ASSERT_GT(big.size(), ImageService::bigLimit);
    // Base64 of zeros: decodes, but is no picture.
    const QString broken = QString(ImageService::bigLimit + 4000, QLatin1Char('A'));
    Json file = baseFile();
    itemOf(file, "M-1")->update({ { "Image", big.toStdString() }, { "Image2", "QkJC" } });
    itemOf(file, "M-2")->update({ { "Image", broken.toStdString() } });
    // Short text that is not base64. Being under the limit it is stored unread, so nothing tries
    // to decode it during the import.
    itemOf(file, "M-3")->update({ { "Image", "not base64 at all!" } });
    import(file);

    const QStringList shrunk = pictures("M-1");
    ASSERT_EQ(shrunk.size(), 2);
    EXPECT_LT(shrunk[0].size(), big.size() / 4) << "re-encoded";
    const std::optional<QByteArray> bytes = ImageService::decode(shrunk[0]);
    ASSERT_TRUE(bytes);
    const QImage image = QImage::fromData(*bytes);
    // Checks the longer side, the width of a 700 x 500 picture, because the limit applies to that
    // and the other side follows in proportion.
    EXPECT_EQ(std::max(image.width(), image.height()), ImageService::maxSide);
    // The small picture of the same item is left untouched; the size of its neighbour has no
    // effect on it.
    EXPECT_EQ(shrunk[1], QStringLiteral("QkJC"));
    EXPECT_EQ(pictures("M-2"), QStringList { broken }) << "kept as it came";
    EXPECT_EQ(pictures("M-3"), QStringList { QStringLiteral("not base64 at all!") });
}

TEST_F(OlvaneApplyTest, UndoingTheImportGivesBackTheShopAsItWas)
{
    await(SampleData::load(*database, *settings));
    settings->setShopName(QString());
    const QStringList items = guids("tblMats");
    const QStringList parties = guids("tblCustSupp");
    const qint64 documents = count("tblSaleInvoice");
    const qint64 samples = count("tblTavloSample");
    // The backup goes into the support directory under the name UndoRestore uses for import
    // backups, so the undo finds it as it would in the running program.
    const QString point = QDir(db::AppDirs::supportDir()).filePath(UndoRestore::importFileName());
    await(database->backupTo(point));
    // The undo works from these two settings: the path of the backup and the shop name to return
    // to. They are set here because apply does not make the backup itself.
    settings->setImportUndoPath(point);
    settings->setImportUndoShop(QString());

    import(baseFile());
    // Shows that the import really changed the shop, so that the checks after the undo have
    // something to prove.
    ASSERT_EQ(settings->shopName(), QStringLiteral("Olvane Store"));
    ASSERT_EQ(guids("tblMats"), (QStringList { "M-1", "M-2", "M-3" }));

    // The undo is given a way to close the database and a way to open it again, since the file
    // cannot be put back while it is in use. The second callback replaces the fixture's database
    // member, so the helpers below read the restored shop. Opening is done on the spot, hence the
    // future that is already finished.
    await(UndoRestore::undoImport(
        *settings, [this] { return database->close(); },
        [this] {
            database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
            return QtFuture::makeReadyFuture();
        }));
    EXPECT_EQ(guids("tblMats"), items);
    EXPECT_EQ(guids("tblCustSupp"), parties);
    EXPECT_EQ(count("tblSaleInvoice"), documents);
    EXPECT_EQ(count("tblTavloSample"), samples);
    // The link was written by the import, so it goes with the rest. The next import into this shop
    // would again be a first one.
    EXPECT_FALSE(await(OlvaneLink::read(*database)));
    EXPECT_TRUE(settings->shopName().isEmpty());
    // The path is cleared once used, so the same undo is not offered twice.
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
}

} // namespace
} // namespace tavlo
