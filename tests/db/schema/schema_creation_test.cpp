/*
 * Compares the schema description with fixed expectations and with what SQLite stores: table
 * order, exact CREATE statements, keys, and the definitions used to add columns. The tests read
 * AppDatabaseSchema's table and column objects, and those that need a file run their SQL as worker
 * jobs through SchemaDb. The last test starts from empty files and builds each table in two steps,
 * first its original columns and then the later ones.
 */
#include "db/expected_tables.h"
#include "schema_test_db.h"

#include <gtest/gtest.h>

using namespace tavlo;
using namespace tavlo::db;
using tavlo::test::kCreationOrder;

namespace {

// Gives one "name|sql" entry per table, so comparing two results shows a changed statement as well
// as a changed set of tables. Ordering by rowid gives the order of creation here. The name filter
// drops SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT brings with it.
QStringList masterTables(DbContext& c)
{
    QStringList out;
    for (const SqlRow& r : c.select("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
        out << r.value("name").toText() + QLatin1Char('|') + r.value("sql").toText();
    return out;
}

} // namespace

TEST(SchemaCreation, SchemaListsTheTablesInCreationOrder)
{
    QStringList names;
    for (const TableDescription* t : AppDatabaseSchema::tables())
        names << t->actualName();
    EXPECT_EQ(names, kCreationOrder);
    // Compares addresses: a lookup by name returns the same description object that the accessor
    // gives, not a copy.
    EXPECT_EQ(AppDatabaseSchema::table("tblMats"), &AppDatabaseSchema::mats());
    // Lookup is by exact case, and a miss gives a null pointer rather than an error.
    EXPECT_EQ(AppDatabaseSchema::table("tblmats"), nullptr);
    EXPECT_EQ(AppDatabaseSchema::mats().schemaMember(), QStringLiteral("mats"));
    // The row type's name follows neither the table nor the schema member, while the companion's
    // name follows the member.
    EXPECT_EQ(AppDatabaseSchema::matCategories().rowTypeName(), QStringLiteral("ItemGroup"));
    EXPECT_EQ(
        AppDatabaseSchema::matCategories().companionTypeName(), QStringLiteral("MatCategoriesCompanion"));
}

TEST(SchemaCreation, NewFileGetsAllTablesOnceAndAgainChangesNothing)
{
    tavlo::test::SchemaDb db;
    const QStringList first = db.run([](DbContext& c) { return masterTables(c); });
    QStringList names;
    for (const QString& entry : first)
        names << entry.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(names, kCreationOrder);

    // This row would be lost if a second createAll dropped and rebuilt the table, a change that
    // the stored SQL alone would not show.
    db.run([](DbContext& c) { insertRow(c, CListCompanion { .guid = "c", .aNa = "ليرة" }); });
    db.run([](DbContext& c) { AppDatabaseSchema::createAll(c); });
    EXPECT_EQ(db.run([](DbContext& c) { return masterTables(c); }), first);
    EXPECT_EQ(db.run([](DbContext& c) { return c.scalar("SELECT COUNT(*) FROM tblCList").toInt(); }), 1);
}

TEST(SchemaCreation, StatementsHaveTheirExactForm)
{
    // strftime returns the seconds as text; the cast makes the default an integer like the other
    // stored dates.
    const QString now = "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
    // SQLite accepts AUTOINCREMENT only in the column's own PRIMARY KEY, so such a table has no
    // key clause at the end, unlike tblMatBalance below.
    EXPECT_EQ(AppDatabaseSchema::cList().createStatement(),
        "CREATE TABLE IF NOT EXISTS tblCList (CreatedAt INTEGER NOT NULL " + now
            + ", UpdatedAt INTEGER NOT NULL " + now
            + ", IsDelete INTEGER NOT NULL DEFAULT 0, CID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
              "GUID TEXT NOT NULL UNIQUE, ANa TEXT NOT NULL, ENa TEXT NOT NULL DEFAULT '', "
              "Code TEXT NOT NULL DEFAULT '', Price REAL NOT NULL DEFAULT 1.0, IsMain INTEGER NOT NULL "
              "DEFAULT 0, SubCnt INTEGER NOT NULL DEFAULT 2);");
    EXPECT_EQ(AppDatabaseSchema::matBalances().createStatement(),
        "CREATE TABLE IF NOT EXISTS tblMatBalance (MID INTEGER NOT NULL, WID INTEGER NOT NULL, "
        "FBalance REAL NOT NULL DEFAULT 0.0, PRIMARY KEY (MID, WID));");
    // A single INTEGER primary key is the rowid under another name, even when it is declared in a
    // clause at the end. An insert may therefore leave out MID, and the id it returns is the MID.
    EXPECT_EQ(AppDatabaseSchema::matPrices().createStatement(),
        "CREATE TABLE IF NOT EXISTS tblMatPrices (MID INTEGER NOT NULL REFERENCES tblMats (MID), "
        "Price1 REAL NOT NULL DEFAULT 0.0, Price3 REAL NOT NULL DEFAULT 0.0, Price4 REAL NOT NULL DEFAULT "
        "0.0, "
        "PriceU1 REAL NOT NULL DEFAULT 0.0, PriceU2 REAL NOT NULL DEFAULT 0.0, PRIMARY KEY (MID));");
    EXPECT_EQ(AppDatabaseSchema::countDraftLines().createStatement(),
        "CREATE TABLE IF NOT EXISTS tblTavloCountLine (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "CDID INTEGER NOT NULL REFERENCES tblTavloCount (CDID), MID INTEGER NOT NULL, BookQty REAL NOT NULL, "
        "CountQty REAL NOT NULL, CountedAt INTEGER NOT NULL "
            + now + ", UNIQUE (CDID, MID));");
    EXPECT_EQ(AppDatabaseSchema::tavloMeta().createStatement(),
        "CREATE TABLE IF NOT EXISTS tblTavloMeta (Key TEXT NOT NULL, Value TEXT NOT NULL, PRIMARY KEY "
        "(Key));");
}

TEST(SchemaCreation, KeysOfTheTables)
{
    const auto names = [](const std::vector<const ColumnInfo*>& cols) {
        QStringList out;
        for (const ColumnInfo* c : cols)
            out << c->name();
        return out;
    };
    // The order matters: it is the order of the names in the PRIMARY KEY clause.
    EXPECT_EQ(names(AppDatabaseSchema::matBalances().primaryKey()), QStringList({ "MID", "WID" }));
    EXPECT_EQ(names(AppDatabaseSchema::matMoves().primaryKey()), QStringList({ "VID" }));
    EXPECT_EQ(names(AppDatabaseSchema::tavloSamples().primaryKey()), QStringList({ "Guid" }));
    int withUniqueKeys = 0;
    // Counts tables with a UNIQUE clause of their own. A UNIQUE written on a single column, such
    // as GUID in tblCList, is not part of uniqueKeys.
    for (const TableDescription* t : AppDatabaseSchema::tables())
        withUniqueKeys += t->uniqueKeys().empty() ? 0 : 1;
    EXPECT_EQ(withUniqueKeys, 1);
    ASSERT_EQ(AppDatabaseSchema::countDraftLines().uniqueKeys().size(), 1u);
    EXPECT_EQ(
        names(AppDatabaseSchema::countDraftLines().uniqueKeys().front()), QStringList({ "CDID", "MID" }));
}

TEST(SchemaCreation, ColumnDefinitionsForAddedColumns)
{
    // Each entry holds table, column and expected definition. The NOT NULL ones carry a default,
    // which SQLite needs to fill the rows already stored when the column is added. An unknown
    // column and an unknown table both give an empty string, so a caller has to test for that
    // before building SQL with it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "tblMats", "CATID", "CATID INTEGER NULL" },
        { "tblMats", "ScaleDigits", "ScaleDigits INTEGER NOT NULL DEFAULT 3" },
        { "tblMats", "XCenterList", "XCenterList TEXT NOT NULL DEFAULT '[]'" },
        { "tblMatImage", "Image2", "Image2 TEXT NULL" },
        { "tblSaleInvoice", "PaidJson", "PaidJson TEXT NOT NULL DEFAULT ''" },
        { "tblBayInvoice", "DisPct", "DisPct REAL NULL" },
        { "tblMatMoves", "Vdate", "Vdate INTEGER NULL" },
        { "tblCustSupp", "MaxBalance", "MaxBalance REAL NOT NULL DEFAULT 0.0" },
        { "tblMats", "Nope", "" },
        { "tblNope", "MID", "" },
    };
    for (const auto& [table, column, expected] : cases)
        EXPECT_EQ(AppDatabaseSchema::columnDefinition(table, column), QString::fromLatin1(expected))
            << table << "." << column;
}

// Every column a later version added has a definition that ALTER TABLE ... ADD COLUMN accepts.
TEST(SchemaCreation, LaterColumnsCanBeAddedToOlderTables)
{
    // Starts without tables, because createAll would already have made them with their later
    // columns.
    tavlo::test::SchemaDb db(false);
    db.run([](DbContext& c) {
        for (const TableDescription* t : AppDatabaseSchema::tables()) {
            QStringList first;
            for (const ColumnInfo& col : t->columns()) {
                // A column whose since() equals the table's own belongs to the first form of the
                // table; a greater one marks a later addition.
                if (col.since() == t->since())
                    first << col.definition();
            }
            QString sql = "CREATE TABLE " + t->actualName() + " (" + first.join(", ");
            // The definition of an auto-increment key already contains PRIMARY KEY, and SQLite
            // refuses a second one in the same table.
            if (!t->hasAutoIncrementKey())
                sql += ", PRIMARY KEY (" + t->primaryKeyNames().join(", ") + ")";
            c.execute(sql + ")");
            for (const ColumnInfo& col : t->columns()) {
                if (col.since() > t->since())
                    c.execute("ALTER TABLE " + t->actualName() + " ADD COLUMN " + col.definition());
            }
        }
    });
    // table_info gives one row per column, so this counts the original and the added columns of
    // tblMats together.
    EXPECT_EQ(db.run([](DbContext& c) { return c.select("PRAGMA table_info(tblMats)").size(); }), 22u);
}
