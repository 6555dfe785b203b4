/*
 * Checks the planning half of an Olvane import: a plan reads a parsed data file and the shop's
 * tables, then tells the mode, what blocks the import and how many rows would be new or updated.
 * The tests put rows straight into the shop with SQL, or store a link, then plan the fixture file
 * or an altered copy and compare the counts. The stored link decides the mode: under the same key
 * the plan is a refresh that matches rows, without a link it is a first import that matches
 * nothing and needs a shop without data of its own. No plan is applied here.
 */
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/text_too_long_error.h"
#include "tests/services/shop_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace tavlo {
namespace {

using Json = OlvaneImport::Json;
using test::await;

// Parses the fixture anew at each call and puts the given link key into it, so one file can stand
// for several sources. The result is shared and const, as the plan takes it; a test that needs
// other contents copies the Json, changes the copy and wraps that.
std::shared_ptr<const Json> fixtureData(const QString& key = QStringLiteral("store-A"))
{
    QFile file(test::fixturePath(QStringLiteral("olvane/olvane-file.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    Json data = OlvaneImport::parse(file.readAll());
    data["link"]["key"] = key.toStdString();
    return std::make_shared<const Json>(std::move(data));
}

// Leaves branchName, asOf, importedAt and boxGuid at their defaults, so a test sets only those it
// is about.
OlvaneLink linkOf(const QString& key)
{
    OlvaneLink link;
    link.key = key;
    link.company = QStringLiteral("Olvane Trading");
    link.storeName = QStringLiteral("Main store");
    return link;
}

// Adds direct writes to the shop's tables and short forms of the calls under test. The helpers
// write plain rows without going through the import, so a test knows exactly what the plan will
// find.
class OlvanePlanTest : public test::ShopTest {
protected:
    void sql(const QString& statement, const db::SqlArgs& args = {})
    {
        // The statement and its arguments are captured by value, so the work holds its own copies
        // and not references to the caller's temporaries.
        await(database->run([statement, args](db::DbContext& c) { c.execute(statement, args); }));
    }
    // The name is a fixed 'x' because matching goes by GUID and code only; a deleted item stays in
    // the table with IsDelete 1.
    void item(const QString& guid, const QString& code, bool deleted = false)
    {
        sql(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, IsDelete) VALUES (?, ?, 'x', ?)"),
            { guid, code, qint64(deleted ? 1 : 0) });
    }
    void party(const QString& guid, bool deleted = false)
    {
        sql(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, IsDelete) VALUES (?, 1, 'x', ?)"),
            { guid, qint64(deleted ? 1 : 0) });
    }
    // The default argument is evaluated at each call, so a plain plan() reads a fresh fixture
    // under the key store-A.
    OlvaneImportPlan plan(std::shared_ptr<const Json> data = fixtureData())
    {
        return await(OlvaneImport::plan(*database, std::move(data)));
    }
    bool ownData() { return await(OlvaneImport::hasOwnData(*database)); }
};

TEST_F(OlvanePlanTest, ALinkIsWrittenAndReadBackUnderItsKey)
{
    EXPECT_FALSE(await(OlvaneLink::read(*database))) << "no link before the first import";
    OlvaneLink link = linkOf("A");
    link.branchName = "Branch";
    link.asOf = "2026-03-01";
    link.importedAt = "2026-03-02T10:00:00.000";
    await(link.write(*database));
    // The stored text is compared whole: the order of the keys, no spaces, and null for a boxGuid
    // that was never set.
    EXPECT_EQ(await(database->metaGet("olvaneLink")),
        QStringLiteral(
            "{\"key\":\"A\",\"company\":\"Olvane Trading\",\"storeName\":\"Main store\","
            "\"branchName\":\"Branch\",\"asOf\":\"2026-03-01\",\"importedAt\":\"2026-03-02T10:00:00.000\","
            "\"boxGuid\":null}"));
    EXPECT_EQ(await(OlvaneLink::read(*database)), link);
    link.boxGuid = "box-1";
    link.importedAt = "later";
    await(link.write(*database));
    EXPECT_EQ(await(OlvaneLink::read(*database)), link) << "a later write replaces the link";

    // A damaged stored value is no link: the next import is a first one.
    for (const QString& stored : { QString(), QStringLiteral("{not json"), QStringLiteral("[]"),
             QStringLiteral("{\"key\":\"\"}"), QStringLiteral("\"A\""), QString(100'000, u'[') }) {
        // The cases are an empty text, broken JSON, JSON of the wrong kind, an empty key and
        // 100,000 opening brackets. Each must read as no link and not throw, even the deep
        // nesting, or a shop with such a value could not plan an import at all.
        await(database->metaSet("olvaneLink", stored));
        EXPECT_FALSE(await(OlvaneLink::read(*database))) << stored.left(20).toStdString();
        EXPECT_EQ(plan().mode, OlvaneImportMode::first);
    }
}

TEST(OlvaneLink, ReadsTextFormsAndMakesATitle)
{
    // Numbers and booleans become their text: 12 gives "12", 1.5 gives "1.5". A null or absent
    // text field gives an empty text, while a null boxGuid stays unset, which is not the same as
    // empty.
    const auto link = OlvaneLink::fromJson(Json::parse(
        R"({"key": 12, "company": null, "storeName": "S", "branchName": 1.5, "asOf": true, "boxGuid": null})"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->key, "12");
    EXPECT_EQ(link->company, "");
    EXPECT_EQ(link->branchName, "1.5");
    EXPECT_EQ(link->asOf, "true");
    EXPECT_EQ(link->importedAt, "");
    EXPECT_FALSE(link->boxGuid);
    EXPECT_EQ(OlvaneLink::fromJson(Json::parse(R"({"key": "k", "boxGuid": 7})"))->boxGuid, "7");
    // Without a key there is nothing to compare a later file with, so a null key gives no link;
    // neither does a value that is not an object.
    EXPECT_FALSE(OlvaneLink::fromJson(Json::parse(R"({"key": null})")));
    EXPECT_FALSE(OlvaneLink::fromJson(Json::parse(R"(["key"])")));

    // The dash stands only between two names that are both there; with one name missing the other
    // stands alone.
    const std::vector<std::tuple<QString, QString, QString>> titles = {
        { "Olvane", "Main", QStringLiteral("Olvane \u2014 Main") },
        { "", "Main", "Main" },
        { "Olvane", "", "Olvane" },
        { "", "", "" },
    };
    for (const auto& [company, store, title] : titles) {
        OlvaneLink l = linkOf("k");
        l.company = company;
        l.storeName = store;
        EXPECT_EQ(l.title(), title);
    }
    // The key order is part of the stored form, which the test above compares as one exact string.
    const Json j = linkOf("k").toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "key", "company", "storeName", "branchName", "asOf", "importedAt", "boxGuid" }));
}

// The shop holds no link and no rows of its own, so the six items and three parties of the fixture
// are all new and nothing blocks.
TEST_F(OlvanePlanTest, AFirstImportIntoAnEmptyShopCountsEverythingNew)
{
    const OlvaneImportPlan p = plan();
    EXPECT_EQ(p.mode, OlvaneImportMode::first);
    EXPECT_EQ(p.block, OlvaneImportBlock::none);
    EXPECT_FALSE(p.oldLink);
    EXPECT_EQ(p.link.key, "store-A");
    EXPECT_EQ(p.link.boxGuid, "7f1c2e0a-0000-4000-8000-00000000b0c5");
    EXPECT_EQ(p.itemsNew, 6) << "items the apply will skip count too; non-objects do not";
    EXPECT_EQ(p.itemsUpdated, 0);
    EXPECT_EQ(p.partiesNew, 3);
    EXPECT_EQ(p.partiesUpdated, 0);
    EXPECT_EQ(p.groupCount, 2);
    EXPECT_EQ(p.asOf, "2026-03-01T08:00:00.000");

    // The fixture is shared as const, so the member is removed from a copy. A file without asOf is
    // still planned, with an empty date text.
    Json withoutAsOf = *fixtureData();
    withoutAsOf.erase("asOf");
    EXPECT_EQ(plan(std::make_shared<const Json>(withoutAsOf)).asOf, "");
}

// Puts one overlong text into one field at a time and checks that planning throws, and that the
// message names the list, the row and, in the cases that expect it, the field, in English and
// Arabic.
TEST_F(OlvanePlanTest, AFileWithATextBeyondTheLimitIsRefusedNamingWhereItStands)
{
    // 10 << 20 is 10,485,760, the count the first case expects in its message.
    const std::string hostile(10 << 20, 'x');
    struct Case {
        const char* table; // empty: the link
        const char* key;
        const char* en;
        const char* ar;
    };
    // The expected texts are parts of the message, looked up with contains; its common ending is
    // checked apart. They say row 1 because the long text goes into the first object of the list.
    const Case cases[] = {
        { "tblMats", "ANa", "The file's items, row 1: \"ANa\" holds 10485760 characters",
            "في الملف، المواد، السطر 1: في \"ANa\" 10485760 حرفاً" },
        { "tblMats", "Code", "The file's items, row 1: \"Code\"", "المواد، السطر 1: في \"Code\"" },
        { "tblCustSupp", "Address", "The file's customers and suppliers, row 1: \"Address\"",
            "العملاء والموردون، السطر 1" },
        { "tblMatCategory", "ENa", "The file's item groups, row 1: \"ENa\"", "مجموعات المواد" },
        { "tblUnits", "UNo", "The file's units, row 1: \"UNo\"", "الوحدات" },
        { "tblCList", "Code", "The file's currencies, row 1", "العملات" },
        { "tblEmpProf", "ANa", "The file's pay and delivery methods, row 1", "طرق الدفع والتوصيل" },
        { "tblExpenses", "ENa", "The file's expense kinds, row 1", "أنواع المصاريف" },
        { "", "storeName", "The file's link, row 1: \"storeName\"", "بيانات الربط" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.key);
        Json data = *fixtureData();
        // An empty table name means the field belongs to the file's link object and not to a list
        // of rows.
        if (*c.table) {
            // On a Json that is not const, [] adds a null member for a missing table. A null has
            // no elements, so the search below ends at end() and the branch for a missing part is
            // taken.
            Json& rows = data[c.table];
            auto object
                = std::find_if(rows.begin(), rows.end(), [](const Json& row) { return row.is_object(); });
            // A part the fixture does not hold gets a row of its own.
            if (object == rows.end()) {
                rows = Json::array({ Json::object() });
                // The assignment replaced the whole value, so the old iterator is no longer valid
                // and must be taken again.
                object = rows.begin();
            }
            (*object)[c.key] = hostile;
        } else {
            data["link"][c.key] = hostile;
        }
        // Only TextTooLongError is caught; another exception leaves the test and fails it.
        // ADD_FAILURE does not throw, so a plan that succeeds is reported and the next case still
        // runs.
        try {
            plan(std::make_shared<const Json>(std::move(data)));
            ADD_FAILURE() << "the plan was made";
        } catch (const TextTooLongError& e) {
            // ErrorText takes an exception pointer, so the caught error is wrapped in one for each
            // language.
            const QString en = ErrorText::explain(LEn(), std::make_exception_ptr(e));
            const QString ar = ErrorText::explain(LAr(), std::make_exception_ptr(e));
            EXPECT_TRUE(en.contains(QString::fromUtf8(c.en))) << en.toStdString();
            EXPECT_TRUE(
                en.endsWith(QStringLiteral("more than the 4000 a text may have. Nothing was imported.")))
                << en.toStdString();
            EXPECT_TRUE(ar.contains(QString::fromUtf8(c.ar))) << ar.toStdString();
            EXPECT_TRUE(ar.endsWith(QStringLiteral("لم يُستورد شيء."))) << ar.toStdString();
        }
    }

    // Up to the limit the file is taken, its texts whole.
    Json data = *fixtureData();
    // 4000 characters is the last length accepted, since the message above speaks of more than
    // 4000. The letters are ASCII, so the count is the same in bytes and in characters.
    for (Json& row : data["tblMats"]) {
        // Setting a member by key on an element that is not an object would throw, and the
        // fixture's list holds such elements.
        if (row.is_object())
            row["ANa"] = std::string(4'000, 'a');
    }
    // The count is still six, the same as for the untouched fixture, so no item was dropped for
    // its long name.
    const OlvaneImportPlan fits = plan(std::make_shared<const Json>(std::move(data)));
    EXPECT_EQ(fits.block, OlvaneImportBlock::none);
    EXPECT_EQ(fits.itemsNew, 6);
}

TEST_F(OlvanePlanTest, AFirstImportIsBlockedByTheShopsOwnDataAndCountsTheSameGuidsAsNew)
{
    // Both rows carry GUIDs of the file in other letter case and would match in a refresh. With no
    // link stored they count only as the shop's own data, which blocks the import.
    item("aaaa-0001", "6281000000001");
    party("pppp-0001");
    const OlvaneImportPlan p = plan();
    EXPECT_EQ(p.mode, OlvaneImportMode::first);
    EXPECT_EQ(p.block, OlvaneImportBlock::notEmpty);
    EXPECT_EQ(p.itemsNew, 6) << "in a first import nothing is matched";
    EXPECT_EQ(p.partiesNew, 3);
}

// The shop has an item of its own throughout, so the test also shows which reason wins: a link
// with another key gives otherLink and not notEmpty.
TEST_F(OlvanePlanTest, AnotherSourcesFileIsBlockedAndItsOwnIsARefresh)
{
    item("own", "1");
    await(linkOf("store-A").write(*database));
    const OlvaneImportPlan other = plan(fixtureData("store-B"));
    EXPECT_EQ(other.block, OlvaneImportBlock::otherLink);
    EXPECT_EQ(other.mode, OlvaneImportMode::first);
    // The plan carries the stored link, so the source the shop is tied to can be named beside the
    // file's own link.
    ASSERT_TRUE(other.oldLink);
    EXPECT_EQ(other.oldLink->key, "store-A");
    EXPECT_EQ(plan(fixtureData("Store-A")).block, OlvaneImportBlock::otherLink) << "keys compare exactly";

    const OlvaneImportPlan same = plan(fixtureData("store-A"));
    EXPECT_EQ(same.mode, OlvaneImportMode::refresh);
    EXPECT_EQ(same.block, OlvaneImportBlock::none) << "a refresh is never blocked by the shop's data";
}

// Of the file's six items four are updated: 1 and 4 by GUID, 2 and 6 by code. Items 3 and 5 are
// new. A deleted item is still found by its GUID but no longer by its code, which another item may
// have taken over.
TEST_F(OlvanePlanTest, ARefreshMatchesItemsByGuidInAnyCaseOrByTheCodeOfALiveItem)
{
    await(linkOf("store-A").write(*database));
    item("aaaa-0001", "X1"); // file "AAAA-0001": by GUID, other letter case
    item("other-2", "6281000000002"); // file item 2 by code
    item("other-3", "6281000000003", true); // file item 3's code is only a deleted item's: new
    item("AAAA-0004", "Y4", true); // file item 4 by the GUID of a deleted item
    item("other-6", "777"); // file item 6, whose code is the whole number 777
    item("other-7", ""); // an empty code matches nothing (file item 5 has none)
    // This GUID only begins like the file's PPPP-0001; the whole GUID must be equal, so of the
    // three parties one is updated and two are new.
    party("PPPP-0001-x");
    party("pppp-0001"); // file "PPPP-0001"
    const OlvaneImportPlan p = plan();
    EXPECT_EQ(p.mode, OlvaneImportMode::refresh);
    EXPECT_EQ(p.itemsUpdated, 4);
    EXPECT_EQ(p.itemsNew, 2);
    EXPECT_EQ(p.partiesUpdated, 1);
    EXPECT_EQ(p.partiesNew, 2);
    EXPECT_EQ(p.groupCount, 2);
}

// Replaces parts of the file with values of unexpected JSON types: scalars are read as text, and a
// list that is not an array counts as empty and does not stop the plan.
TEST_F(OlvanePlanTest, ValuesOfOtherTypesAreReadByTheirTextForm)
{
    await(linkOf("store-A").write(*database));
    item("123", "");
    item("g2", "4.5");
    Json data = *fixtureData();
    // The first item matches the stored GUID "123" and the second the stored code "4.5". The third
    // has the GUID "true", which the shop does not hold, so it is new.
    data["tblMats"] = Json::parse(R"([{"GUID": 123}, {"GUID": "n", "Code": 4.5}, {"GUID": true}])");
    data["tblCustSupp"] = "not an array";
    // A single object in place of the list is not taken as one row, so the group count is 0.
    data["tblMatCategory"] = Json::object({ { "ANa", "x" } });
    data["asOf"] = 20260301;
    const OlvaneImportPlan p = plan(std::make_shared<const Json>(data));
    EXPECT_EQ(p.itemsUpdated, 2) << "the number 123 reads as the GUID \"123\", 4.5 as the code \"4.5\"";
    EXPECT_EQ(p.itemsNew, 1);
    EXPECT_EQ(p.partiesNew + p.partiesUpdated, 0);
    EXPECT_EQ(p.groupCount, 0);
    EXPECT_EQ(p.asOf, "20260301");
}

// Codes are trimmed on the file's side only, and letter case counts, unlike with GUIDs. A stored
// code that ends in a space can therefore not be matched by code.
TEST_F(OlvanePlanTest, CodesMatchAsStoredCaseSensitiveAndUntrimmed)
{
    await(linkOf("store-A").write(*database));
    item("l1", "6281000000001 "); // stored with a space: the file's trimmed code differs
    item("l2", "abc");
    Json data = *fixtureData();
    data["tblMats"] = Json::parse(R"([{"GUID": "n1", "Code": "6281000000001"}, {"GUID": "n2", "Code": "ABC"},
        {"GUID": "n3", "Code": " abc "}])");
    const OlvaneImportPlan p = plan(std::make_shared<const Json>(data));
    EXPECT_EQ(p.itemsUpdated, 1) << "only \" abc \", trimmed by the reader, matches";
    EXPECT_EQ(p.itemsNew, 2);
}

// Inserts one row at a time and asks whether it counts as the shop's own data. Deleted rows, rows
// listed in tblTavloSample and groups whose English name ends in "(sample)" do not count, nor do
// units and expense kinds, which a shop has by default. The plan must agree with hasOwnData in
// each case.
TEST_F(OlvanePlanTest, OwnDataIsWhatTheShopEnteredBeyondSamplesAndDefaults)
{
    EXPECT_FALSE(ownData()) << "a new shop holds only its defaults";
    struct Case {
        const char* what;
        QString statement;
        bool own;
    };
    // The GUID 's1' marks a row as a sample; the other GUIDs are free choices. Parked ticket and
    // count draft count by their mere presence in these cases.
    const std::vector<Case> cases = {
        { "a live item", "INSERT INTO tblMats (GUID, ANa) VALUES ('m1', 'x')", true },
        { "a deleted item", "INSERT INTO tblMats (GUID, ANa, IsDelete) VALUES ('m1', 'x', 1)", false },
        { "a sample item", "INSERT INTO tblMats (GUID, ANa) VALUES ('s1', 'x')", false },
        { "a live party", "INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES ('p1', 1, 'x')", true },
        { "a sale", "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate) VALUES ('i1', 22, 1, 0)", true },
        { "a sample sale", "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate) VALUES ('s1', 22, 1, 0)",
            false },
        { "a purchase", "INSERT INTO tblBayInvoice (Guid, IType, INum, IDate) VALUES ('b1', 20, 1, 0)",
            true },
        { "a voucher",
            "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, Total) VALUES ('v1', 7, 1, 0, 5)", true },
        { "a deleted voucher",
            "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, Total, IsDelete) VALUES ('v1', 7, 1, 0, "
            "5, 1)",
            false },
        { "a settlement", "INSERT INTO tblMatSettlement (Guid, SNum, SDate) VALUES ('t1', 1, 0)", true },
        { "a group", "INSERT INTO tblMatCategory (GUID, ANa, ENa) VALUES ('g1', 'x', 'Food')", true },
        { "a sample group", "INSERT INTO tblMatCategory (GUID, ANa, ENa) VALUES ('g1', 'x', 'Food (sample)')",
            false },
        { "a sample group in capitals",
            "INSERT INTO tblMatCategory (GUID, ANa, ENa) VALUES ('g1', 'x', 'F (SAMPLE)')", false },
        { "a group marked only inside",
            "INSERT INTO tblMatCategory (GUID, ANa, ENa) VALUES ('g1', 'x', '(sample) F')", true },
        { "a deleted group", "INSERT INTO tblMatCategory (GUID, ANa, IsDelete) VALUES ('g1', 'x', 1)",
            false },
        { "a parked ticket", "INSERT INTO tblTavloHeld (IType, Json) VALUES (22, '{}')", true },
        { "a count draft", "INSERT INTO tblTavloCount (Num) VALUES (1)", true },
        { "a transfer", "INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2) VALUES ('r1', 1, 0, 1, 2)",
            true },
        { "a deleted transfer",
            "INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2, IsDelete) VALUES ('r1', 1, 0, 1, 2, 1)",
            false },
        { "a unit", "INSERT INTO tblUnits (GUID, ANa) VALUES ('u1', 'x')", false },
        { "an expense kind", "INSERT INTO tblExpenses (GUID, ANa) VALUES ('e1', 'x')", false },
    };
    // These tables are emptied after each case. A table that a case fills must be cleared below,
    // or its row would still be there and make the following cases count as own data.
    const QStringList tables
        = { "tblMats", "tblCustSupp", "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatSettlement",
              "tblMatCategory", "tblTavloHeld", "tblTavloCount", "tblMatTransfer" };
    // Registered once and left out of the clean-up, so the mark holds for each case that uses
    // 's1'.
    sql("INSERT INTO tblTavloSample (Guid) VALUES ('s1')");
    for (const Case& c : cases) {
        sql(c.statement);
        EXPECT_EQ(ownData(), c.own) << c.what;
        // No link is stored here, so each plan is a first import and own data is the one thing
        // that can block it.
        EXPECT_EQ(plan().block, c.own ? OlvaneImportBlock::notEmpty : OlvaneImportBlock::none) << c.what;
        await(database->run([tables](db::DbContext& ctx) {
            for (const QString& t : tables)
                ctx.execute(QStringLiteral("DELETE FROM %1").arg(t));
            // Units and expense kinds are tables of defaults, so only the row a case added is
            // removed and the shop stays as it was new.
            ctx.execute(QStringLiteral("DELETE FROM tblUnits WHERE GUID = 'u1'"));
            ctx.execute(QStringLiteral("DELETE FROM tblExpenses WHERE GUID = 'e1'"));
        }));
    }
}

// Loads the real sample set and not single marked rows, so a sample table left without its mark
// would show up here as own data.
TEST_F(OlvanePlanTest, TheSampleDataSetIsNoOwnDataButOneParkedTicketIs)
{
    await(SampleData::load(*database, *settings));
    EXPECT_FALSE(ownData());
    EXPECT_EQ(plan().block, OlvaneImportBlock::none);
    // One row entered after the samples is enough to turn the answer; the samples around it do not
    // hide it.
    sql("INSERT INTO tblTavloHeld (IType, Json) VALUES (22, '{}')");
    EXPECT_TRUE(ownData());
    EXPECT_EQ(plan().block, OlvaneImportBlock::notEmpty);
}

} // namespace
} // namespace tavlo
