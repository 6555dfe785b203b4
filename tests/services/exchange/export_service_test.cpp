/*
 * Checks that a shop database is exported as one JSON text and packed into a zip archive the user
 * saves. Each database test puts rows in by SQL, builds a bundle or saves through scripted
 * dialogs, and then looks at the parsed JSON, the raw bytes or the files left on disk. Parsed JSON
 * serves for values and for absent against null keys, while raw text serves where number forms and
 * escapes matter, since parsing hides them. A fixed clock and local-time dates make the texts
 * repeatable in any time zone. The number and text writer and the date formatter are also tested
 * directly, without a database.
 */
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/erp_export/compact_json_writer.h"
#include "tavlo/db/sql_cursor.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/export_service.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"
#include "tests/services/shop_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace tavlo {
namespace {

using Json = nlohmann::ordered_json;
using test::await;

// Answers the save dialog and the replace question at once, and records what they were asked.
class ScriptedSaveDialogs : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& suffix) override
    {
        // Overwritten at each call, so after several saves only the last question is left. Tests
        // that expect no dialog check that this list is still empty.
        asked = QStringList { title, suggestedName, suffix };
        return QtFuture::makeReadyFuture(chosen);
    }
    QFuture<bool> confirmReplace(const QString& path) override
    {
        // Appended rather than overwritten, so a second, unexpected question would show up in the
        // list.
        replaceAsked.append(path);
        return QtFuture::makeReadyFuture(replace);
    }

    // Unset stands for a dialog the user cancelled, which is the default.
    std::optional<QString> chosen;
    // Refuses by default, so a test must ask for an existing file to be overwritten.
    bool replace = false;
    QStringList asked;
    QStringList replaceAsked;
};

// Puts the values a helper supplies itself in front of those its caller passes. The SQL
// placeholders are positional, so the order here must be that of the statement: sale() joins 2 and
// 4 values for its 6 placeholders, line() joins 4 and 3 for its 7.
db::SqlArgs join(db::SqlArgs head, const db::SqlArgs& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Local wall-clock time as seconds since 1970, so that the date texts read the same in every zone.
qint64 localSecs(int y, int mo, int d, int h, int mi, int s)
{
    // A QDateTime built without a zone is local time, and the exporter writes local time too, so
    // the zone's offset cancels out between the two.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

// Builds the service on the base fixture's database and settings and offers helpers that insert
// rows and read the export back. The helpers that insert wait for the database work to finish, so
// a later statement in the test can count on the row.
class ExportTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, because the next statement dereferences its database and
        // settings.
        test::ShopTest::SetUp();
        service = std::make_unique<ExportService>(*database, *settings);
        // 2026-05-17 10:20:30.456789 local.
        service->setClock([] { return localSecs(2026, 5, 17, 10, 20, 30) * 1'000'000 + 456'789; });
    }
    void TearDown() override
    {
        // The service goes before the base tears down the database and settings it was built on.
        service.reset();
        test::ShopTest::TearDown();
    }
    void sql(const QString& statement, const db::SqlArgs& args = {})
    {
        // The statement and its values are captured by copy, so the work does not depend on the
        // caller's temporaries.
        await(database->run([statement, args](db::DbContext& c) { c.execute(statement, args); }));
    }
    // Runs a query that gives one integer. Besides row ids it also serves for counts and for
    // total_changes().
    qint64 id(const QString& query, const db::SqlArgs& args = {})
    {
        return await(
            database->run([query, args](db::DbContext& c) { return c.scalar(query, args).toInt(); }));
    }
    // Exports afresh at each call. A test that needs both the raw text and the parsed form of the
    // same export keeps one bundle and parses that.
    ExportBundle bundle() { return await(service->buildBundle()); }
    // The ordered JSON type keeps keys in the order of the text, which the tests of key order
    // need. The result is a temporary, so a part of it must be copied, not bound by reference.
    Json object() { return Json::parse(bundle().json.toStdString()); }
    static std::string text(const ExportBundle& b) { return b.json.toStdString(); }

    // Replaces the seeded rows by rows of fixed GUIDs, so that the text is the same on every run.
    void fixedSeeds()
    {
        // Each GUID is made from the row's own key, so a test can work out the expected text: the
        // currency with CID 1 becomes cur-1. Rows inserted later keep the GUIDs they are given, so
        // this has to run before a test adds its own currencies, units or stores.
        sql(QStringLiteral("UPDATE tblCList SET GUID = 'cur-' || CID"));
        sql(QStringLiteral("UPDATE tblEmpProf SET GUID = 'pay-' || NatID"));
        sql(QStringLiteral("UPDATE tblExpenses SET GUID = 'exp-' || ExpID"));
        sql(QStringLiteral("UPDATE tblUnits SET GUID = 'unit-' || UID"));
        sql(QStringLiteral("UPDATE tblStocks SET GUID = 'store-' || WID"));
    }
    qint64 mainCurrency() { return id(QStringLiteral("SELECT CID FROM tblCList WHERE IsMain = 1")); }
    qint64 mainStore() { return id(QStringLiteral("SELECT WID FROM tblStocks WHERE IsMain = 1")); }
    // Finds the new row's key through its GUID, so each call within a test needs a GUID of its
    // own.
    qint64 unit(const QString& guid, bool deleted = false)
    {
        sql(QStringLiteral(
                "INSERT INTO tblUnits (GUID, UNo, ANa, ENa, IsDelete) VALUES (?, '1', 'قطعة', 'Piece', ?)"),
            { guid, qint64(deleted) });
        return id(QStringLiteral("SELECT UID FROM tblUnits WHERE GUID = ?"), { guid });
    }
    qint64 item(const QString& guid, const db::SqlArgs& extra = {}, bool deleted = false)
    {
        Q_UNUSED(extra);
        // The code is derived from the GUID, i-1 giving i-1-code, so items with different GUIDs
        // have different codes too.
        sql(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, IsDelete) VALUES (?, ?, 'مادة', ?)"),
            { guid, guid + QStringLiteral("-code"), qint64(deleted) });
        return id(QStringLiteral("SELECT MID FROM tblMats WHERE GUID = ?"), { guid });
    }
    // The currency key is stored as given, without a lookup. That lets a test store 0 or a key
    // such as 999 that names no currency.
    qint64 party(const QString& guid, qint64 cid = 0, bool deleted = false)
    {
        sql(QStringLiteral(
                "INSERT INTO tblCustSupp (GUID, MType, ANa, CID, IsDelete) VALUES (?, 1, 'زبون', ?, ?)"),
            { guid, cid, qint64(deleted) });
        return id(QStringLiteral("SELECT MID FROM tblCustSupp WHERE GUID = ?"), { guid });
    }
    void sale(const QString& guid, const db::SqlArgs& args = {})
    {
        // args: CSid, CID, PaidJson, Wid
        sql(QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, CSid, CID, PaidJson, Wid) "
                           "VALUES (?, 22, 1, ?, ?, ?, ?, ?)"),
            join({ guid, localSecs(2026, 1, 2, 3, 4, 5) }, args));
    }
    // A line belongs to its document through the GUID text in GUID_Mat, not through a numeric key.
    // So doc may name a document that does not exist, which the orphan case uses.
    void line(const QString& doc, const QString& guid, qint64 mid, qint64 ord, const db::SqlArgs& args = {})
    {
        // args: BookQty, CountQty, WID
        sql(QStringLiteral(
                "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Quant, Mode, BookQty, "
                "CountQty, WID) VALUES (?, ?, 22, ?, ?, 1.0, -1, ?, ?, ?)"),
            join({ guid, doc, mid, ord }, args));
    }
    // Finds a row by the text under a key and returns a reference into the array, so the array
    // must outlive the result. A missing row is reported as a failure here, because otherwise a
    // check such as EXPECT_FALSE(rowOf(...).contains(...)) would pass on a row that was never
    // exported.
    static const Json& rowOf(const Json& array, const char* key, const std::string& value)
    {
        // The key is looked for first, since reading a missing key from a const JSON object is
        // undefined.
        for (const Json& row : array)
            if (row.contains(key) && row[key] == value)
                return row;
        // Static, so that the returned reference stays valid after the call.
        static const Json none;
        ADD_FAILURE() << "no row with " << key << " = " << value;
        return none;
    }

    std::unique_ptr<ExportService> service;
};

// The top-level keys of an export without a link, in the order they must appear. The first table
// stands at index 5, which the round trip test relies on when it checks that the rest are arrays.
// A stored link goes in at index 4 and moves shop and the tables on by one.
const char* const kOrder[] = { "schemaVersion", "app", "exportedAt", "installId", "shop", "tblCList",
    "tblUnits", "tblEmpProf", "tblExpenses", "tblXCenter", "tblMatCategory", "tblMats", "tblCustSupp",
    "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatSettlement", "tblStocks", "tblMatBalance",
    "tblMatTransfer" };

TEST_F(ExportTest, SeededDatabaseGivesItsDefaultRowsAndEmptyArraysWithoutLink)
{
    // Set beforehand, because an export without a stored id makes one up and the text could not be
    // predicted.
    settings->set(Settings::installIdKey(), QStringLiteral("install-1"));
    const ExportBundle b = bundle();
    const Json o = Json::parse(text(b));
    std::vector<std::string> keys;
    for (const auto& [key, value] : o.items())
        keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kOrder), std::end(kOrder)));
    // Stops the test on a difference in length, since the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(b.members.size(), keys.size());
    // The bundle also gives each member's piece of the text by key. Parsing the piece by itself
    // must give the same value as parsing the whole, which shows that the pieces are cut at the
    // right places.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(b.members[i].key.toStdString(), keys[i]);
        EXPECT_EQ(Json::parse(b.value(b.members[i].key).toByteArray().toStdString()), o[keys[i]]) << keys[i];
    }
    EXPECT_FALSE(b.has("link"));
    EXPECT_EQ(o["schemaVersion"], 4);
    EXPECT_EQ(o["app"], "tavlo");
    EXPECT_EQ(o["installId"], "install-1");
    EXPECT_EQ(o["exportedAt"], "2026-05-17T10:20:30.456789");
    // Compared as dumped text, so the order of the keys counts and the rates must be reals: 0.0
    // would not match an integer 0.
    EXPECT_EQ(o["shop"].dump(),
        R"({"name":"","phone":"","currency":"ل.س","taxEnabled":false,)"
        R"("saleTaxRate":0.0,"purchaseTaxRate":0.0,"pricesIncludeTax":false})");
    const auto count = [&](const char* table) {
        return id(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    };
    const std::pair<const char*, const char*> seeded[]
        = { { "tblCList", "tblCList" }, { "tblEmpProf", "tblEmpProf" }, { "tblExpenses", "tblExpenses" },
              { "tblStocks", "tblStocks" }, { "tblUnits", "tblUnits" } };
    // Compared with the table's own count, not a fixed number, so more seeded rows do not break
    // the test. The count includes rows marked deleted, so it holds as long as no seeded row is
    // one the export drops.
    for (const auto& [key, table] : seeded)
        EXPECT_EQ(qint64(o[key].size()), count(table)) << key;
    EXPECT_GE(o["tblCList"].size(), 1u);
    EXPECT_GE(o["tblStocks"].size(), 1u);
    // A table without rows must still appear, as an empty array, so a reader need not tell a
    // missing key from an empty table.
    for (const char* empty : { "tblXCenter", "tblMatCategory", "tblMats", "tblCustSupp", "tblSaleInvoice",
             "tblBayInvoice", "tblTakePayment", "tblMatSettlement", "tblMatBalance", "tblMatTransfer" }) {
        EXPECT_TRUE(o[empty].is_array()) << empty;
        EXPECT_TRUE(o[empty].empty()) << empty;
    }
}

TEST_F(ExportTest, InstallIdIsMadeOnFirstExportAndKept)
{
    const Json first = object();
    const std::string made = first["installId"];
    // The length of a GUID with hyphens and without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(settings->installId().toStdString(), made);
    // A second export must find the stored id again and not make a new one.
    EXPECT_EQ(object()["installId"], made);
}

TEST_F(ExportTest, ReadsOnly)
{
    // SQLite's total_changes() counts the rows inserted, updated or deleted on the connection so
    // far. An export that wrote rows and then put them back would still raise it, which a
    // comparison of table contents would miss.
    const auto changes = [&] { return id(QStringLiteral("SELECT total_changes()")); };
    // An item, an invoice and a line give the export something to read for references and nested
    // lines as well.
    const qint64 mid = item(QStringLiteral("i-1"));
    sale(QStringLiteral("s-1"), { nullptr, 0, QString(), nullptr });
    line(QStringLiteral("s-1"), QStringLiteral("l-1"), mid, 1, { nullptr, nullptr, nullptr });
    const qint64 before = changes();
    bundle();
    EXPECT_EQ(changes(), before);
}

TEST_F(ExportTest, StoredLinkFollowsTheHeaderAsItsSevenKeys)
{
    OlvaneLink link;
    link.key = QStringLiteral("src-1");
    // The quotes inside the name check that the link's texts are escaped.
    link.company = QStringLiteral("شركة \"الأمل\"");
    link.storeName = QStringLiteral("Main");
    await(link.write(*database));
    const ExportBundle b = bundle();
    // Index 4 comes right after the four header keys schemaVersion, app, exportedAt and installId.
    EXPECT_EQ(b.members[4].key, "link");
    // Texts that were never set come out as empty strings, while an unset boxGuid comes out as
    // null.
    EXPECT_EQ(b.value("link").toByteArray().toStdString(),
        R"({"key":"src-1","company":"شركة \"الأمل\"","storeName":"Main","branchName":"","asOf":"",)"
        R"("importedAt":"","boxGuid":null})");
    EXPECT_EQ(b.members[5].key, "shop");
}

TEST_F(ExportTest, DeletedUnitAndPartyBecomeNullReferences)
{
    const qint64 gone = unit(QStringLiteral("u-gone"), true);
    const qint64 kept = unit(QStringLiteral("u-kept"));
    const qint64 mid = item(QStringLiteral("i-1"));
    // The three unit columns cover three cases: a deleted unit, a live one and no unit at all. The
    // first and the last both give a null under a key that is still there.
    sql(QStringLiteral("UPDATE tblMats SET UID = ?, UID2 = ?, UID3 = NULL WHERE MID = ?"),
        { gone, kept, mid });
    const qint64 cs = party(QStringLiteral("p-gone"), 0, true);
    sale(QStringLiteral("s-1"), { cs, 0, QString(), nullptr });
    const Json o = object();
    const Json& it = o["tblMats"][0];
    EXPECT_TRUE(it["UnitGuid"].is_null());
    EXPECT_EQ(it["Unit2Guid"], "u-kept");
    EXPECT_TRUE(it["Unit3Guid"].is_null());
    ASSERT_EQ(o["tblSaleInvoice"].size(), 1u);
    EXPECT_TRUE(o["tblSaleInvoice"][0].contains("PartyGuid"));
    EXPECT_TRUE(o["tblSaleInvoice"][0]["PartyGuid"].is_null());
    // The units array also holds the seeded units, so the deleted one is looked for by GUID and
    // not by an empty array.
    for (const Json& u : o["tblUnits"])
        EXPECT_NE(u["GUID"], "u-gone");
    EXPECT_TRUE(o["tblCustSupp"].empty());
}

// Parties and invoices treat a missing currency differently. A party whose CID is 0 or names no
// currency has no CurrencyGuid key, while an invoice with CID 0 has the key with null.
TEST_F(ExportTest, CurrencyZeroIsLeftOutOnAPartyAndNullOnAnInvoice)
{
    fixedSeeds();
    const qint64 main = mainCurrency();
    party(QStringLiteral("p-none"), 0);
    party(QStringLiteral("p-main"), main);
    party(QStringLiteral("p-unknown"), 999);
    sale(QStringLiteral("s-zero"), { nullptr, 0, QString(), nullptr });
    // The editor stores the document currency's own id, the main one's too.
    sale(QStringLiteral("s-main"), { nullptr, main, QString(), nullptr });
    const Json o = object();
    const Json& parties = o["tblCustSupp"];
    EXPECT_FALSE(rowOf(parties, "GUID", "p-none").contains("CurrencyGuid"));
    EXPECT_FALSE(rowOf(parties, "GUID", "p-unknown").contains("CurrencyGuid"));
    EXPECT_EQ(rowOf(parties, "GUID", "p-main")["CurrencyGuid"], "cur-" + std::to_string(main));
    const Json& sales = o["tblSaleInvoice"];
    // Asserted because the next line reads the key from a const object, which needs it to be
    // there.
    ASSERT_TRUE(rowOf(sales, "Guid", "s-zero").contains("CurrencyGuid"));
    EXPECT_TRUE(rowOf(sales, "Guid", "s-zero")["CurrencyGuid"].is_null());
    EXPECT_EQ(rowOf(sales, "Guid", "s-main")["CurrencyGuid"], "cur-" + std::to_string(main));
}

TEST_F(ExportTest, InvoiceWithoutPaymentsOrStoreLeavesThoseKeysOut)
{
    fixedSeeds();
    const qint64 store = mainStore();
    sale(QStringLiteral("s-bare"), { nullptr, 0, QString(), nullptr });
    sale(QStringLiteral("s-full"), { nullptr, 0, QStringLiteral(R"([{"c":1,"v":10.0}])"), store });
    sql(QStringLiteral("UPDATE tblSaleInvoice SET INum = 2 WHERE Guid = 's-full'"));
    // A deleted store and the key 9999, which names no store, look alike from the invoice's side
    // but must be exported differently, as checked below.
    sql(QStringLiteral("INSERT INTO tblStocks (GUID, ANa, IsDelete) VALUES ('store-gone', 'x', 1)"));
    const qint64 goneStore = id(QStringLiteral("SELECT WID FROM tblStocks WHERE GUID = 'store-gone'"));
    sale(QStringLiteral("s-unknown-store"), { nullptr, 0, QString(), 9999 });
    sale(QStringLiteral("s-deleted-store"), { nullptr, 0, QString(), goneStore });
    const Json o = object();
    const Json& bare = rowOf(o["tblSaleInvoice"], "Guid", "s-bare");
    EXPECT_FALSE(bare.contains("PaidJson"));
    EXPECT_FALSE(bare.contains("StoreGuid"));
    // An invoice without lines still has its Lines key, unlike PaidJson and StoreGuid.
    EXPECT_EQ(bare["Lines"], Json::array());
    const Json& full = rowOf(o["tblSaleInvoice"], "Guid", "s-full");
    // The payments stay a string that contains JSON. They are not parsed into a nested array, so
    // the stored text comes back character for character, 10.0 included.
    EXPECT_EQ(full["PaidJson"], R"([{"c":1,"v":10.0}])");
    EXPECT_EQ(full["StoreGuid"], "store-" + std::to_string(store));
    // A store key naming no store is null; a deleted store is still found.
    EXPECT_TRUE(rowOf(o["tblSaleInvoice"], "Guid", "s-unknown-store")["StoreGuid"].is_null());
    EXPECT_EQ(rowOf(o["tblSaleInvoice"], "Guid", "s-deleted-store")["StoreGuid"], "store-gone");
    // Stores are exported even when deleted, with IsDelete set to 1, so an invoice's reference to
    // one still leads to a row. Deleted units and parties are dropped, and references to them
    // become null.
    const Json& gone = rowOf(o["tblStocks"], "GUID", "store-gone");
    EXPECT_EQ(gone["IsDelete"], 1);
}

TEST_F(ExportTest, OpeningsOfZeroAndOfDeletedItemsAreLeftOut)
{
    fixedSeeds();
    const qint64 store = mainStore();
    const qint64 live = item(QStringLiteral("i-live"));
    const qint64 zero = item(QStringLiteral("i-zero"));
    const qint64 gone = item(QStringLiteral("i-gone"), {}, true);
    // Of these three openings only the live item's 2.5 survives: a zero quantity is dropped, and
    // so is the 7.0 of the deleted item.
    for (const auto& [mid, qty] : { std::pair { live, 2.5 }, { zero, 0.0 }, { gone, 7.0 } })
        sql(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, ?)"),
            { mid, store, qty });
    // An unknown store does not drop the opening. The quantity is kept with a null store, where a
    // deleted item takes the whole row away.
    sql(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, 9999, 1.0)"), { live });
    const ExportBundle b = bundle();
    // The exact text also fixes the order of the two rows and proves that nothing else was
    // exported.
    EXPECT_EQ(b.value("tblMatBalance").toByteArray().toStdString(),
        R"([{"MatGuid":"i-live","StoreGuid":"store-)" + std::to_string(store)
            + R"(","FBalance":2.5},{"MatGuid":"i-live","StoreGuid":null,"FBalance":1.0}])");
}

TEST_F(ExportTest, LinesGoInsideTheirDocumentsByOrdWithTheirOptionalKeys)
{
    fixedSeeds();
    const qint64 store = mainStore();
    const qint64 live = item(QStringLiteral("i-live"));
    const qint64 gone = item(QStringLiteral("i-gone"), {}, true);
    sale(QStringLiteral("s-1"), { nullptr, 0, QString(), nullptr });
    sql(QStringLiteral(
            "INSERT INTO tblMatSettlement (Guid, SNum, SDate, SetKind, Wid) VALUES ('c-1', 1, ?, 0, ?)"),
        { localSecs(2026, 2, 3, 4, 5, 6), store });
    // Inserted with Ord 3, 1, 2, so an export that followed the table's order would fail the
    // checks below.
    line(QStringLiteral("s-1"), QStringLiteral("l-3"), live, 3, { nullptr, nullptr, nullptr });
    // The item of this line is deleted. The line must stay in its document, with a null item.
    line(QStringLiteral("s-1"), QStringLiteral("l-1"), gone, 1, { nullptr, nullptr, store });
    line(QStringLiteral("s-1"), QStringLiteral("l-2"), live, 2, { nullptr, nullptr, nullptr });
    // The one line here with quantities in BookQty and CountQty, so it shows the optional keys
    // that the sale's lines leave out.
    line(QStringLiteral("c-1"), QStringLiteral("l-c"), live, 1, { 5.0, 3.0, store });
    line(QStringLiteral("s-1"), QStringLiteral("l-deleted"), live, 4, { nullptr, nullptr, nullptr });
    sql(QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE LnGuid = 'l-deleted'"));
    // No document has this GUID, so the line has nowhere to go and must not appear.
    line(QStringLiteral("no-such-doc"), QStringLiteral("l-orphan"), live, 1, { nullptr, nullptr, nullptr });
    const ExportBundle b = bundle();
    const Json o = Json::parse(text(b));
    const Json& lines = o["tblSaleInvoice"][0]["Lines"];
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["LnGuid"], "l-1");
    EXPECT_EQ(lines[1]["LnGuid"], "l-2");
    EXPECT_EQ(lines[2]["LnGuid"], "l-3");
    EXPECT_TRUE(lines[0]["MatGuid"].is_null());
    EXPECT_EQ(lines[0]["StoreGuid"], "store-" + std::to_string(store));
    EXPECT_FALSE(lines[1].contains("StoreGuid"));
    EXPECT_FALSE(lines[1].contains("BookQty"));
    EXPECT_FALSE(lines[1].contains("CountQty"));
    // XCenter is written as null when it is not set, while StoreGuid, BookQty and CountQty are
    // left out altogether.
    EXPECT_TRUE(lines[1]["XCenter"].is_null());
    const Json& count = o["tblMatSettlement"][0];
    EXPECT_EQ(count["SDate"], "2026-02-03T04:05:06.000");
    ASSERT_EQ(count["Lines"].size(), 1u);
    EXPECT_EQ(count["Lines"][0]["BookQty"], 5.0);
    EXPECT_EQ(count["Lines"][0]["CountQty"], 3.0);
    // Searching the whole text shows that the deleted line and the orphan did not land under some
    // other document or table either.
    const std::string all = text(b);
    EXPECT_EQ(all.find("l-deleted"), std::string::npos);
    EXPECT_EQ(all.find("l-orphan"), std::string::npos);
    std::vector<std::string> keys;
    for (const auto& [key, value] : count["Lines"][0].items())
        keys.push_back(key);
    // This line has a store and both quantities, so it shows the full set of keys, with the three
    // optional ones last.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "LnGuid", "IType", "MatGuid", "Ord", "Quant", "Price", "Unit", "CU",
            "UnitGuid", "DisAmt", "TaxRateLn", "TaxTotal", "Mode", "Price1", "XCenter", "BookQty", "CountQty",
            "StoreGuid" }));
}

// References find their rows whatever the keys: next to each other, past a gap and far apart
// (a key far beyond the row count), and a key between two rows names none.
TEST_F(ExportTest, ReferencesFindTheirRowsWhateverTheirKeys)
{
    // The third value does not fit in 32 bits, so a key that was narrowed on the way would name
    // the wrong row or none.
    for (const qint64 key : { qint64(3), qint64(900), qint64(5'000'000'000) }) {
        // Lines go first, because foreign keys are on and the lines refer to the items deleted
        // below.
        sql(QStringLiteral("DELETE FROM tblMatMoves"));
        sql(QStringLiteral("DELETE FROM tblSaleInvoice"));
        sql(QStringLiteral("DELETE FROM tblMats"));
        sql(QStringLiteral("INSERT INTO tblMats (MID, GUID, Code, ANa) VALUES (1, 'i-first', 'c1', 'a'), "
                           "(?, 'i-far', 'c2', 'b')"),
            { key });
        sale(QStringLiteral("s-1"), { nullptr, 0, QString(), nullptr });
        line(QStringLiteral("s-1"), QStringLiteral("l-1"), 1, 1, { nullptr, nullptr, nullptr });
        line(QStringLiteral("s-1"), QStringLiteral("l-2"), key, 2, { nullptr, nullptr, nullptr });
        // The next line names an item that does not exist, for example 899 when the far item is
        // 900. Foreign keys would refuse that insert, so they are switched off for this one
        // statement and then on again.
        sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
        line(QStringLiteral("s-1"), QStringLiteral("l-3"), key - 1, 3, { nullptr, nullptr, nullptr });
        sql(QStringLiteral("PRAGMA foreign_keys = ON"));
        // A copy, not a reference, because object() returns a temporary that is gone at the end of
        // the statement.
        const Json lines = object()["tblSaleInvoice"][0]["Lines"];
        ASSERT_EQ(lines.size(), 3u) << key;
        EXPECT_EQ(lines[0]["MatGuid"], "i-first") << key;
        EXPECT_EQ(lines[1]["MatGuid"], "i-far") << key;
        EXPECT_TRUE(lines[2]["MatGuid"].is_null()) << key;
    }
}

TEST_F(ExportTest, NumbersTakeTheirExchangeForms)
{
    const qint64 mid = item(QStringLiteral("i-1"));
    sql(QStringLiteral("UPDATE tblMats SET CU2 = 1.0, CU3 = 0.1, TaxRate = 1e-7, TaxRate2 = 1e21, "
                       "FBalance = 123456.789, ScaleDigits = 5 WHERE MID = ?"),
        { mid });
    // The raw text is needed here, since a parsed 1.0 no longer shows how it was written.
    const std::string items = bundle().value("tblMats").toByteArray().toStdString();
    // The comma at the end of each form makes the match cover the whole number; without it, 0.1
    // would also be found in 0.15. Integer columns must have no decimal point, as in 5, while
    // whole reals keep one. The test adds no price row, and PriceU1 must still come out as 0.0.
    for (const char* form : { R"("CU2":1.0,)", R"("CU3":0.1,)", R"("TaxRate":1e-7,)", R"("TaxRate2":1e+21,)",
             R"("FBalance":123456.789,)", R"("ScaleDigits":5,)", R"("PriceU1":0.0,)", R"("IsMat":1,)" })
        EXPECT_NE(items.find(form), std::string::npos) << form << " in " << items;
}

TEST(CompactJsonWriterTest, RealsTakeTheirShortestFormsInTheirNotation)
{
    // Each form has the fewest digits that read back to the same double, so 0.3 - 0.1 shows its
    // rounding error. The pairs on both sides of each limit fix the notation: 1e-6 and 1e20 are
    // written out in full, 1e-7 and 1e21 take an exponent. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so the literal itself is already the even neighbour ending in 992.
    const std::pair<double, const char*> cases[] = {
        { 1.0, "1.0" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 250.0, "250.0" },
        { -2.5, "-2.5" },
        { 0.1, "0.1" },
        { 0.3 - 0.1, "0.19999999999999998" },
        { 1e-6, "0.000001" },
        { 1.5e-6, "0.0000015" },
        { 1e-7, "1e-7" },
        { 1.5e-7, "1.5e-7" },
        { 1e20, "100000000000000000000.0" },
        { 1e21, "1e+21" },
        { 1.25e22, "1.25e+22" },
        { 123456789012345680.0, "123456789012345680.0" },
        { 9007199254740993.0, "9007199254740992.0" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
    };
    for (const auto& [value, form] : cases)
        EXPECT_EQ(CompactJsonWriter::realText(value).toStdString(), form) << form;
    // JSON has no number for infinities or NaN. An empty result tells the caller so, and the file
    // tests below show the export turning such a value into a range error.
    for (const double bad : { std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
        EXPECT_TRUE(CompactJsonWriter::realText(bad).isEmpty());
}

TEST(CompactJsonWriterTest, RealsReadBackAndAgreeWithTheImportsTextForm)
{
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(97);
    std::uniform_int_distribution<quint64> bits;
    for (int i = 0; i < 20000; ++i) {
        double value = 0;
        const quint64 b = bits(random);
        // Random bits rather than random numbers reach every size of exponent, tiny and huge
        // alike. A copy by memcpy is a defined way to read the bits as a double.
        std::memcpy(&value, &b, sizeof value);
        // Infinities and NaNs have all 11 exponent bits set, which is 1 pattern in 2048, so about
        // ten of the 20000 values are skipped.
        if (!std::isfinite(value))
            continue;
        const QByteArray form = CompactJsonWriter::realText(value);
        EXPECT_EQ(Json::parse(form.toStdString()).get<double>(), value) << form.toStdString();
        // The import has its own function for the text of a real. Both must agree, or the same
        // number would have two spellings in the program.
        EXPECT_EQ(QString::fromLatin1(form), OlvaneImport::realText(value));
    }
}

TEST(CompactJsonWriterTest, TextsEscapeOnlyWhatJsonRequiresAndMendBrokenUtf8)
{
    CompactJsonWriter w;
    w.beginArray();
    w.text(std::string_view("a\"b\\c\nd\te\x01/é ع"));
    // The byte C3 opens a two-byte character, but a bracket cannot continue it. Only the broken
    // byte is replaced, by U+FFFD (EF BF BD), and the bracket is kept.
    w.text(std::string_view("ok\xC3("));
    // The smallest 64-bit integer, written as a subtraction because the literal
    // 9223372036854775808 does not fit in a signed type.
    w.integer(-9223372036854775807LL - 1);
    w.boolean(true);
    w.null();
    // The calls never mention commas: the writer has to place them itself, after the null and not
    // after a key or an opening bracket.
    w.beginObject();
    w.key("k");
    w.beginArray();
    w.endArray();
    w.endObject();
    w.endArray();
    EXPECT_EQ(w.take().toStdString(),
        "[\"a\\\"b\\\\c\\nd\\te\\u0001/é ع\",\"ok\xEF\xBF\xBD(\",-9223372036854775808,true,null,{\"k\":[]}]");
}

TEST(ExportDateTextTest, LocalTimeWithMillisecondsAndMicrosecondsOnlyWhenSet)
{
    const qint64 secs = localSecs(2026, 12, 31, 23, 59, 58);
    EXPECT_EQ(ExportService::dateText(secs * 1'000'000).toStdString(), "2026-12-31T23:59:58.000");
    // Three digits are written even for whole seconds. Six appear as soon as the microseconds do
    // not end in three zeros: 7000 gives .007 and 7001 gives .007001.
    EXPECT_EQ(ExportService::dateText(secs * 1'000'000 + 7'000).toStdString(), "2026-12-31T23:59:58.007");
    EXPECT_EQ(ExportService::dateText(secs * 1'000'000 + 7'001).toStdString(), "2026-12-31T23:59:58.007001");
    // Times before 1970 are negative, so the split into seconds and microseconds must round down.
    // One second before 1970 plus 5 microseconds is -999995; division towards zero would give
    // second 0, while rounding down gives second -1 with 5 microseconds left over.
    EXPECT_EQ(ExportService::dateText(localSecs(1969, 7, 20, 20, 17, 40) * 1'000'000 + 5).toStdString(),
        "1969-07-20T20:17:40.000005");
}

// Adds the save path to the fixture: scripted dialogs, a directory for the user's file and another
// for temporary files, so a test can list what an export left in either. Both directories are
// removed with the fixture.
class ExportFileTest : public ExportTest {
protected:
    // With five lines each this makes 45000 lines. Every seventh invoice is deleted, 1285 in all,
    // which leaves 7715 to be exported.
    static constexpr int kInvoices = 9000;
    static constexpr int kLinesEach = 5;

    void SetUp() override
    {
        // Runs before TMPDIR is changed, so temporary files the base may create do not show up in
        // the watched directory.
        ExportTest::SetUp();
        // The archive's own file goes here, where nothing else writes.
        oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the old value must be put back for the
        // tests that follow.
        qputenv("TMPDIR", oldTemp);
        ExportTest::TearDown();
    }
    // Sale invoices "s-1".. (every seventh deleted) with five lines each, their text long enough
    // to be deflated in pieces and read in several batches. A document's lines lie far apart in
    // the table, later ones with lower Ord, some Ords shared, some lines deleted.
    void manyInvoices()
    {
        const qint64 mid = item(QStringLiteral("i-1"));
        // The recursive query counts k from 1 to 9000 inside SQLite, which takes one statement
        // instead of thousands of awaited inserts.
        sql(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                           "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, IsDelete) "
                           "SELECT 's-' || k, 22, k, ?, k % 7 = 0 FROM n"),
            { kInvoices, localSecs(2026, 1, 2, 3, 4, 5) });
        // Here k runs from 0 to 44999, and k % 9000 picks the invoice, so the lines of one invoice
        // lie 9000 rows apart. Invoice s-1 gets l-0, l-9000, l-18000, l-27000 and l-36000 with Ord
        // 2, 1, 1, 0, 0, so they must be exported as l-27000, l-36000, l-9000, l-18000, l-0. The
        // rule k % 11 = 3 deletes at most one line of an invoice, such as l-9001 of s-2.
        sql(QStringLiteral(
                "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1) "
                "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Quant, Mode, IsDelete) "
                "SELECT 'l-' || k, 's-' || (k % ? + 1), 22, ?, (? - 1 - k / ?) / 2, k * 0.25, -1, "
                "k % 11 = 3 FROM n"),
            { kInvoices * kLinesEach, kInvoices, mid, kLinesEach, kInvoices });
    }
    // Hidden files are listed too, so a leftover whose name begins with a dot does not go
    // unnoticed.
    QStringList tempFiles() const { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir temp;
    QByteArray oldTemp;
    QString at(const QString& name) const { return QDir(out.path()).filePath(name); }
    // Gives the path written, or nothing when the user cancels the dialog or refuses to replace a
    // file. A failed export throws instead.
    std::optional<QString> save() { return await(service->exportAndShare(dialogs), 120'000); }
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir out;
    std::shared_ptr<ScriptedSaveDialogs> dialogs = std::make_shared<ScriptedSaveDialogs>();
};

TEST_F(ExportFileTest, RoundTripThroughTheContainerTheImportAndAPlainReader)
{
    // The odd spaces and the exclamation mark are tidied for the suggested file name, while
    // shop.name in the JSON must keep them exactly.
    settings->setShopName(QStringLiteral("  متجر  الأمل! "));
    const qint64 mid = item(QStringLiteral("i-1"));
    sale(QStringLiteral("s-1"), { nullptr, 0, QString(), nullptr });
    line(QStringLiteral("s-1"), QStringLiteral("l-1"), mid, 1, { nullptr, nullptr, nullptr });
    // Without an extension: written exactly as chosen.
    dialogs->chosen = at(QStringLiteral("export"));
    const std::optional<QString> written = save();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, at(QStringLiteral("export")));
    const QString expectedName = TavloFile::fileName(
        settings->shopName(), QDateTime::fromSecsSinceEpoch(localSecs(2026, 5, 17, 10, 20, 30)));
    EXPECT_EQ(
        dialogs->asked, (QStringList { QStringLiteral("Tavlo data"), expectedName, QStringLiteral("zip") }));
    // Spelled out as well, because the name above is worked out by the same function the service
    // may use. The last digits are the fixed clock's 10:20.
    EXPECT_EQ(expectedName, QStringLiteral("tavlo-data-متجر_الأمل-20260517-1020.zip"));
    EXPECT_EQ(files(), QStringList { QStringLiteral("export") });

    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString json = TavloFile::unpack(bytes);
    // This second export gives the same bytes as the saved one, because the clock stands still and
    // the install id was stored the first time.
    EXPECT_EQ(json.toUtf8(), bundle().json);
    // The archive can be read, but the import must refuse it as a format error. The message
    // carries the same word as the export's app key.
    try {
        OlvaneImport::parse(bytes);
        ADD_FAILURE() << "the program's own export was accepted";
    } catch (const KindedError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::format);
        EXPECT_EQ(error.message(), QStringLiteral("tavlo"));
    }
    const Json o = Json::parse(json.toStdString());
    for (const char* key : kOrder)
        EXPECT_TRUE(o.contains(key)) << key;
    // Starts past the four header keys and shop, which are not tables.
    for (size_t i = 5; i < std::size(kOrder); ++i)
        EXPECT_TRUE(o[kOrder[i]].is_array()) << kOrder[i];
    EXPECT_EQ(o["shop"]["name"], "  متجر  الأمل! ");
    EXPECT_EQ(o["tblSaleInvoice"][0]["Lines"][0]["MatGuid"], "i-1");
}

TEST_F(ExportFileTest, CancelledDialogWritesNothing)
{
    // The dialogs' chosen path is unset here, so the service gets the answer of a cancelled
    // dialog.
    const std::optional<QString> written = save();
    EXPECT_FALSE(written);
    EXPECT_EQ(dialogs->asked.size(), 3);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(ExportFileTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const QString path = at(QStringLiteral("data.zip"));
    {
        // The inner block closes the file, so its content is on disk before the export meets it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    dialogs->chosen = path;
    // The first save is refused, so it must return nothing and leave the old bytes alone. The
    // second one, below, agrees.
    EXPECT_FALSE(save());
    EXPECT_EQ(dialogs->replaceAsked, QStringList { path });
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // Closed before the next save, since some platforms do not let an open file be replaced.
    kept.close();

    dialogs->replace = true;
    EXPECT_EQ(save(), std::optional<QString>(path));
    QFile replaced(path);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // Zip archives begin with these two letters, so the old content is gone and an archive stands
    // in its place.
    EXPECT_TRUE(replaced.readAll().startsWith("PK"));
    // Neither a partial file nor a backup may remain beside the result.
    EXPECT_EQ(files(), QStringList { QStringLiteral("data.zip") });
}

TEST_F(ExportFileTest, RealThatIsNotFiniteFailsNamingTheRowAndWritesNothing)
{
    // 1e999 is too large for a double, so SQLite stores infinity. The three cases put it in an
    // item, in a line inside a document and in the document itself, and each message must name the
    // table, the row's GUID and the column.
    const std::pair<const char*, const char*> cases[] = {
        { "UPDATE tblMats SET TaxRate = 1e999", "tblMats row i-1: TaxRate" },
        { "UPDATE tblMatMoves SET Price = -1e999", "tblMatMoves row l-1: Price" },
        { "UPDATE tblSaleInvoice SET Total = 1e999", "tblSaleInvoice row s-1: Total" },
    };
    const qint64 mid = item(QStringLiteral("i-1"));
    sale(QStringLiteral("s-1"), { nullptr, 0, QString(), nullptr });
    line(QStringLiteral("s-1"), QStringLiteral("l-1"), mid, 1, { nullptr, nullptr, nullptr });
    for (const auto& [statement, message] : cases) {
        // Every value is put back first, so just one is bad in each round and the error can name
        // no other.
        sql(QStringLiteral("UPDATE tblMats SET TaxRate = 0"));
        sql(QStringLiteral("UPDATE tblMatMoves SET Price = 0"));
        sql(QStringLiteral("UPDATE tblSaleInvoice SET Total = 0"));
        sql(QString::fromLatin1(statement));
        dialogs->chosen = at(QStringLiteral("x.zip"));
        dialogs->asked.clear();
        try {
            save();
            ADD_FAILURE() << statement << ": no failure";
        } catch (const KindedError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::range);
            EXPECT_TRUE(error.message().startsWith(QString::fromLatin1(message)))
                << error.message().toStdString();
        }
        // The text is built before the user is asked for a path, so an export that cannot succeed
        // never shows the dialog.
        EXPECT_TRUE(dialogs->asked.isEmpty()) << statement;
        EXPECT_TRUE(files().isEmpty()) << statement;
    }
}

// A shop of thousands of documents, whose text is long enough to be deflated in pieces and
// whose documents are read in several batches: the file written as the text is read is the
// archive of the whole text, byte for byte, and every document carries exactly its own live
// lines, by Ord and then by key, however the lines lie in the table.
TEST_F(ExportFileTest, LongExportIsTheArchiveOfTheWholeTextWithEachDocumentsLines)
{
    manyInvoices();
    // A purchase of a sale's GUID: the lines are the sale's alone.
    sql(QStringLiteral("INSERT INTO tblBayInvoice (Guid, IType, INum, IDate) VALUES ('s-1', 1, 1, 0)"));

    dialogs->chosen = at(QStringLiteral("year.zip"));
    const std::optional<QString> written = save();
    ASSERT_TRUE(written);
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const ExportBundle whole = bundle();
    // 8 shifted left by 20 is 8 MiB. With a shorter text the test could pass without having
    // deflated anything in pieces, so it stops here.
    ASSERT_GE(whole.json.size(), qsizetype(8) << 20) << "too short to be deflated in pieces";
    // The clock counts microseconds, and dividing by 1000 gives the milliseconds QDateTime takes.
    // It must be the moment set in SetUp, since the archive records its time and the bytes are
    // compared.
    const QDateTime packedAt
        = QDateTime::fromMSecsSinceEpoch((localSecs(2026, 5, 17, 10, 20, 30) * 1'000'000 + 456'789) / 1000);
    // Compared inside EXPECT_TRUE, so a difference does not print megabytes of archive.
    EXPECT_TRUE(bytes == TavloFile::packUtf8(whole.json, packedAt));
    EXPECT_EQ(TavloFile::unpackUtf8(bytes), whole.json);

    // The expected lines of each document come from the database, not from the formula that made
    // them. Lines of deleted invoices are collected too but are never looked up.
    std::map<std::string, std::vector<std::string>> expected;
    await(database->run([&](db::DbContext& c) {
        c.each(
            QStringLiteral("SELECT GUID_Mat, LnGuid FROM tblMatMoves WHERE IsDelete = 0 ORDER BY Ord, VID"),
            {}, [&](const db::SqlCursor& r) { expected[std::string(r.utf8(0))].emplace_back(r.utf8(1)); });
    }));
    const Json o = Json::parse(whole.json.toStdString());
    const Json& sales = o["tblSaleInvoice"];
    ASSERT_EQ(sales.size(), size_t(kInvoices - kInvoices / 7));
    int k = 0;
    for (const Json& sale : sales) {
        // Moves on to the next invoice that is not deleted: after s-6 comes s-8, because 7 is a
        // multiple of 7.
        do
            ++k;
        while (k % 7 == 0);
        const std::string guid = "s-" + std::to_string(k);
        ASSERT_EQ(sale["Guid"], guid);
        std::vector<std::string> lines;
        for (const Json& line : sale["Lines"])
            lines.push_back(line["LnGuid"]);
        ASSERT_EQ(lines, expected[guid]) << guid;
    }
    ASSERT_EQ(o["tblBayInvoice"].size(), 1u);
    // Matching lines by GUID alone would give this purchase the five lines of the sale s-1.
    EXPECT_TRUE(o["tblBayInvoice"][0]["Lines"].empty());
    EXPECT_EQ(files(), QStringList { QStringLiteral("year.zip") });
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u' ').toStdString();
}

// A value the file cannot hold far into a long export, with pieces of the archive in flight and
// batches read ahead: the failure names its row, nothing is written where the user would have
// chosen, and the archive's own file is gone.
TEST_F(ExportFileTest, LongExportFailingLateWritesNothingAndLeavesNothing)
{
    manyInvoices();
    // Line l-44998 is the last but one in the table. It is live, since 44998 % 11 is 8, and so is
    // its invoice s-8999, since 8999 % 7 is 4. On a deleted line or invoice the bad value might
    // never be read.
    sql(QStringLiteral("UPDATE tblMatMoves SET Price = 1e999 WHERE LnGuid = ?"),
        { QStringLiteral("l-%1").arg(kInvoices * kLinesEach - 2) });
    dialogs->chosen = at(QStringLiteral("year.zip"));
    try {
        save();
        ADD_FAILURE() << "no failure";
    } catch (const KindedError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::range);
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("tblMatMoves row l-%1: Price").arg(kInvoices * kLinesEach - 2)))
            << error.message().toStdString();
    }
    EXPECT_TRUE(dialogs->asked.isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u' ').toStdString();
}

// One row of every kind, with fixed GUIDs, dates and clock: the text is compared byte for byte
// with tests/fixtures/export/golden.json. When it differs on purpose, look at the written text
// (the path is in the failure) and copy it over the fixture by hand.
TEST_F(ExportTest, GoldenFileOfOneRowOfEveryKind)
{
    // Must come before the script below, or it would overwrite the GUIDs the script gives its own
    // currency, unit, pay and store rows.
    fixedSeeds();
    settings->set(Settings::installIdKey(), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    // The quotes and the tab put escapes into the golden text.
    settings->setShopName(QStringLiteral("متجر \"الأمل\"\t"));
    settings->setPhone(QStringLiteral("0933 000 111"));
    settings->setCurrency(QStringLiteral("ل.س"));
    settings->setTaxEnabled(true);
    settings->setSaleTaxRate(5.0);
    settings->setPurchaseTaxRate(2.5);
    settings->setPricesIncludeTax(true);
    OlvaneLink link;
    link.key = QStringLiteral("olvane-src-1");
    link.company = QStringLiteral("Olvane Trading");
    link.storeName = QStringLiteral("الفرع الرئيسي");
    link.branchName = QStringLiteral("Damascus");
    link.asOf = QStringLiteral("2026-01-01T00:00:00.000");
    link.importedAt = QStringLiteral("2026-01-02T08:00:00.000");
    link.boxGuid = QStringLiteral("box-1");
    await(link.write(*database));
    const qint64 store = mainStore();
    // The rows refer to each other by lookups on GUID, so no numeric key is assumed. The first
    // arg() fills both places of %1 with the main store and the second fills %2 with the
    // transfer's date, so the script must hold no other percent sign followed by a digit.
    const QString script = QStringLiteral(R"SQL(
        INSERT INTO tblCList (GUID, ANa, ENa, Code, Price, IsMain, SubCnt) VALUES ('cur-usd', 'دولار', 'Dollar', '$', 14750.5, 0, 2);
        INSERT INTO tblUnits (GUID, UNo, ANa, ENa) VALUES ('unit-box', '2', 'علبة', 'Box');
        INSERT INTO tblEmpProf (GUID, ANa, ENa, Tp, IsActive) VALUES ('del-1', 'توصيل', 'Delivery', 50, 0);
        INSERT INTO tblXCenter (GUID, Number, ANa, ENa, Type, Required, Category) VALUES ('x-1', 1, 'اللون', 'Colour', 2, 1, 1);
        INSERT INTO tblXCenterDetails (GUID, XId, Number, ANa, ENa) VALUES ('xd-1', (SELECT Id FROM tblXCenter WHERE GUID = 'x-1'), 1, 'أحمر', 'Red');
        INSERT INTO tblMatCategory (GUID, CATNum, ANa, ENa, Ord, CATPID, IsCat) VALUES ('g-1', '1', 'مشروبات', 'Drinks', 1, 0, 1);
        INSERT INTO tblMats (GUID, Code, ANa, ENa, Unit, UID, UID2, CU2, CU3, IsMat, TaxRate, FBalance, XCenterList, ScaleItem, ScaleDigits, CATID)
            VALUES ('i-1', '6281000000017', 'عصير', 'Juice', 'قطعة', (SELECT UID FROM tblUnits WHERE GUID = 'unit-box'), NULL, 12.0, 0.0, 1, 5.0, 3.0, '[1]', 0, 3, (SELECT CATID FROM tblMatCategory WHERE GUID = 'g-1'));
        INSERT INTO tblMatPrices (MID, Price1, Price3, Price4, PriceU1, PriceU2) VALUES ((SELECT MID FROM tblMats WHERE GUID = 'i-1'), 100.25, 110.0, 150.0, 1700.0, 0.0);
        INSERT INTO tblMatImage (Mid, Image, Image2) VALUES ((SELECT MID FROM tblMats WHERE GUID = 'i-1'), 'aGVsbG8=', 'd29ybGQ=');
        INSERT INTO tblCustSupp (GUID, MType, ANa, ENa, Tel, TaxNum, Address, FBalance, MaxBalance, CID) VALUES ('p-1', 1, 'سامر', 'Samer', '0944', 'T-1', 'حلب', -20.5, 1000.0, (SELECT CID FROM tblCList WHERE GUID = 'cur-usd'));
        INSERT INTO tblCustSupp (GUID, MType, ANa, CID) VALUES ('p-2', 2, 'مورد', 0);
        INSERT INTO tblStocks (GUID, WNo, ANa, ENa, IsDelete) VALUES ('store-old', '9', 'قديم', 'Old', 1);
        INSERT INTO tblMatTransfer (Guid, RNo, Rdate, RDoc, Wid, Wid2, TwoStage, IsPending) VALUES ('t-1', 1, %2, 'نقل', %1, (SELECT WID FROM tblStocks WHERE GUID = 'store-old'), 1, 1);
        INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES ((SELECT MID FROM tblMats WHERE GUID = 'i-1'), %1, 3.0);
    )SQL")
                               .arg(store)
                               .arg(localSecs(2026, 3, 15, 18, 0, 0));
    await(database->run([script](db::DbContext& c) { c.executeScript(script); }));
    const qint64 mid = id(QStringLiteral("SELECT MID FROM tblMats WHERE GUID = 'i-1'"));
    const qint64 usd = id(QStringLiteral("SELECT CID FROM tblCList WHERE GUID = 'cur-usd'"));
    // Taken from the seeded rows, so its GUID in the export is pay- followed by this key.
    const qint64 pay = id(QStringLiteral("SELECT NatID FROM tblEmpProf WHERE Tp = 37"));
    const qint64 delivery = id(QStringLiteral("SELECT NatID FROM tblEmpProf WHERE GUID = 'del-1'"));
    const qint64 customer = id(QStringLiteral("SELECT MID FROM tblCustSupp WHERE GUID = 'p-1'"));
    const qint64 boxUnit = id(QStringLiteral("SELECT UID FROM tblUnits WHERE GUID = 'unit-box'"));
    // The smallest key picks the same seeded expense on every run.
    const qint64 expense = id(QStringLiteral("SELECT MIN(ExpID) FROM tblExpenses"));
    const qint64 saleAt = localSecs(2026, 3, 14, 9, 30, 5);
    // One statement serves both tables, as they share these columns. The sale fills the return
    // GUID, delivery, payments and store, and the purchase leaves them empty, so the golden text
    // shows both forms. The amounts agree: 300 less 10 is 290, 5 percent tax is 14.5, the total is
    // 304.5, and times the rate 14750.5 that makes 4491527.25.
    for (const char* table : { "tblSaleInvoice", "tblBayInvoice" }) {
        const bool isSale = std::string_view(table) == "tblSaleInvoice";
        sql(QStringLiteral(
                "INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, PayID, MatTotal, "
                "Dis, DisPct, TaxRate, TaxTotal, Total, LTotal, PrzWithTax, Ret_Guid, DeliveryID, "
                "TotDelivery, IsPost, PaidJson, Wid) VALUES (?, ?, 7, ?, 2, ?, 'بيان', ?, 14750.5, ?, 300.0, "
                "10.0, 3.3, 5.0, 14.5, 304.5, 4491527.25, 1, ?, ?, 2.0, 1, ?, ?)")
                .arg(QLatin1String(table)),
            { QString::fromLatin1(isSale ? "s-1" : "b-1"), qint64(isSale ? 22 : 20), saleAt, customer, usd,
                pay, isSale ? db::SqlValue(QStringLiteral("s-0")) : db::SqlValue(), isSale ? delivery : 0,
                isSale ? QStringLiteral(R"([{"c":2,"v":304.5}])") : QString(),
                isSale ? db::SqlValue(store) : db::SqlValue() });
    }
    sql(QStringLiteral(
            "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, CID, Rate, PayID, Total, "
            "LTotal, PDoc, InvGuid) VALUES ('v-1', 7, 3, ?, ?, ?, 0, 1.0, ?, 50.0, 50.0, 'قبض', 's-1')"),
        { saleAt, customer, expense, pay });
    // The document itself has no store, while its line below has one, so the two are seen to be
    // exported independently.
    sql(QStringLiteral(
            "INSERT INTO tblMatSettlement (Guid, SNum, SDate, SDoc, SetKind, Wid) VALUES ('c-1', 2, ?, "
            "'جرد', 0, NULL)"),
        { saleAt });
    // The callers pass book, count, store and then xc, while the statement binds xc first; keep
    // the two orders apart when adding a column. Ord is fixed at 1, so the two lines of t-1 tie
    // and their keys decide which comes first.
    const auto move = [&](const char* doc, const char* guid, int type, const db::SqlValue& book,
                          const db::SqlValue& count, const db::SqlValue& wid, const db::SqlValue& xc) {
        sql(QStringLiteral(
                "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, Price, Unit, "
                "CU, UID, Dis, DisPct, TaxRateLn, TaxTotal, Mode, Price1, XCenter, BookQty, CountQty, WID) "
                "VALUES (?, ?, ?, ?, 1, ?, 2.0, 150.0, 2, 12.0, ?, 0.5, 1.0, 5.0, 14.5, -1, 100.25, ?, "
                "?, ?, ?)"),
            { QString::fromLatin1(guid), QString::fromLatin1(doc), type, mid, saleAt, boxUnit, xc, book,
                count, wid });
    };
    move("s-1", "l-s", 22, nullptr, nullptr, store, db::SqlValue(QStringLiteral(R"({"1":"أحمر"})")));
    move("b-1", "l-b", 20, nullptr, nullptr, nullptr, nullptr);
    // The only one of these lines with BookQty and CountQty, so those keys appear once in the
    // golden text.
    move("c-1", "l-c", 31, 4.0, 3.0, store, nullptr);
    move("t-1", "l-t1", 40, nullptr, nullptr, store, nullptr);
    move("t-1", "l-t2", 41, nullptr, nullptr, nullptr, nullptr);

    const QByteArray actual = bundle().json;
    QFile golden(test::fixturePath(QStringLiteral("export/golden.json")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QByteArray expected = golden.readAll();
    // Compared by hand, so that on a difference the whole text can be put in a file instead of in
    // the test output.
    if (actual != expected) {
        const QString written = QDir::temp().filePath(QStringLiteral("tavlo-export-golden.actual.json"));
        QFile out(written);
        // If the file cannot be written, the test still fails below; only the text for comparison
        // is missing.
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
        ADD_FAILURE() << "the export differs from the golden file; the actual text is in "
                      << written.toStdString();
    }
}

} // namespace
} // namespace tavlo
