/*
 * Follows the item import from header words to database records: mapHeader and flag interpret
 * cells, plan sorts rows into adds, updates and bad ones, and apply writes the plan. The header
 * and plan tests work on rows and a small catalogue in memory, while ItemsImportApplyTest uses the
 * fixture's database and settings and sends CSV text through the whole path. A plan decides
 * between add and update from the items it is given, so planOf reads the current items each time.
 * The template tests feed the program's own template back through the same reading and planning
 * steps.
 */
#include "shop_fixture.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/db_context.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavlo::test {
namespace {

// The right-to-left mark is invisible in an editor, so it has a name here instead of standing
// unseen inside the literals.
const QString kRlm = QStringLiteral("\u200F");

// ---- The header

TEST(ItemsImportHeader, MapsEnglishAndArabicHeaders)
{
    // columns maps a field key to its position in the header, counting skipped and unknown cells
    // too: after three blank cells and "Colour", "Name" is at 4. A repeated known header is
    // dropped without being listed as unknown, because its meaning was understood.
    struct Case {
        const char* what;
        QStringList header;
        QMap<QString, int> columns;
        QStringList unknown;
    };
    const std::vector<Case> cases = {
        { "English synonyms, an unknown header listed",
            { "Item Code", "Description", "Price", "Qty", "Colour" },
            { { "code", 0 }, { "name", 1 }, { "sale", 2 }, { "opening", 3 } }, { "Colour" } },
        { "Arabic synonyms",
            { "رمز المادة", "اسم الصنف", "الاسم بالإنجليزية", "وحدة", "التصنيف", "السعر", "الكلفة",
                "رصيد أول المدة", "يُباع بالوزن" },
            { { "code", 0 }, { "name", 1 }, { "nameEn", 2 }, { "unit", 3 }, { "group", 4 }, { "sale", 5 },
                { "buy", 6 }, { "opening", 7 }, { "weight", 8 } },
            {} },
        { "a right-to-left mark and quotes around the text",
            { kRlm + "\"Name\"", "\"" + kRlm + "الباركود\"" }, { { "name", 0 }, { "code", 1 } }, {} },
        { "case and inner blanks", { "  SALE   PRICE ", "name\tEN" }, { { "sale", 0 }, { "nameEn", 1 } },
            {} },
        { "two Name columns: the first wins, the second is no unknown", { "Code", "Name", "Name", "name" },
            { { "code", 0 }, { "name", 1 } }, {} },
        { "blank and quote-only cells are skipped, unknown ones kept trimmed",
            { "", "  ", "\"\"", " Colour  ", "Name" }, { { "name", 4 } }, { "Colour" } },
        // The marks go after the trim: one with a blank beside it at the edge leaves that blank.
        { "a mark then a blank at the edge", { kRlm + " Name" }, {}, { kRlm + " Name" } },
        { "nothing known", { "foo", "bar" }, {}, { "foo", "bar" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case keeps one case's unknown headers out of the next comparison.
        QStringList unknown;
        EXPECT_EQ(CsvImport::mapHeader(c.header, unknown), c.columns);
        EXPECT_EQ(unknown, c.unknown);
    }
}

// The answer has three states: yes, no, and none for blank or unrecognised text. None has to stay
// apart from no, because an update with no answer leaves the item's weighing flag as it is. The
// whole cell must be a known word, so "yes please" and "2" give none although "yes" and "1" are
// accepted; quotes and direction marks around the word are ignored.
TEST(ItemsImportHeader, ReadsByWeightWords)
{
    const std::vector<std::pair<QString, std::optional<bool>>> cases = {
        { "1", true },
        { "Y", true },
        { " yes ", true },
        { "TRUE", true },
        { "x", true },
        { QStringLiteral("\u2713"), true },
        { "نعم", true },
        { "بالوزن", true },
        { "وزن", true },
        { "ميزان", true },
        { "\"yes\"", true },
        { kRlm + "نعم", true },
        { "0", false },
        { "N", false },
        { "no", false },
        { "False", false },
        { "لا", false },
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "maybe", std::nullopt },
        { "2", std::nullopt },
        { "yes please", std::nullopt },
    };
    for (const auto& [text, flag] : cases)
        EXPECT_EQ(CsvImport::flag(text), flag) << text.toStdString();
}

// ---- The plan

db::ItemView itemsTestItem(qint64 mid, const QString& code, const QString& name)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.aNa = name;
    return item;
}

// 1 "111" Sugar, 2 no code Tea, 3 "333" " Rice " (trimmed for the match), 4 and 5 share "555"
// (the later wins), 6 "0777" (only the exact code finds it).
db::ItemViews itemsTestCatalogue()
{
    return { itemsTestItem(1, "111", "Sugar"), itemsTestItem(2, "", "Tea"), itemsTestItem(3, "333", " Rice "),
        itemsTestItem(4, "555", "Old"), itemsTestItem(5, "555", "New"), itemsTestItem(6, "0777", "Salt") };
}

// "row:code:name" for adds, "row>mid" for updates, "row:problem" for bad rows.
struct PlanWant {
    QStringList adds;
    QStringList updates;
    QStringList bad;
};

// Reduces a plan to short texts, so that a failed comparison shows the rows at once. For example
// "3:2:B" is file row 3 with code "2" and name "B", and "3>1" is row 3 updating item 1.
PlanWant itemsTestSummary(const ImportPlan& plan)
{
    PlanWant got;
    for (const ImportRow& r : plan.adds)
        got.adds << QStringLiteral("%1:%2:%3").arg(r.row).arg(r.code, r.name);
    // An update without its item would print as -1 and fail the comparison, instead of reading an
    // empty optional.
    for (const ImportRow& r : plan.updates)
        got.updates << QStringLiteral("%1>%2").arg(r.row).arg(r.existing ? r.existing->mid : -1);
    for (const ImportRow& r : plan.bad)
        got.bad << QStringLiteral("%1:%2").arg(r.row).arg(r.problem);
    return got;
}

// The header takes position 0, and no row numbers are passed, so the planner falls back to
// position + 1. The first data row is therefore row 2 in the expectations.
ImportPlan itemsTestPlan(const QStringList& header, const std::vector<QStringList>& data,
    const db::ItemViews& items = itemsTestCatalogue())
{
    QList<QStringList> rows { header };
    for (const QStringList& row : data)
        rows.append(row);
    return CsvImport::plan(rows, items, {});
}

// A row is identified by its cleaned code, or by its name when it has no code. A code always takes
// precedence: "999" with the known name "Sugar" makes a new item. When two usable rows share an
// identity the later one replaces the earlier and takes its own place in the order, so rows 2 and
// 4 with code "9" leave row 4, standing after row 3.
TEST(ItemsImportPlan, SortsRowsIntoAddsUpdatesAndBad)
{
    const QStringList header = { "Code", "Name", "Sale", "Buy", "Opening" };
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        PlanWant want;
    };
    // In the cleaning case both "'111" and the Arabic digits become "111". The two rows thus name
    // one item, and only the later remains, giving the single update "3>1". Bad rows list their
    // problems in column order, and they never displace a good row with the same code.
    const std::vector<Case> cases = {
        { "a known code updates its item whatever the name", { { "111", "Brown sugar" } },
            { {}, { "2>1" }, {} } },
        { "a name equal to an item's trimmed name updates it without code", { { "", "Tea" }, { "", "Rice" } },
            { {}, { "2>2", "3>3" }, {} } },
        { "an unknown code makes a new item even when the name is known", { { "999", "Sugar" } },
            { { "2:999:Sugar" }, {}, {} } },
        { "the code is cleaned first", { { "'111", "x" }, { QStringLiteral("\u0661\u0661\u0661 "), "y" } },
            { {}, { "3>1" }, {} } },
        { "the stored code is matched exactly, not loosely", { { "777", "Salt" } },
            { { "2:777:Salt" }, {}, {} } },
        { "of two items with one code the later is found", { { "555", "" } }, { {}, { "2>5" }, {} } },
        { "a code only row without such an item needs a name", { { "888", "" } }, { {}, {}, { "2:name" } } },
        { "a code only row for a known item is an update", { { "111", "" } }, { {}, { "2>1" }, {} } },
        { "rows without name and code leave no trace", { { "", "", "5" }, { " ", " ", "", "", "3" } },
            { {}, {}, {} } },
        { "a decimal comma is refused, a thousands comma read",
            { { "1", "A", "12,5" }, { "2", "B", "1,250" } }, { { "3:2:B" }, {}, { "2:sale" } } },
        { "problems in their order", { { "888", "", "x", "1", "1,5" } },
            { {}, {}, { "2:name, sale, opening" } } },
        { "the later of two rows for one code wins and stands after the rows between",
            { { "9", "First" }, { "8", "Between" }, { "9", "Second" }, { "7", "After" } },
            { { "3:8:Between", "4:9:Second", "5:7:After" }, {}, {} } },
        { "the same for names without code, among updates too",
            { { "", "Tea" }, { "111", "" }, { "", "Tea" } }, { {}, { "3>1", "4>2" }, {} } },
        { "a bad row does not take an earlier one's place", { { "9", "First" }, { "9", "Second", "x" } },
            { { "2:9:First" }, {}, { "3:sale" } } },
        { "a code and a name are different keys", { { "9", "Same" }, { "", "Same" } },
            { { "2:9:Same", "3::Same" }, {}, {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanWant got = itemsTestSummary(itemsTestPlan(header, c.rows));
        EXPECT_EQ(got.adds, c.want.adds);
        EXPECT_EQ(got.updates, c.want.updates);
        EXPECT_EQ(got.bad, c.want.bad);
    }
}

// A cell that cannot be stored makes its whole row bad instead of being blanked, and the problem
// text names the fields at fault. Text starting with "=" is refused both in numbers and in names,
// so no formula enters the catalogue. Line breaks in a text are folded, but any other control
// character tested here is refused, even beside a break.
TEST(ItemsImportPlan, RefusesCellsTheShopCannotHold)
{
    const QStringList header = { "Code", "Name", "Name En", "Unit", "Group", "Sale", "Buy", "Opening" };
    struct Case {
        const char* what;
        QStringList row;
        QString problem;
    };
    // 1e400 exceeds the range of a double, while 2e12 is a normal double that exceeds the shop's
    // own limit; both must be refused. A hex escape in a literal runs on over each hex digit that
    // follows, so the character after \x1b must not be one: in "\x1blines" the escape ends at the
    // "l".
    const std::vector<Case> cases = {
        { "formula text in a price", { "1", "A", "", "", "", "=B2*2" }, "sale" },
        { "formula text in a name", { "1", "=HYPERLINK(\"http://x\")" }, "name" },
        { "formula text in a unit and a group", { "1", "A", "", "=1+1", "=cmd" }, "unit, group" },
        { "a number too large for infinity", { "1", "A", "", "", "", "", "1e400" }, "buy" },
        { "a number beyond the shop's fields", { "1", "A", "", "", "", "2e12", "", "-2e12" },
            "sale, opening" },
        { "not a number", { "1", "A", "", "", "", "NaN", "inf" }, "sale, buy" },
        { "letters in a price", { "1", "A", "", "", "", "12 SYP" }, "sale" },
        { "control characters in texts", { "1\x1b", QStringLiteral("A\x1b[2J"), "e\x07", "", "g\x7f" },
            "code, name, nameEn, group" },
        { "a control character beside a line break", { "1", "two\n\x1blines" }, "name" },
        { "a missing name comes first", { "999", "", "\x01" }, "name, nameEn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPlan plan = itemsTestPlan(header, { c.row });
        EXPECT_TRUE(plan.adds.empty());
        EXPECT_TRUE(plan.updates.empty());
        // One row gives one entry however many of its cells are wrong; the fields are joined in
        // its problem text.
        ASSERT_EQ(plan.bad.size(), 1u);
        EXPECT_EQ(plan.bad[0].problem, c.problem);
    }
    // Within the limit, and written the way spreadsheets write numbers.
    const ImportPlan fine = itemsTestPlan(header,
        { { "1", "A", "", "", "", "1e12", QStringLiteral("\u0661\u0662\u066B\u0665"), "1,234,567.5" } });
    // 1e12 is still accepted where 2e12 was refused. The Arabic digits with the Arabic decimal
    // sign read as 12.5, and the commas in "1,234,567.5" are taken as thousands separators.
    ASSERT_EQ(fine.adds.size(), 1u);
    EXPECT_EQ(fine.adds[0].sale, 1e12);
    EXPECT_EQ(fine.adds[0].buy, 12.5);
    EXPECT_EQ(fine.adds[0].opening, 1234567.5);
}

// A cell wrapped in the spreadsheet holds one name: each break, with the blanks around it, is one space.
TEST(ItemsImportPlan, FoldsTheLineBreaksOfATextCell)
{
    struct Case {
        const char* what;
        QString cell;
        QString text;
    };
    // Only breaks, with the blanks touching them, collapse. Two blanks inside "Olive  Oil" stay
    // two, since there is no break between them, and breaks at the edges vanish with the trim.
    const std::vector<Case> cases = {
        { "a line feed", QStringLiteral("زيت\nزيتون"), QStringLiteral("زيت زيتون") },
        { "a carriage return and line feed", QStringLiteral("Olive\r\nOil"), QStringLiteral("Olive Oil") },
        { "a carriage return alone", QStringLiteral("Olive\rOil"), QStringLiteral("Olive Oil") },
        { "blank lines and blanks around them", QStringLiteral("Olive  \n\n \r\n  Oil"),
            QStringLiteral("Olive Oil") },
        { "breaks at the edges", QStringLiteral("\nOlive\nOil\r\n"), QStringLiteral("Olive Oil") },
        { "no break", QStringLiteral("Olive  Oil"), QStringLiteral("Olive  Oil") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same cell goes into all four text columns, so the folding is proved for each of
        // them. The code stays "1" to make the row an add.
        const ImportPlan plan = itemsTestPlan(
            { "Code", "Name", "Name En", "Unit", "Group" }, { { "1", c.cell, c.cell, c.cell, c.cell } });
        // The streamed message is evaluated only when the check fails, and then the list has an
        // entry, so bad[0] exists whenever it is read.
        ASSERT_TRUE(plan.bad.empty()) << plan.bad[0].problem.toStdString();
        ASSERT_EQ(plan.adds.size(), 1u);
        EXPECT_EQ(plan.adds[0].name, c.text);
        EXPECT_EQ(plan.adds[0].nameEn, c.text);
        EXPECT_EQ(plan.adds[0].unit, c.text);
        EXPECT_EQ(plan.adds[0].group, c.text);
    }
}

// The expected values come from CountImport::quantity rather than from literals, which ties the
// two imports to one reading of numbers. Changing how one of them treats commas, signs, exponents
// or Arabic digits breaks this test.
TEST(ItemsImportPlan, ReadsNumbersByTheCodeRules)
{
    const QStringList cells = { "0", "007", "0.1", "2.675", "1.0000000000000002", "123456789012.5",
        "999999999999.99", "1,250", "1,234.5", QStringLiteral("\u0661\u0662\u066B\u0665"), "1 234", "-3",
        "+4", ".5", "5.", "1e3", " 7 ", QStringLiteral("\u200F12") };
    for (const QString& cell : cells) {
        SCOPED_TRACE(cell.toStdString());
        const ImportPlan plan = itemsTestPlan({ "Name", "Sale" }, { { "A", cell } });
        ASSERT_EQ(plan.adds.size(), 1u);
        // Without this check a cell refused by both sides would pass unnoticed, because two empty
        // optionals compare equal.
        ASSERT_TRUE(CountImport::quantity(cell.trimmed()));
        EXPECT_EQ(plan.adds[0].sale, CountImport::quantity(cell.trimmed()));
    }
}

TEST(ItemsImportPlan, ReadsTheCellsOfARow)
{
    // Each row shows another way of leaving cells out. The first has a blank stock cell, the
    // second gives just a code and a stock of 3 and so updates item 1, and the third ends after
    // its name.
    const ImportPlan plan
        = itemsTestPlan({ "Barcode", "Name", "English", "Unit", "Group", "Price", "Cost", "Stock", "Weight" },
            { { " 222 ", "  Apples ", " Apples EN ", " kg ", " Fruit ", " 1,500 ", "900.5", "", " Yes " },
                { "111", "", "", "", "", "", "", "3", "" }, { "", "Short" } });
    ASSERT_EQ(plan.adds.size(), 2u);
    const ImportRow& add = plan.adds[0];
    EXPECT_EQ(add.row, 2);
    EXPECT_EQ(add.code, "222");
    EXPECT_EQ(add.name, "Apples");
    EXPECT_EQ(add.nameEn, "Apples EN");
    EXPECT_EQ(add.unit, "kg");
    EXPECT_EQ(add.group, "Fruit");
    EXPECT_EQ(add.sale, 1500.0);
    EXPECT_EQ(add.buy, 900.5);
    // A blank number is none and not 0, so that "not given" can be told from a real zero.
    EXPECT_EQ(add.opening, std::nullopt);
    EXPECT_EQ(add.byWeight, true);
    EXPECT_EQ(add.existing, std::nullopt);
    // A row shorter than the header has empty cells.
    EXPECT_EQ(plan.adds[1].name, "Short");
    EXPECT_EQ(plan.adds[1].byWeight, std::nullopt);
    ASSERT_EQ(plan.updates.size(), 1u);
    EXPECT_EQ(plan.updates[0].opening, 3.0);
    EXPECT_EQ(plan.updates[0].byWeight, std::nullopt);
    // The update carries the catalogue's item along with the row: the name cell was blank, and
    // "Sugar" comes from the stored item.
    EXPECT_EQ(plan.updates[0].existing->name, "Sugar");

    // Without a weight column the flag is none even for a cell that would say yes.
    const ImportPlan noWeight = itemsTestPlan({ "Name", "Colour" }, { { "A", "yes" } });
    ASSERT_EQ(noWeight.adds.size(), 1u);
    EXPECT_EQ(noWeight.adds[0].byWeight, std::nullopt);
    EXPECT_EQ(noWeight.unknownHeaders, QStringList { "Colour" });
}

TEST(ItemsImportPlan, NumbersRowsAndKnowsAFileWithoutNames)
{
    const QList<QStringList> rows = { { "Name" }, { "A" }, { "B" }, { "C" } };
    // The header uses up the first number, so "A" is row 3 and "B" is row 7. These gaps arise when
    // a file has rows that were not passed on.
    const ImportPlan numbered = CsvImport::plan(rows, {}, { 1, 3, 7 });
    ASSERT_EQ(numbered.adds.size(), 3u);
    EXPECT_EQ(numbered.adds[0].row, 3);
    EXPECT_EQ(numbered.adds[1].row, 7);
    EXPECT_EQ(numbered.adds[2].row, 4); // past the numbers: its position + 1

    const ImportPlan empty = CsvImport::plan({}, itemsTestCatalogue(), {});
    EXPECT_FALSE(empty.hasName);
    EXPECT_TRUE(empty.unknownHeaders.isEmpty());

    // The barcode matches Sugar, yet nothing is planned: without a name column the sheet is not
    // taken for an item list. The unknown headers are still listed, so the user can be told what
    // was found instead.
    const ImportPlan noName = CsvImport::plan(
        { { "Barcode", "Colour", "Size" }, { "111", "red", "L" } }, itemsTestCatalogue(), {});
    EXPECT_FALSE(noName.hasName);
    EXPECT_EQ(noName.unknownHeaders, (QStringList { "Colour", "Size" }));
    EXPECT_TRUE(noName.adds.empty() && noName.updates.empty() && noName.bad.empty());
}

TEST(ItemsImportPlan, PlansInTheBackgroundAsInPlace)
{
    // The numbers jump from 1 to 4 to 6. The plan must report those numbers and not the positions,
    // which would give 2 and 3.
    const QList<SheetRow> rows = { { 1, { "Code", "Name" } }, { 4, { "111", "x" } }, { 6, { "", "Fresh" } } };
    const ImportPlan plan = await(CsvImport::planInBackground(rows, itemsTestCatalogue()));
    const PlanWant got = itemsTestSummary(plan);
    EXPECT_EQ(got.adds, QStringList { "6::Fresh" });
    EXPECT_EQ(got.updates, QStringList { "4>1" });
}

TEST(ItemsImportPlan, PlansRowByRowAsAtOnce)
{
    // Covers replacement, matching and refusal together. Row 6 replaces row 2, both with code "9".
    // Row 5 is bad because of its sale "x" and so has no claim on Tea, which row 7 then updates.
    // The row numbers skip 4, so a planner that counted for itself would be found out.
    const QList<SheetRow> rows = { { 1, { "Code", "Name", "Unit", "Sale" } },
        { 2, { "9", "First", "kg", "1" } }, { 3, { "111", "", "kg", "2" } }, { 5, { "", "Tea", "box", "x" } },
        { 6, { "9", "Second", "kg", "3" } }, { 7, { "", "Tea", "", "4" } },
        { 8, { "", "Fresh", "kg", "" } } };
    const ImportPlan atOnce = CsvImport::plan(rows, itemsTestCatalogue());
    const PlanWant want = itemsTestSummary(atOnce);
    EXPECT_EQ(want.adds, (QStringList { "6:9:Second", "8::Fresh" }));
    EXPECT_EQ(want.updates, (QStringList { "3>1", "7>2" }));
    EXPECT_EQ(want.bad, QStringList { "5:sale" });
    // Fed one row at a time, each let go of once taken, with or without knowing how many come.
    for (const qsizetype expected : { qsizetype(0), rows.size(), qsizetype(1000) }) {
        // Declared before the planner, so the items live at least as long as it does.
        const db::ItemViews items = itemsTestCatalogue();
        ItemsImportPlanner planner(items);
        // A count of 0 stands for not calling expect at all. The others are the exact count, 7,
        // and one far too high. The same plan must result each time, so the announced count may
        // steer preparation but not the outcome.
        if (expected)
            planner.expect(expected);
        for (const SheetRow& row : rows) {
            // The planner gets a copy, which leaves rows intact for the next pass. The copy ends
            // with each turn of the loop, so a planner holding on to the row itself instead of its
            // contents would be left with a dead object.
            SheetRow taken = row;
            planner.take(taken);
        }
        const ImportPlan plan = planner.finish();
        EXPECT_EQ(plan.adds, atOnce.adds);
        EXPECT_EQ(plan.updates, atOnce.updates);
        EXPECT_EQ(plan.bad, atOnce.bad);
        ASSERT_EQ(plan.updates.size(), 2u);
        // An update keeps what the writing leaves as it was.
        EXPECT_EQ(plan.updates[0].existing, db::ItemsImportItem::of(items[0]));
    }
}

// ---- Writing

class ItemsImportApplyTest : public ShopTest {
protected:
    // Takes the same route as a file: the CSV text is read into numbered rows, and then planned
    // against the items in the database at this moment. A plan made before an import would miss
    // the items that import created.
    ImportPlan planOf(const QString& csv)
    {
        const SheetData sheet = CountImport::read(csv.toUtf8());
        QList<QStringList> cells;
        QList<int> numbers;
        for (const SheetRow& row : sheet.rows) {
            cells << row.cells;
            numbers << row.number;
        }
        return CsvImport::plan(cells, await(database->catalogue().allItems()), numbers);
    }
    // Each call plans afresh, so a second import in the same test finds the items of the first as
    // updates.
    ImportResult import(const QString& csv)
    {
        return await(CsvImport::apply(*database, *settings, planOf(csv)));
    }
    // A missing item is recorded as a failure and answered with an empty one, so the checks that
    // follow still run and do not read an empty optional.
    db::ItemView item(const QString& code)
    {
        const auto found = await(database->catalogue().itemByCode(code));
        EXPECT_TRUE(found) << code.toStdString();
        return found.value_or(db::ItemView {});
    }
    // Returns an empty text both for no unit and for an id not in the list, so comparing with a
    // name fails in either case.
    QString unitName(const std::optional<qint64>& uid)
    {
        for (const db::Unit& u : await(database->catalogue().unitsList())) {
            if (uid && u.uid == *uid)
                return u.aNa;
        }
        return {};
    }
    QString groupName(const std::optional<qint64>& id)
    {
        for (const db::ItemGroup& g : await(database->catalogue().groupsList())) {
            if (id && g.catId == *id)
                return g.aNa;
        }
        return {};
    }
    qsizetype liveItems() { return qsizetype(await(database->catalogue().allItems()).size()); }
};

// Thirty rows mention two units and one group again and again, but each may be created only once.
// The result lists items added, items updated, units created and groups created, in that order:
// 30, 0, 2 and 1.
TEST_F(ItemsImportApplyTest, CreatesEachUnitAndGroupOnce)
{
    QString csv = QStringLiteral("Code,Name,Unit,Group,Sale,Buy,Opening\n");
    // Odd rows get "box" and even ones the Arabic unit; rows divisible by 3 have no group. C1 is
    // thus a box in Fruit, C2 has the Arabic unit, and C3 has no group.
    for (int i = 0; i < 30; ++i)
        csv += QStringLiteral("C%1,Item %1,%2,%3,10,7,2\n")
                   .arg(i)
                   .arg(i % 2 ? QStringLiteral("box") : QStringLiteral("كرتونة"),
                       i % 3 ? QStringLiteral("Fruit") : QString());
    const qsizetype unitsBefore = qsizetype(await(database->catalogue().unitsList()).size());
    const ImportResult first = import(csv);
    EXPECT_EQ(first, (ImportResult { 30, 0, 2, 1 }));
    EXPECT_EQ(qsizetype(await(database->catalogue().unitsList()).size()), unitsBefore + 2);
    EXPECT_EQ(unitName(item("C1").mat.uid), "box");
    EXPECT_EQ(unitName(item("C2").mat.uid), "كرتونة");
    EXPECT_EQ(groupName(item("C1").mat.catId), "Fruit");
    EXPECT_EQ(item("C3").mat.catId, std::nullopt);
    // The sale price is stored in price4 and the purchase price in price3. The opening quantity
    // goes into fBalance and shows up as stock too, since no other movement exists yet.
    EXPECT_EQ(item("C4").price.price4, 10.0);
    EXPECT_EQ(item("C4").price.price3, 7.0);
    EXPECT_EQ(item("C4").mat.fBalance, 2.0);
    EXPECT_EQ(item("C4").stock, 2.0);

    // A second file naming them again finds them.
    const ImportResult again = import(QStringLiteral("Code,Name,Unit,Group\nD1,Other,box,Fruit\n"));
    // The lookup by name must reach units and groups already in the database, not just those
    // created during the same import; otherwise this row would create both again.
    EXPECT_EQ(again, (ImportResult { 1, 0, 0, 0 }));
}

TEST_F(ItemsImportApplyTest, NewItemsTakeTheDefaultUnitAndTheTaxRates)
{
    // The default unit applies only where the row names none: A receives it, B keeps "kg". The
    // sale tax rate goes to taxRate and the purchase rate to taxRate2.
    const qint64 piece = await(database->catalogue().unitIdByName(QStringLiteral("حبة")));
    settings->setDefaultUnit(piece);
    settings->setTaxEnabled(true);
    settings->setSaleTaxRate(10);
    settings->setPurchaseTaxRate(5);
    import(QStringLiteral("Code,Name,Unit,By weight\nA,No unit,,yes\nB,Own unit,kg,\n"));
    EXPECT_EQ(item("A").mat.uid, piece);
    EXPECT_EQ(item("A").mat.scaleItem, 1);
    EXPECT_EQ(unitName(item("B").mat.uid), "kg");
    // A blank weight cell gives none in the plan, and a new item has no earlier value to keep, so
    // it is written as 0.
    EXPECT_EQ(item("B").mat.scaleItem, 0);
    EXPECT_EQ(item("A").mat.taxRate, 10.0);
    EXPECT_EQ(item("A").mat.taxRate2, 5.0);
    EXPECT_EQ(item("A").mat.isMat, 1);

    // A default unit of 0 means no unit, which must be stored as none and not as id 0. The rates
    // of 10 and 5 are still set, so the zeros below prove that switching tax off is enough.
    settings->setDefaultUnit(0);
    settings->setTaxEnabled(false);
    import(QStringLiteral("Code,Name\nC,Nothing set\n"));
    EXPECT_EQ(item("C").mat.uid, std::nullopt);
    EXPECT_EQ(item("C").mat.taxRate, 0.0);
    EXPECT_EQ(item("C").mat.taxRate2, 0.0);
    EXPECT_EQ(item("C").price.price4, 0.0);
}

TEST_F(ItemsImportApplyTest, UpdatesOnlyWhatTheRowGives)
{
    import(QStringLiteral("Code,Name,Name En,Unit,Group,Sale,Buy,Opening,Weight\n"
                          "W,Cheese,Cheese EN,kg,Dairy,50,40,8,yes\n"
                          "P,Bread,,piece,Bakery,5,3,20,no\n"));
    // Read before the direct changes below, so it serves for the fields those leave alone: unit,
    // group and guid.
    const db::ItemView before = item("W");
    // Sets values the import file has no column for. If an update rewrote the whole record from
    // the row, 450, 900 and 7 would be lost.
    await(database->run([mid = before.mat.mid](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMatPrices SET PriceU1 = 450, PriceU2 = 900 WHERE MID = ?"),
            { mid }, { QStringLiteral("tblMatPrices") });
        c.execute(QStringLiteral("UPDATE tblMats SET TaxRate = 7 WHERE MID = ?"), { mid },
            { QStringLiteral("tblMats") });
    }));

    // Empty cells keep the item's own values; the opening quantity of an update is not used.
    const ImportResult result = import(QStringLiteral("Code,Name,Name En,Unit,Group,Sale,Buy,Opening,Weight\n"
                                                      "W,,,,,55,,99,\n"
                                                      ",Bread,Bread EN,box,Other,,,99,yes\n"));
    // Bread has no code in this file and is found by its name. Its unit "box" and group "Other"
    // are the one new unit and the one new group; the blank cells of the first row create nothing.
    EXPECT_EQ(result, (ImportResult { 0, 2, 1, 1 }));
    const db::ItemView cheese = item("W");
    EXPECT_EQ(cheese.mat.aNa, "Cheese");
    EXPECT_EQ(cheese.mat.eNa, "Cheese EN");
    EXPECT_EQ(cheese.mat.uid, before.mat.uid);
    EXPECT_EQ(cheese.mat.catId, before.mat.catId);
    EXPECT_EQ(cheese.mat.scaleItem, 1);
    // The opening stays at 8 although the row says 99. Taking it over would alter the item's
    // starting stock whenever a price list is imported again.
    EXPECT_EQ(cheese.mat.fBalance, 8.0);
    EXPECT_EQ(cheese.mat.taxRate, 7.0);
    // An unchanged guid shows that the record was updated in place, not deleted and made anew.
    EXPECT_EQ(cheese.mat.guid, before.mat.guid);
    // Prices are updated one by one: the row gives a sale price of 55, while its blank purchase
    // cell leaves 40 standing.
    EXPECT_EQ(cheese.price.price4, 55.0);
    EXPECT_EQ(cheese.price.price3, 40.0);
    EXPECT_EQ(cheese.price.priceU1, 450.0);
    EXPECT_EQ(cheese.price.priceU2, 900.0);

    const db::ItemView bread = item("P");
    EXPECT_EQ(bread.mat.eNa, "Bread EN");
    EXPECT_EQ(unitName(bread.mat.uid), "box");
    EXPECT_EQ(groupName(bread.mat.catId), "Other");
    EXPECT_EQ(bread.mat.scaleItem, 1);
    EXPECT_EQ(bread.mat.fBalance, 20.0);
    EXPECT_EQ(bread.price.price4, 5.0);
    // Both rows found their items; a failed match would have left a third or fourth item.
    EXPECT_EQ(liveItems(), 2);
}

// The screen hands the plan it showed to the writing without a copy: the writing reads the shared
// rows and leaves them as they were, so the caller still holds the plan it asked about.
TEST_F(ItemsImportApplyTest, ASharedPlanIsWrittenAsACopyIsAndStaysAsItWas)
{
    import(QStringLiteral("Code,Name,Sale\nU1,Old one,10\nU2,Old two,20\n"));
    const QString csv = QStringLiteral("Code,Name,Unit,Group,Sale,Buy,Opening\n"
                                       "U1,,tray,Fruit,11,,\n"
                                       "N1,New one,tray,,30,25,4\n"
                                       "N2,New two,sack,Spices,40,,\n"
                                       "U2,Renamed,,,,15,9\n");
    // A separate copy kept for comparison. If apply moved texts out of the shared rows or altered
    // them, the plan would no longer equal it afterwards.
    const ImportPlan copy = planOf(csv);
    const std::shared_ptr<const ImportPlan> plan = std::make_shared<const ImportPlan>(copy);
    ASSERT_EQ(plan->adds.size(), 2u);
    ASSERT_EQ(plan->updates.size(), 2u);
    // Two adds, two updates, the units "tray" and "sack", and the groups "Fruit" and "Spices".
    // "tray" is named by an update and by an add yet is created once, so both kinds of row share
    // the lookup.
    EXPECT_EQ(await(CsvImport::apply(*database, *settings, plan)), (ImportResult { 2, 2, 2, 2 }));
    EXPECT_EQ(plan->adds, copy.adds);
    EXPECT_EQ(plan->updates, copy.updates);

    EXPECT_EQ(unitName(item("U1").mat.uid), "tray");
    EXPECT_EQ(groupName(item("U1").mat.catId), "Fruit");
    EXPECT_EQ(item("U1").price.price4, 11.0);
    EXPECT_EQ(item("U2").mat.aNa, "Renamed");
    EXPECT_EQ(item("U2").price.price3, 15.0);
    // U2 was created without an opening quantity, and the 9 in the updating row is ignored.
    EXPECT_EQ(item("U2").mat.fBalance, 0.0);
    EXPECT_EQ(item("N1").stock, 4.0);
    EXPECT_EQ(item("N2").price.price4, 40.0);
    EXPECT_EQ(liveItems(), 4);
}

TEST_F(ItemsImportApplyTest, AnErrorStopsTheWritingAndKeepsTheItemsBefore)
{
    await(database->run([](db::DbContext& c) {
        // The trigger makes the database itself refuse one particular name, so the failure comes
        // in the middle of the writing, after a plan without bad rows.
        c.executeScript(QStringLiteral("CREATE TRIGGER items_test_boom BEFORE INSERT ON tblMats "
                                       "WHEN NEW.ANa = 'Boom' BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
    }));
    const ImportPlan plan
        = planOf(QStringLiteral("Code,Name,Unit\nA,First,u1\nB,Second,u2\nX,Boom,u3\nC,After,u4\n"));
    ASSERT_EQ(plan.adds.size(), 4u);
    // A try block is used because the message is checked as well: it must be the trigger's error
    // and not some other database failure. ADD_FAILURE covers the case where nothing is thrown.
    try {
        await(CsvImport::apply(*database, *settings, plan));
        ADD_FAILURE() << "the import did not fail";
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.sqliteMessage().contains("boom")) << e.sqliteMessage().toStdString();
    }
    // The two rows before the failure stay written although apply threw, so a caller cannot take
    // an exception to mean that nothing was stored.
    EXPECT_EQ(item("A").mat.aNa, "First");
    EXPECT_EQ(item("B").mat.aNa, "Second");
    EXPECT_FALSE(await(database->catalogue().itemByCode(QStringLiteral("X"))));
    EXPECT_FALSE(await(database->catalogue().itemByCode(QStringLiteral("C"))));
    EXPECT_EQ(liveItems(), 2);
    QStringList units;
    for (const db::Unit& u : await(database->catalogue().unitsList()))
        units << u.aNa;
    // Units are created as their rows come up. The writing stopped at the third row, so the unit
    // of the fourth must not exist.
    EXPECT_FALSE(units.contains("u4"));
}

TEST_F(ItemsImportApplyTest, AnErrorPastTheFirstCommitKeepsEveryItemBeforeItAndNothingOfItsOwn)
{
    await(database->run([](db::DbContext& c) {
        c.executeScript(QStringLiteral("CREATE TRIGGER items_test_boom BEFORE INSERT ON tblMats "
                                       "WHEN NEW.ANa = 'Boom' BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
    }));
    // Items are committed some hundreds at a time: the failing one falls in a later commit.
    QString csv = QStringLiteral("Code,Name,Unit\n");
    // k starts at 0, so exactly 700 good rows, C0 to C699, stand before the failing one, and 499
    // follow it.
    for (int k = 0; k < 1200; ++k) {
        const bool boom = k == 700;
        csv += QStringLiteral("C%1,%2,%3\n")
                   .arg(k)
                   .arg(boom ? QStringLiteral("Boom") : QStringLiteral("Item %1").arg(k))
                   .arg(boom ? QStringLiteral("boom unit") : QStringLiteral("u1"));
    }
    EXPECT_THROW(import(csv), SqliteError);
    // The exact count matters: items already written in the failing batch must survive too.
    // Rolling back the whole batch would leave fewer than 700 unless the batch happened to begin
    // at the failing row.
    EXPECT_EQ(liveItems(), 700);
    EXPECT_EQ(item("C699").mat.aNa, "Item 699");
    EXPECT_FALSE(await(database->catalogue().itemByCode(QStringLiteral("C700"))));
    EXPECT_FALSE(await(database->catalogue().itemByCode(QStringLiteral("C701"))));
    // The unit made for the failing row went with it.
    for (const db::Unit& u : await(database->catalogue().unitsList()))
        EXPECT_NE(u.aNa, "boom unit");
}

TEST_F(ItemsImportApplyTest, BadRowsAreNeverWritten)
{
    // One bad row of each kind: a decimal comma, a formula as the name, and an unknown code
    // without a name. The quotes around "12,5" keep the CSV reader from splitting it into two
    // cells.
    const ImportResult result
        = import(QStringLiteral("Code,Name,Sale\nA,Fine,1\nB,Bad,\"12,5\"\n,\"=1+1\",2\nC,,3\n"));
    // Leaving out bad rows is not an error: the import succeeds with the one good row, and the
    // counts do not mention the others.
    EXPECT_EQ(result, (ImportResult { 1, 0, 0, 0 }));
    EXPECT_EQ(liveItems(), 1);
}

TEST_F(ItemsImportApplyTest, ATextBeyondTheLimitLeavesItsRowOutAndALongOneIsWrittenWhole)
{
    // 10 << 20 is 10,485,760 characters. Each hostile row puts this text into another column, so
    // each text field has to enforce the limit by itself.
    const QString hostile(10 << 20, QChar(u'x'));
    // An Arabic letter takes two bytes in UTF-8, so this name is 3,000 characters but 6,000 bytes.
    // It must be accepted and stored without being cut.
    const QString longName(3'000, QChar(0x0645));
    const ImportPlan plan = planOf(QStringLiteral("Code,Name,Name En,Unit,Group\nA,") + longName
        + QStringLiteral(",,,\nB,") + hostile + QStringLiteral(",,,\nC,Fine,") + hostile
        + QStringLiteral(",,\nD,Fine,,") + hostile + QStringLiteral(",\nE,Fine,,,") + hostile
        + QStringLiteral("\n") + hostile + QStringLiteral(",Fine,,,\n"));
    struct Bad {
        int row;
        QString problem;
    };
    const std::vector<Bad> bad
        = { { 3, "name" }, { 4, "nameEn" }, { 5, "unit" }, { 6, "group" }, { 7, "code" } };
    // Asserted before the loop, which indexes plan.bad by the expected list.
    ASSERT_EQ(plan.bad.size(), bad.size());
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(plan.bad[i].row, bad[i].row);
        EXPECT_EQ(plan.bad[i].problem, bad[i].problem);
    }
    const ImportResult result = await(CsvImport::apply(*database, *settings, plan));
    EXPECT_EQ(result, (ImportResult { 1, 0, 0, 0 }));
    EXPECT_EQ(liveItems(), 1);
    EXPECT_EQ(item("A").mat.aNa, longName);
}

TEST_F(ItemsImportApplyTest, TheArabicTemplateMakesItsTwoItems)
{
    // Starts from the template's bytes, so the encoding mark, the line ends and the Arabic headers
    // pass through the real reading before anything is written.
    const SheetData sheet = await(CountImport::load(CsvImport::templateFile(true)));
    const ImportPlan plan
        = await(CsvImport::planInBackground(sheet.rows, await(database->catalogue().allItems())));
    // The two sample items have different units and different groups, hence two of each are
    // created.
    EXPECT_EQ(await(CsvImport::apply(*database, *settings, plan)), (ImportResult { 2, 0, 2, 2 }));
    const db::ItemView tomatoes = item("6281000000010");
    EXPECT_EQ(tomatoes.mat.aNa, "بندورة");
    EXPECT_EQ(tomatoes.mat.eNa, "Tomatoes");
    EXPECT_EQ(unitName(tomatoes.mat.uid), "كغ");
    EXPECT_EQ(groupName(tomatoes.mat.catId), "خضار وفواكه");
    EXPECT_EQ(tomatoes.mat.scaleItem, 1);
    EXPECT_EQ(tomatoes.price.price4, 3000.0);
    EXPECT_EQ(tomatoes.price.price3, 2200.0);
    EXPECT_EQ(tomatoes.stock, 30.0);
    // The sugar row leaves the weight column blank, and a new item then counts as not sold by
    // weight.
    EXPECT_EQ(item("6281000000001").mat.scaleItem, 0);
}

// ---- The template

TEST(ItemsImportTemplate, IsUtf8WithAMarkAndCrLfLines)
{
    for (const bool arabic : { true, false }) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const QByteArray bytes = CsvImport::templateFile(arabic);
        // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding; without it Arabic text may open garbled. Later steps skip it with mid(3).
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Three pairs, three line feeds and three carriage returns together mean that neither
        // character occurs alone.
        EXPECT_EQ(bytes.count("\r\n"), 3);
        EXPECT_EQ(bytes.count('\n'), 3);
        EXPECT_EQ(bytes.count('\r'), 3);
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        // The text ends with a line break, so splitting three lines gives a fourth, empty piece,
        // which the loop below leaves out.
        ASSERT_EQ(lines.size(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i].count(u','), 8) << i;
    }
    const QString arabic = QString::fromUtf8(CsvImport::templateFile(true).mid(3));
    EXPECT_TRUE(arabic.startsWith(QStringLiteral(
        "الباركود,الاسم,الاسم الإنجليزي,الوحدة,المجموعة,سعر البيع,سعر الشراء,الكمية,بالوزن\r\n")));
    EXPECT_TRUE(
        arabic.endsWith(QStringLiteral("6281000000010,بندورة,Tomatoes,كغ,خضار وفواكه,3000,2200,30,نعم\r\n")));
    const QString english = QString::fromUtf8(CsvImport::templateFile(false).mid(3));
    EXPECT_TRUE(english.startsWith(QStringLiteral(
        "Barcode,Name,Name En,Unit,Group,Sale price,Purchase price,Opening qty,By weight\r\n")));
    // The English name column is blank because the name is already English. The comma at the end
    // is the blank weight cell, and it must remain for the line to have nine cells.
    EXPECT_TRUE(
        english.contains(QStringLiteral("\r\n6281000000001,Sugar 1kg,,bag,Groceries,6500,5200,40,\r\n")));
}

TEST(ItemsImportTemplate, ReadsBackThroughTheImport)
{
    struct Case {
        bool arabic;
        QString name1, unit1, group1, nameEn1;
        QString name2, unit2;
    };
    const std::vector<Case> cases = {
        { true, "سكر 1 كغ", "كيس", "مواد غذائية", "Sugar 1kg", "بندورة", "كغ" },
        { false, "Sugar 1kg", "bag", "Groceries", "", "Tomatoes", "kg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        const SheetData sheet = await(CountImport::load(CsvImport::templateFile(c.arabic)));
        ASSERT_EQ(sheet.rows.size(), 3);
        QStringList unknown;
        const QMap<QString, int> columns = CsvImport::mapHeader(sheet.rows[0].cells, unknown);
        // The loop below uses position i both in the key list and in the sheet, so the order of
        // itemFieldKeys must equal the template's column order. Adding a field means changing
        // both.
        ASSERT_EQ(CsvImport::itemFieldKeys().size(), 9);
        EXPECT_EQ(columns.size(), 9);
        // The fallback of -1 makes a missing key fail; a default of 0 would pass unnoticed for the
        // first column.
        for (int i = 0; i < CsvImport::itemFieldKeys().size(); ++i)
            EXPECT_EQ(columns.value(CsvImport::itemFieldKeys()[i], -1), i) << i;
        EXPECT_TRUE(unknown.isEmpty()) << unknown.join('|').toStdString();

        // Planned against an empty catalogue, so both rows must come out as adds and none as an
        // update.
        const ImportPlan plan = await(CsvImport::planInBackground(sheet.rows, {}));
        EXPECT_TRUE(plan.hasName);
        EXPECT_TRUE(plan.unknownHeaders.isEmpty());
        EXPECT_TRUE(plan.bad.empty());
        EXPECT_TRUE(plan.updates.empty());
        ASSERT_EQ(plan.adds.size(), 2u);
        const ImportRow& sugar = plan.adds[0];
        EXPECT_EQ(sugar.row, 2);
        EXPECT_EQ(sugar.code, "6281000000001");
        EXPECT_EQ(sugar.name, c.name1);
        EXPECT_EQ(sugar.nameEn, c.nameEn1);
        EXPECT_EQ(sugar.unit, c.unit1);
        EXPECT_EQ(sugar.group, c.group1);
        EXPECT_EQ(sugar.sale, 6500.0);
        EXPECT_EQ(sugar.buy, 5200.0);
        EXPECT_EQ(sugar.opening, 40.0);
        // The blank weight cell stays none in the plan; it becomes 0 only when the item is
        // written.
        EXPECT_EQ(sugar.byWeight, std::nullopt);
        const ImportRow& tomatoes = plan.adds[1];
        EXPECT_EQ(tomatoes.row, 3);
        EXPECT_EQ(tomatoes.name, c.name2);
        EXPECT_EQ(tomatoes.unit, c.unit2);
        EXPECT_EQ(tomatoes.byWeight, true);
    }
}

} // namespace
} // namespace tavlo::test
