/*
 * Upgrades old database files, one SQL script per starting version, and checks what the upgrade to
 * version 11 leaves behind. loadFixture builds the old file and openDb then runs the upgrade, so
 * anything that prepares the old state has to happen before openDb. Results are read back with
 * plain SQL through scalar, select and count, and through StockDb for the main store and its
 * openings. The parameterized suite applies the same checks to the files in kFixtures, while the
 * UpgradeStepTest cases look at exact values that depend on the starting version.
 */
#include "app_database_fixture.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

struct FixtureCase {
    const char* file;
    // Used only to name the test case; the body never compares it with the file's own version.
    int version;
    // Rows of the fixture that the upgrade must keep.
    std::vector<std::pair<const char*, int>> rows;
    // Items whose FBalance is not 0: their main-store opening afterwards.
    std::vector<std::pair<qint64, double>> openings;
};

// Row counts are exact, and a table that is not listed goes unchecked. Tables that the upgrade or
// the seeding fills must stay out or be counted as filled: from db_v1.sql, tblExpenses ends with
// 10 seeded rows. An item missing from the openings must have no opening at all; db_v1.sql has
// four items but only 1 and 3 get one, and the negative -2.5 has to come across with its sign.
const FixtureCase kFixtures[] = {
    { "db_v1.sql", 1,
        { { "tblMats", 4 }, { "tblMatPrices", 2 }, { "tblCustSupp", 2 }, { "tblSaleInvoice", 1 },
            { "tblBayInvoice", 1 }, { "tblMatSettlement", 1 }, { "tblTakePayment", 1 },
            { "tblMatMoves", 4 } },
        { { 1, 10.0 }, { 3, -2.5 } } },
    { "db_v2.sql", 2,
        { { "tblMats", 4 }, { "tblCustSupp", 2 }, { "tblMatMoves", 4 }, { "tblMatSettlement", 1 } },
        { { 1, 10.0 }, { 3, -2.5 } } },
    { "db_v3.sql", 3,
        { { "tblMats", 2 }, { "tblUnits", 2 }, { "tblCList", 1 }, { "tblExpenses", 1 }, { "tblTavloHeld", 1 },
            { "tblSaleInvoice", 1 }, { "tblTakePayment", 1 }, { "tblMatMoves", 2 } },
        { { 1, 7.0 } } },
    { "db_v9.sql", 9,
        { { "tblMats", 3 }, { "tblMatImage", 1 }, { "tblMatCategory", 1 }, { "tblXCenter", 1 },
            { "tblTavloMeta", 1 }, { "tblTavloCount", 1 }, { "tblTavloCountLine", 1 }, { "tblMatMoves", 3 },
            { "tblCList", 1 }, { "tblEmpProf", 1 }, { "tblExpenses", 1 } },
        { { 1, 8.0 }, { 3, 4.0 } } },
    { "db_v10.sql", 10,
        { { "tblMats", 3 }, { "tblMatImage", 1 }, { "tblTavloCount", 1 }, { "tblMatMoves", 3 },
            { "tblSaleInvoice", 1 } },
        { { 1, 8.0 }, { 3, 4.0 } } },
};

class UpgradeTest : public AppDatabaseTest, public ::testing::WithParamInterface<FixtureCase> { };

TEST_P(UpgradeTest, KeepsEveryRowAndEndsAtVersion11WithStoresFilledIn)
{
    const FixtureCase& fx = GetParam();
    loadFixture(fx.file);
    openDb();
    EXPECT_EQ(scalar("PRAGMA user_version").toInt(), 11);
    // SQLite keeps this setting per connection and not in the file, so the value shows the state
    // in which the open leaves the connection after upgrading.
    EXPECT_EQ(scalar("PRAGMA foreign_keys").toInt(), 1);
    // An exact count also catches a leftover working table whose name starts with tbl.
    EXPECT_EQ(count("sqlite_master", "type = 'table' AND name LIKE 'tbl%'"), 24);
    for (const auto& [table, n] : fx.rows)
        EXPECT_EQ(count(table), n) << table;

    // Every document and move belongs to the main store now.
    const qint64 main = await(db().stock().mainStoreId());
    EXPECT_EQ(count("tblStocks"), 1);
    // The IS NULL part is needed because NULL <> 1 yields NULL in SQL, so a row without a store
    // would otherwise slip past the count.
    for (const char* table : { "tblSaleInvoice", "tblBayInvoice", "tblMatSettlement", "tblTavloCount" })
        EXPECT_EQ(count(table, QStringLiteral("Wid IS NULL OR Wid <> %1").arg(main)), 0) << table;
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("WID IS NULL OR WID <> %1").arg(main)), 0);

    // The item openings moved into the main store, one row per item whose FBalance is not 0.
    const StockDb::StockMap openings = await(db().stock().openingsIn(main));
    // The loop below looks up only the expected items, so the size is what reveals an extra row,
    // such as an opening written for an item with zero balance.
    EXPECT_EQ(openings.size(), qsizetype(fx.openings.size()));
    for (const auto& [mid, quantity] : fx.openings)
        EXPECT_DOUBLE_EQ(openings.value(mid), quantity) << mid;

    // Every column of the schema exists exactly once.
    for (const char* table : { "tblMats", "tblCustSupp", "tblSaleInvoice", "tblBayInvoice", "tblMatMoves",
             "tblTakePayment", "tblMatSettlement", "tblMatImage", "tblTavloCount" }) {
        // Names are compared in lower case because SQLite ignores case in column names and an old
        // file may spell one differently. Lists are used instead of sets so that a repeated name
        // would still show.
        QStringList lower;
        for (const QString& c : columnsOf(table))
            lower << c.toLower();
        QStringList expected;
        for (const ColumnInfo& c : AppDatabaseSchema::instance().table(table)->columns())
            expected << c.name().toLower();
        // Upgraded tables have their added columns at the end, so the order may differ from the
        // schema's; sorting leaves only the names to compare.
        lower.sort();
        expected.sort();
        EXPECT_EQ(lower, expected) << table;
    }
    EXPECT_EQ(count("sqlite_master",
                  "type = 'index' AND name IN ('IX_MatMoves_MID_WID', 'IX_MatMoves_GUID', 'IX_Mats_Code')"),
        3);

    // A second open of the upgraded file changes nothing.
    closeDb();
    // main still holds the id from the first open. A step that ran again would show up as a second
    // store or as additional openings.
    openDb();
    for (const auto& [table, n] : fx.rows)
        EXPECT_EQ(count(table), n) << table;
    EXPECT_EQ(count("tblStocks"), 1);
    EXPECT_EQ(await(db().stock().openingsIn(main)).size(), qsizetype(fx.openings.size()));
}

// GoogleTest needs unique parameter names, so two entries in kFixtures cannot share a version. The
// first entry runs as Version1.
INSTANTIATE_TEST_SUITE_P(Fixtures, UpgradeTest, ::testing::ValuesIn(kFixtures),
    [](const auto& info) { return "Version" + std::to_string(info.param.version); });

using UpgradeStepTest = AppDatabaseTest;

TEST_F(UpgradeStepTest, Version1MapsUnitTextsCopiesTotalsAndDatesTheMoves)
{
    loadFixture("db_v1.sql");
    openDb();
    // Two distinct trimmed unit texts became two units; the blank one none.
    const SqlRows units = select("SELECT UID, ANa, length(GUID) AS g FROM tblUnits ORDER BY UID");
    // Asserted, not just expected, because the rest of the test looks units up by their text.
    ASSERT_EQ(units.size(), 2u);
    QMap<QString, qint64> uidOf;
    for (const SqlRow& u : units) {
        uidOf.insert(u.value("ANa").toText(), u.value("UID").toInt());
        // A GUID written with hyphens and without braces has 36 characters; with braces it would
        // have 38.
        EXPECT_EQ(u.value("g").toInt(), 36);
    }
    // These checks must come before the lookups below: operator[] on a non-const QMap inserts a
    // missing key with the value 0.
    ASSERT_TRUE(uidOf.contains("كيلو"));
    ASSERT_TRUE(uidOf.contains("قطعة"));
    // Item 1 carries its unit text with spaces around it, yet must get the same unit as item 2.
    EXPECT_EQ(scalar("SELECT UID FROM tblMats WHERE MID = 1").toInt(), uidOf["كيلو"]);
    EXPECT_EQ(scalar("SELECT UID FROM tblMats WHERE MID = 2").toInt(), uidOf["كيلو"]);
    EXPECT_EQ(scalar("SELECT UID FROM tblMats WHERE MID = 3").toInt(), uidOf["قطعة"]);
    EXPECT_TRUE(scalar("SELECT UID FROM tblMats WHERE MID = 4").isNull());
    // The old text stays as it was.
    EXPECT_EQ(scalar("SELECT Unit FROM tblMats WHERE MID = 1").toText(), " كيلو ");

    // No WHERE is needed, since kFixtures expects a single row in each of these three tables for
    // this file.
    EXPECT_EQ(scalar("SELECT LTotal FROM tblSaleInvoice").toReal(), 30.0);
    EXPECT_EQ(scalar("SELECT LTotal FROM tblBayInvoice").toReal(), 40.0);
    EXPECT_EQ(scalar("SELECT LTotal FROM tblTakePayment").toReal(), 12.5);
    EXPECT_EQ(scalar("SELECT Rate FROM tblSaleInvoice").toReal(), 1.0);

    // An empty date means the move must stay undated. Line l-4 therefore tests for NULL, and a
    // filled-in 0 would fail.
    const struct {
        const char* line;
        std::optional<qint64> date;
    } dates[]
        = { { "l-1", 1700000500 }, { "l-2", 1700001000 }, { "l-3", 1700002000 }, { "l-4", std::nullopt } };
    for (const auto& d : dates) {
        const SqlValue v = scalar("SELECT Vdate FROM tblMatMoves WHERE LnGuid = ?", { d.line });
        if (d.date)
            EXPECT_EQ(v.toInt(), *d.date) << d.line;
        else
            EXPECT_TRUE(v.isNull()) << d.line;
    }
    // Columns added with their defaults.
    EXPECT_EQ(scalar("SELECT MaxBalance FROM tblCustSupp WHERE MID = 1").toReal(), 0.0);
    EXPECT_EQ(scalar("SELECT ScaleDigits FROM tblMats WHERE MID = 1").toInt(), 3);
    EXPECT_EQ(scalar("SELECT XCenterList FROM tblMats WHERE MID = 1").toText(), "[]");
    EXPECT_EQ(scalar("SELECT PaidJson FROM tblSaleInvoice").toText(), "");
    // The tables that were new are seeded at the open.
    EXPECT_EQ(count("tblCList"), 1);
    EXPECT_EQ(count("tblEmpProf"), 1);
    EXPECT_EQ(count("tblExpenses"), 10);
    // The FBalance sums agree with the store rows.
    EXPECT_EQ(scalar("SELECT FBalance FROM tblMats WHERE MID = 1").toReal(), 10.0);
}

TEST_F(UpgradeStepTest, Version2WithLowerCaseColumnAddsNoDuplicateAndKeepsItsValue)
{
    loadFixture("db_v2.sql");
    openDb();
    const QStringList columns = columnsOf("tblCustSupp");
    // SQLite refuses to add a column whose name differs from an existing one only in case, so the
    // upgrade has to find the old spelling before adding. The 100.0 below tells the kept value
    // from the default of 0.0 that version 1 files receive.
    EXPECT_EQ(columns.filter("maxbalance", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(scalar("SELECT MaxBalance FROM tblCustSupp WHERE MID = 1").toReal(), 100.0);
    EXPECT_EQ(scalar("SELECT SetKind FROM tblMatSettlement").toInt(), 1);
}

TEST_F(UpgradeStepTest, Version2WithAnExistingLocalTotalKeepsIt)
{
    loadFixture("db_v2.sql");
    // Runs between loading and opening so that the upgrade meets a column that is already there.
    // If the copy ran anyway, it would overwrite the 99.0; the decision is made per table, as the
    // purchase total below shows.
    runScript("ALTER TABLE tblSaleInvoice ADD COLUMN LTotal REAL NOT NULL DEFAULT 0.0;"
              "UPDATE tblSaleInvoice SET LTotal = 99.0;");
    openDb();
    EXPECT_EQ(scalar("SELECT LTotal FROM tblSaleInvoice").toReal(), 99.0);
    // The purchase table had none: its copy runs.
    EXPECT_EQ(scalar("SELECT LTotal FROM tblBayInvoice").toReal(), 40.0);
}

TEST_F(UpgradeStepTest, Version3KeepsItsUnitsTotalsAndSeedsOnlyTheEmptyTable)
{
    loadFixture("db_v3.sql");
    openDb();
    // No unit mapping and no date filling: both belong to older files.
    EXPECT_TRUE(scalar("SELECT UID FROM tblMats WHERE MID = 2").isNull());
    EXPECT_EQ(count("tblUnits"), 2);
    EXPECT_TRUE(scalar("SELECT Vdate FROM tblMatMoves WHERE LnGuid = 'l-2'").isNull());
    EXPECT_EQ(scalar("SELECT LTotal FROM tblSaleInvoice").toReal(), 60.0);
    EXPECT_EQ(scalar("SELECT LTotal FROM tblTakePayment").toReal(), 20.0);
    EXPECT_EQ(scalar("SELECT CU2 FROM tblMats WHERE MID = 1").toReal(), 10.0);
    // The only currency is deleted and an expense kind exists: neither table is seeded.
    EXPECT_EQ(count("tblCList"), 1);
    // Together with the count of 1 above, this shows that seeding asks whether the table has any
    // row, deleted ones included, and not whether an active one exists.
    EXPECT_EQ(count("tblCList", "IsDelete = 0"), 0);
    EXPECT_EQ(count("tblExpenses"), 1);
    // There was no pay method.
    EXPECT_EQ(scalar("SELECT ENa FROM tblEmpProf").toText(), "Cash");
}

TEST_F(UpgradeStepTest, StepsRunInReleaseOrderSoColumnsFollowThatOrder)
{
    // From version 3 the weighing columns (below 6) come before the attribute list (below 4).
    loadFixture("db_v3.sql");
    openDb();
    // ALTER TABLE appends new columns at the end, so their order records the order in which the
    // steps ran. mid(17) skips the first 17 columns and starts at FBalance, which the file already
    // had; the names after it were added. Reordering the steps breaks these lists even when the
    // resulting data is the same.
    EXPECT_EQ(columnsOf("tblMats").mid(17),
        (QStringList { "FBalance", "ScaleItem", "ScaleDigits", "XCenterList", "CATID" }));
    EXPECT_EQ(columnsOf("tblSaleInvoice").mid(22),
        (QStringList { "IsDelete", "DeliveryID", "TotDelivery", "PaidJson", "DisPct", "Wid" }));
    EXPECT_EQ(columnsOf("tblMatMoves").mid(19), (QStringList { "IsDelete", "XCenter", "DisPct", "WID" }));
}

TEST_F(UpgradeStepTest, Version9And10KeepWorkTablesAndDiscounts)
{
    loadFixture("db_v9.sql");
    openDb();
    // The discount percentage is new to this file and stays NULL for the old invoice, whereas the
    // version 10 file below must keep its stored 10.0.
    EXPECT_TRUE(scalar("SELECT DisPct FROM tblSaleInvoice").isNull());
    EXPECT_EQ(scalar("SELECT Value FROM tblTavloMeta WHERE Key = 'fifoOpen:1'").toText(), "2.0");
    EXPECT_EQ(scalar("SELECT Image2 FROM tblMatImage").toText(), "d29ybGQ=");
    EXPECT_EQ(scalar("SELECT CountQty FROM tblTavloCountLine").toReal(), 17.0);
    // The file's own pay method suppresses seeding, unlike version 3, where the empty table
    // received Cash.
    EXPECT_EQ(scalar("SELECT ENa FROM tblEmpProf").toText(), "Till");
    closeDb();

    // The second fixture needs a fresh file, as its script would otherwise run against the
    // database just upgraded. The database is closed first because an open file cannot be removed
    // on some platforms.
    ASSERT_TRUE(QFile::remove(file()));
    loadFixture("db_v10.sql");
    openDb();
    EXPECT_EQ(scalar("SELECT DisPct FROM tblSaleInvoice").toReal(), 10.0);
    EXPECT_EQ(scalar("SELECT Dis FROM tblSaleInvoice").toReal(), 3.0);
}

} // namespace
} // namespace tavlo::db::test
