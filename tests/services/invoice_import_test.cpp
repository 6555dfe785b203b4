/*
 * Checks the reading of a supplier's invoice sheet through InvoiceImport's static functions, with
 * items, units and rows built in memory and no database opened. The tests follow the path of a
 * sheet: norm folds text, fieldOfTitle and titles map headings to fields, findTitles locates a
 * title row or guess infers the columns from the values, and plan matches rows to the catalogue
 * and collects lines and issues. Each test that needs items or units makes its own InvCatalogue,
 * so no state passes between tests. The expected numbers depend closely on that catalogue:
 * changing its codes, names or factors changes what several tests mean.
 */
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/invoice_import.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// The id goes into both the item and its price record so that the two halves agree. The base unit
// is 1, the piece of InvCatalogue; a second or third unit exists for an item only when a test sets
// it.
db::ItemView invItem(qint64 mid, const QString& code, const QString& aNa, const QString& eNa = {})
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.aNa = aNa;
    item.mat.eNa = eNa;
    item.mat.uid = 1;
    item.price.mid = mid;
    return item;
}

db::Unit invUnit(qint64 uid, const QString& aNa, const QString& eNa = {}, const QString& uNo = {})
{
    db::Unit unit;
    unit.uid = uid;
    unit.aNa = aNa;
    unit.eNa = eNa;
    unit.uNo = uNo;
    return unit;
}

// Row numbers count from firstNumber, while list positions count from 0, so by default position 2
// carries number 3. Tests that check reported rows rely on this difference: issues and lines hold
// the number, title rows are given as the position.
QList<SheetRow> invRows(const std::vector<QStringList>& cells, int firstNumber = 1)
{
    QList<SheetRow> rows;
    int number = firstNumber;
    for (const QStringList& row : cells)
        rows.append({ number++, row });
    return rows;
}

// Units: 1 piece, 2 box (code "BX"), 3 carton. Items: 1 "111" apple with box x12 as second unit,
// 2 "222" pear, 3 and 4 share "333", 5 "555" milk (English name "Milk").
struct InvCatalogue {
    // Both names and the short code of a unit can be looked up. The piece and the carton have an
    // empty code, which UnitIndexAndUnitOfReadTheItemsUnits needs to show that blanks are not
    // indexed.
    std::vector<db::Unit> units { invUnit(1, QStringLiteral("قطعة"), QStringLiteral("Piece")),
        invUnit(2, QStringLiteral("علبة"), QStringLiteral("Box"), QStringLiteral("BX")),
        invUnit(3, QStringLiteral("كرتونة"), QStringLiteral("Carton")) };
    db::ItemViews items;

    InvCatalogue()
    {
        db::ItemView apple = invItem(1, QStringLiteral("111"), QStringLiteral("تفاح"));
        apple.mat.uid2 = 2;
        apple.mat.cu2 = 12;
        // The carton is assigned to the apple with factor 0, so its name is known but no quantity
        // can be converted with it. unitOf must then fall back to the base unit and flag the unit
        // as unknown.
        apple.mat.uid3 = 3;
        apple.mat.cu3 = 0;
        items = { apple, invItem(2, QStringLiteral("222"), QStringLiteral("إجاص")),
            invItem(3, QStringLiteral("333"), QStringLiteral("لبن أ")),
            invItem(4, QStringLiteral("333"), QStringLiteral("لبن ب")),
            invItem(5, QStringLiteral("555"), QStringLiteral("حليب"), QStringLiteral("Milk")) };
    }
};

// Titles, names and units are compared in this folded form. Case is lowered, runs of blanks and
// punctuation become one blank, and the edges are trimmed, so "a-/:#b" gives "a b" and "--" gives
// nothing. Arabic spelling variants meet in one form: direction marks, vowel signs and the
// stretching stroke go, hamza forms of alef become bare alef, final ta marbuta becomes ha, alef
// maqsura becomes ya, and Arabic digits become 0 to 9.
TEST(InvoiceImportTest, NormFoldsWhatSpreadsheetsVary)
{
    const struct {
        QString text;
        QString want;
    } cases[] = {
        { QStringLiteral("  Unit   Price "), QStringLiteral("unit price") },
        { QStringLiteral("Item No."), QStringLiteral("item no") },
        { QStringLiteral("qty_(pcs)"), QStringLiteral("qty pcs") },
        { QStringLiteral("a-/:#b"), QStringLiteral("a b") },
        { QStringLiteral("'=Code"), QStringLiteral("code") },
        { QStringLiteral("\u200Fسِعْـر"), QStringLiteral("سعر") },
        { QStringLiteral("أإآ"), QStringLiteral("ااا") },
        { QStringLiteral("كمية"), QStringLiteral("كميه") },
        { QStringLiteral("مستشفى"), QStringLiteral("مستشفي") },
        { QStringLiteral("١٢٣"), QStringLiteral("123") },
        { QStringLiteral("--"), QString() },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceImport::norm(c.text), c.want) << c.text.toStdString();
}

// Several titles hold words of more than one field, so the order of trying matters. "Sale price"
// must give salePrice although "Unit price" gives price, and "Unit price" must not be taken for a
// unit. Totals, discounts, amounts and taxes give no field, since reading a row total as the unit
// price would falsify the line. " - " folds to an empty text and so matches nothing.
TEST(InvoiceImportTest, FieldOfTitleTriesTheGroupsInOrder)
{
    using F = InvField;
    const struct {
        QString title;
        std::optional<InvField> want;
    } cases[] = {
        { QStringLiteral("Barcode"), F::code },
        { QStringLiteral("Item No."), F::code },
        { QStringLiteral("SKU"), F::code },
        { QStringLiteral("رقم المادة"), F::code },
        { QStringLiteral("Item name"), F::name },
        { QStringLiteral("Description"), F::name },
        { QStringLiteral("اسم الصنف"), F::name },
        { QStringLiteral("Qty"), F::qty },
        { QStringLiteral("الكمية"), F::qty },
        { QStringLiteral("Unit price"), F::price },
        { QStringLiteral("سعر الإفرادي"), F::price },
        { QStringLiteral("Cost"), F::price },
        { QStringLiteral("Sale price"), F::salePrice },
        { QStringLiteral("سعر البيع"), F::salePrice },
        { QStringLiteral("Retail"), F::salePrice },
        { QStringLiteral("UOM"), F::unit },
        { QStringLiteral("وحدة"), F::unit },
        { QStringLiteral("Total"), std::nullopt },
        { QStringLiteral("Discount"), std::nullopt },
        { QStringLiteral("Amount"), std::nullopt },
        { QStringLiteral("قيمة"), std::nullopt },
        { QStringLiteral("VAT"), std::nullopt },
        { QStringLiteral("Notes"), std::nullopt },
        { QStringLiteral("Supplier"), std::nullopt },
        { QStringLiteral(" - "), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceImport::fieldOfTitle(c.title), c.want) << c.title.toStdString();
}

TEST(InvoiceImportTest, TitlesKeepTheFirstColumnPerField)
{
    // "Code" and "Barcode" both mean the code, and position 0 stays because it comes first.
    // "Total" has no field, yet the quantity keeps position 4: the values are sheet positions, not
    // counts of recognised titles.
    const InvColumns got = InvoiceImport::titles({ QStringLiteral("Code"), QStringLiteral("Barcode"),
        QStringLiteral("Name"), QStringLiteral("Total"), QStringLiteral("Qty") });
    EXPECT_EQ(got, (InvColumns { { InvField::code, 0 }, { InvField::name, 2 }, { InvField::qty, 4 } }));
}

// A row qualifies when it yields at least two fields, one of them code or name, and holds no
// number. The failing cases each break one condition: a lone "Name", a "2024" among the titles,
// and "Qty" with "Price". Without the code-or-name condition a sheet could be read with nothing to
// match items by.
TEST(InvoiceImportTest, FindTitlesTakesTheFirstQualifyingRowAmongTwelve)
{
    const QStringList titles { QStringLiteral("Barcode"), QStringLiteral("Item name"), QStringLiteral("Qty"),
        QStringLiteral("Unit price"), QStringLiteral("Total") };
    const InvColumns want { { InvField::code, 0 }, { InvField::name, 1 }, { InvField::qty, 2 },
        { InvField::price, 3 } };
    // Eleven filler rows put the titles at position 11, the twelfth and last row searched. The
    // late variant adds one more row, which moves them to position 12 and out of reach.
    std::vector<QStringList> filler(11, QStringList { QStringLiteral("x") });
    std::vector<QStringList> late = filler;
    late.push_back({ QStringLiteral("y") });
    late.push_back(titles);

    const struct {
        const char* what;
        std::vector<QStringList> rows;
        // This is the position in the list, not the file row number; empty means that no title row
        // may be found.
        std::optional<int> at;
    } cases[] = {
        { "below supplier and address",
            { { QStringLiteral("Supplier Co.") }, { QStringLiteral("Main street") }, titles,
                { QStringLiteral("111"), QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("3") } },
            2 },
        { "a single Name title", { { QStringLiteral("Name") } }, std::nullopt },
        { "titles holding a number",
            { { QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("2024") } }, std::nullopt },
        { "two fields without code or name", { { QStringLiteral("Qty"), QStringLiteral("Price") } },
            std::nullopt },
        { "the twelfth row",
            [&] {
                auto rows = filler;
                rows.push_back(titles);
                return rows;
            }(),
            11 },
        { "after the twelfth row", late, std::nullopt },
        { "no rows", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = InvoiceImport::findTitles(invRows(c.rows));
        // Stops the test on a mismatch, so that c.at is not read below while empty.
        ASSERT_EQ(found.has_value(), c.at.has_value());
        if (found) {
            EXPECT_EQ(found->second, *c.at);
            EXPECT_EQ(found->first, want);
        }
    }
}

// The columns are inferred without titles, so each row counts as data. A catalogue hit such as
// "111" marks the code column, and so do 13-digit numbers without a hit. Of two numeric columns
// the fractional one is the price; when both are whole, the medians decide, as 250 against 2 makes
// the second one the quantity. A single numeric column after the code and name is taken as the
// price, not the quantity, even when whole.
TEST(InvoiceImportTest, GuessTellsColumnsFromTheirValues)
{
    const InvCatalogue cat;
    using F = InvField;
    // Two cases rest on arithmetic. In the value column case 2 x 3.5 = 7, 4 x 1.25 = 5 and 3 x 2.5
    // = 7.5, so the last column is the product of the other two and is left out. In the counter
    // case 1, 2, 3 runs in steps of one and must not become a code; it ends up as the quantity.
    // The values 17 and 42 in the same place do not count up, so they are the code.
    const struct {
        const char* what;
        std::vector<QStringList> rows;
        InvColumns want;
    } cases[] = {
        { "code hits, whole quantities and fractional prices",
            { { QStringLiteral("111"), QStringLiteral("Apple"), QStringLiteral("2"), QStringLiteral("3.5") },
                { QStringLiteral("222"), QStringLiteral("Pear"), QStringLiteral("5"),
                    QStringLiteral("10.25") } },
            { { F::code, 0 }, { F::name, 1 }, { F::qty, 2 }, { F::price, 3 } } },
        { "fractional first column is the price",
            { { QStringLiteral("Apple"), QStringLiteral("3.5"), QStringLiteral("2") },
                { QStringLiteral("Pear"), QStringLiteral("10.25"), QStringLiteral("5") } },
            { { F::name, 0 }, { F::qty, 2 }, { F::price, 1 } } },
        { "both whole: the smaller median is the quantity",
            { { QStringLiteral("Apple"), QStringLiteral("100"), QStringLiteral("1") },
                { QStringLiteral("Pear"), QStringLiteral("250"), QStringLiteral("2") },
                { QStringLiteral("Plum"), QStringLiteral("400"), QStringLiteral("3") } },
            { { F::name, 0 }, { F::qty, 2 }, { F::price, 1 } } },
        { "a value column is dropped",
            { { QStringLiteral("Apple"), QStringLiteral("2"), QStringLiteral("3.5"), QStringLiteral("7") },
                { QStringLiteral("Pear"), QStringLiteral("4"), QStringLiteral("1.25"), QStringLiteral("5") },
                { QStringLiteral("Plum"), QStringLiteral("3"), QStringLiteral("2.5"),
                    QStringLiteral("7.5") } },
            { { F::name, 0 }, { F::qty, 1 }, { F::price, 2 } } },
        { "a line counter left of the names is no code",
            { { QStringLiteral("1"), QStringLiteral("Apple"), QStringLiteral("2.5") },
                { QStringLiteral("2"), QStringLiteral("Pear"), QStringLiteral("3.75") },
                { QStringLiteral("3"), QStringLiteral("Plum"), QStringLiteral("4.5") } },
            { { F::name, 1 }, { F::qty, 0 }, { F::price, 2 } } },
        { "a numeric column left of the names that counts nothing is the code",
            { { QStringLiteral("17"), QStringLiteral("Apple"), QStringLiteral("2.5") },
                { QStringLiteral("42"), QStringLiteral("Pear"), QStringLiteral("3.75") } },
            { { F::code, 0 }, { F::name, 1 }, { F::price, 2 } } },
        { "long digit codes without a hit",
            { { QStringLiteral("Apple"), QStringLiteral("6291041500213"), QStringLiteral("2") },
                { QStringLiteral("Pear"), QStringLiteral("6291041500220"), QStringLiteral("4") } },
            { { F::code, 1 }, { F::name, 0 }, { F::price, 2 } } },
        { "nothing to go by", { { QString(), QStringLiteral(" ") } }, {} },
        { "no rows", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InvoiceImport::guess(invRows(c.rows), cat.items), c.want);
    }
}

TEST(InvoiceImportTest, GuessLooksAtTheFirstSixtyRowsOnly)
{
    const InvCatalogue cat;
    // The second column is empty in the first sixty rows and holds the real code "111" in the
    // forty after them. If those later rows were read, column 1 would come out as the code column.
    std::vector<QStringList> rows(60, QStringList { QStringLiteral("Apple"), QString() });
    for (int i = 0; i < 40; ++i)
        rows.push_back({ QStringLiteral("Pear"), QStringLiteral("111") });
    EXPECT_EQ(InvoiceImport::guess(invRows(rows), cat.items), (InvColumns { { InvField::name, 0 } }));
}

TEST(InvoiceImportTest, UnitIndexAndUnitOfReadTheItemsUnits)
{
    const InvCatalogue cat;
    std::vector<db::Unit> units = cat.units;
    // Unit 9 clashes with two earlier units: its Arabic name folds to the same key as the box, and
    // its English name equals that of the piece. The earlier unit keeps the key, hence 2 and 1
    // below rather than 9.
    units.push_back(invUnit(9, QStringLiteral("علبه"), QStringLiteral("Piece")));
    const InvUnitIndex index = InvoiceImport::unitIndex(units);
    EXPECT_EQ(index.value(QStringLiteral("علبه")), 2);
    EXPECT_EQ(index.value(QStringLiteral("piece")), 1);
    EXPECT_EQ(index.value(QStringLiteral("bx")), 2);
    // Units without a code must not add an empty key, or a blank unit cell would be found as one
    // of them.
    EXPECT_FALSE(index.contains(QString()));

    const db::Mat& apple = cat.items.front().mat;
    // For the box the expected values are the factor 12, then the unit's place in the item and its
    // id, both 2. A blank text means the base unit and is not unknown. An unmatched text also
    // gives the base unit but sets the flag, so the line is kept and the doubt is still reported.
    const struct {
        QString text;
        InvUnit want;
    } cases[] = {
        { QString(), { 1, 1, 1, false } },
        { QStringLiteral("علبة"), { 12, 2, 2, false } },
        { QStringLiteral("BOX"), { 12, 2, 2, false } },
        { QStringLiteral("bx"), { 12, 2, 2, false } },
        { QStringLiteral("Piece"), { 1, 1, 1, false } },
        // The third unit has no factor: the base unit, unknown.
        { QStringLiteral("Carton"), { 1, 1, 1, true } },
        { QStringLiteral("Pallet"), { 1, 1, 1, true } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceImport::unitOf(apple, c.text, index), c.want) << c.text.toStdString();
}

// A row gives at most one issue, and a row with an issue gives no line. A shortened code like
// "6.29E+12" has lost its digits, so the name beside it does not rescue the row: a new item would
// otherwise be made for a code nobody can recover. With a quantity column present an empty cell is
// an error, unlike a sheet that lacks the column altogether.
TEST(InvoiceImportTest, PlanSkipsRowsWithTheirReasons)
{
    const InvCatalogue cat;
    const InvColumns columns { { InvField::code, 0 }, { InvField::name, 1 }, { InvField::qty, 2 },
        { InvField::price, 3 }, { InvField::salePrice, 4 } };
    using P = InvProblem;
    const struct {
        const char* what;
        QStringList row;
        std::optional<InvProblem> problem;
        // False only for the row holding nothing but a quantity: it is passed over without an
        // issue and does not enter rowsCounted.
        bool counted;
    } cases[] = {
        { "no code, no name, quantity and price",
            { QString(), QString(), QStringLiteral("2"), QStringLiteral("3") }, P::noItem, true },
        { "only a quantity", { QString(), QString(), QStringLiteral("2") }, std::nullopt, false },
        { "shortened and not found", { QStringLiteral("6.29E+12"), QString(), QStringLiteral("1") },
            P::shortened, true },
        { "shortened, even with a name",
            { QStringLiteral("6.29E+12"), QStringLiteral("x"), QStringLiteral("1") }, P::shortened, true },
        { "unknown code without a name", { QStringLiteral("999"), QString(), QStringLiteral("1") },
            P::notFoundNoName, true },
        { "empty quantity", { QStringLiteral("111"), QString(), QString() }, P::badQty, true },
        { "quantity text", { QStringLiteral("111"), QString(), QStringLiteral("two") }, P::badQty, true },
        { "zero quantity", { QStringLiteral("111"), QString(), QStringLiteral("0") }, P::zeroQty, true },
        { "negative quantity", { QStringLiteral("111"), QString(), QStringLiteral("-2") }, P::negativeQty,
            true },
        { "price text", { QStringLiteral("111"), QString(), QStringLiteral("1"), QStringLiteral("abc") },
            P::badPrice, true },
        { "negative price", { QStringLiteral("111"), QString(), QStringLiteral("1"), QStringLiteral("-1") },
            P::negativePrice, true },
        { "zero price is a price",
            { QStringLiteral("111"), QString(), QStringLiteral("1"), QStringLiteral("0") }, std::nullopt,
            true },
        { "sale price text raises nothing",
            { QStringLiteral("111"), QString(), QStringLiteral("1"), QString(), QStringLiteral("abc") },
            std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The title position -1 means there is no title row, so position 0 is read as data. The
        // row is numbered 7 to prove that issues report the file's number and not the position.
        const InvPlan plan = InvoiceImport::plan(invRows({ c.row }, 7), columns, cat.items, cat.units, -1);
        EXPECT_EQ(plan.rowsCounted, c.counted ? 1 : 0);
        if (c.problem) {
            ASSERT_EQ(plan.issues.size(), 1u);
            EXPECT_EQ(plan.issues[0].row, 7);
            EXPECT_EQ(plan.issues[0].problem, *c.problem);
            // An issue carries the cleaned code, the form used for matching. A noItem row has no
            // code to report, so an empty text is expected there.
            EXPECT_EQ(
                plan.issues[0].code, c.problem == P::noItem ? QString() : CountImport::cleanCode(c.row[0]));
            EXPECT_TRUE(plan.lines.empty());
        } else {
            EXPECT_TRUE(plan.issues.empty());
            EXPECT_EQ(plan.lines.size(), c.counted ? 1u : 0u);
        }
    }
}

// Ten data rows become eight lines: rows 3 and 4 merge, and row 12 is an issue. Rows merge only
// when item, unit and price agree: " 0111 " cleans to the same item as "111" and 2.0 equals 2,
// whereas row 5 has another unit and row 6 another price, so each of those stands alone.
TEST(InvoiceImportTest, PlanMatchesMergesAndGroupsLines)
{
    const InvCatalogue cat;
    // Title row at index 1, below a supplier line; file rows 1 to 12.
    const QList<SheetRow> rows = invRows({
        { QStringLiteral("Supplier") },
        { QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Price"),
            QStringLiteral("Unit"), QStringLiteral("Sale") },
        { QStringLiteral("111"), QString(), QStringLiteral("0.1"), QStringLiteral("2"), QString() },
        { QStringLiteral(" 0111 "), QString(), QStringLiteral("0.2"), QStringLiteral("2.0"), QString() },
        { QStringLiteral("111"), QString(), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("علبة") },
        { QStringLiteral("111"), QString(), QStringLiteral("1"), QStringLiteral("3") },
        { QStringLiteral("333"), QString(), QStringLiteral("1"), QStringLiteral("5") },
        { QStringLiteral("999"), QStringLiteral("milk"), QStringLiteral("4"), QString() },
        { QStringLiteral("X1"), QStringLiteral("Apple"), QStringLiteral("1"), QStringLiteral("7"), QString(),
            QStringLiteral("9") },
        { QString(), QStringLiteral("Apple"), QStringLiteral("1"), QStringLiteral("8"),
            QStringLiteral("kg") },
        { QStringLiteral("222"), QString(), QStringLiteral("1"), QString(), QStringLiteral("Pallet") },
        { QStringLiteral("Total"), QString(), QString(), QString() },
    });
    // findTitles gives the columns and the title row's position. That position is 1 here, the same
    // value handed to plan, which starts reading after it.
    const InvColumns columns = InvoiceImport::findTitles(rows)->first;
    const InvPlan plan = InvoiceImport::plan(rows, columns, cat.items, cat.units, 1);

    ASSERT_EQ(plan.lines.size(), 8u);
    const InvLine& apple = plan.lines[0];
    EXPECT_EQ(apple.rows, (QList<int> { 3, 4 }));
    EXPECT_EQ(apple.item->mat.mid, 1);
    // 0.1 + 0.2 is not exactly 0.3 in binary floating point, so the sum is compared with a
    // tolerance of a few last places.
    EXPECT_DOUBLE_EQ(apple.qty, 0.3);
    EXPECT_EQ(apple.price, 2.0);
    // The unit cell is blank, so the name comes from the item's base unit.
    EXPECT_EQ(apple.unitName, QStringLiteral("قطعة"));

    const InvLine& box = plan.lines[1];
    EXPECT_EQ(box.rows, (QList<int> { 5 }));
    EXPECT_EQ(box.unitNo, 2);
    EXPECT_EQ(box.factor, 12);
    EXPECT_EQ(box.uid, 2);
    EXPECT_EQ(box.unitName, QStringLiteral("علبة"));
    EXPECT_EQ(plan.lines[2].price, 3.0);

    const InvLine& shared = plan.lines[3];
    EXPECT_TRUE(shared.ambiguous());
    ASSERT_EQ(shared.candidates.size(), 2u);
    EXPECT_EQ(shared.unitNo, 1);
    // Items 3 and 4 share the code "333". While it is undecided which one is meant, the line holds
    // both as candidates and no unit id, even though both have base unit 1.
    EXPECT_FALSE(shared.uid.has_value());

    // Code "999" is unknown, so the name decides: "milk" matches the English name "Milk" of item 5
    // regardless of case. This is the one line counted in byName.
    const InvLine& milk = plan.lines[4];
    EXPECT_EQ(milk.item->mat.mid, 5);
    EXPECT_FALSE(milk.price.has_value());

    // "Apple" matches no item, because item 1 has only an Arabic name. The row therefore describes
    // a new item and keeps its own code "X1".
    EXPECT_TRUE(plan.lines[5].isNew());
    EXPECT_EQ(plan.lines[5].code, QStringLiteral("X1"));
    EXPECT_EQ(plan.lines[5].salePrice, 9.0);
    EXPECT_TRUE(plan.lines[6].isNew());
    // Without a code the name identifies the new item, and the prefix "n:" marks the key as one
    // made from a name.
    EXPECT_EQ(plan.lines[6].newKey(), QStringLiteral("n:Apple"));
    EXPECT_EQ(plan.lines[6].unitText, QStringLiteral("kg"));
    // A new item has no units that "kg" could contradict, so the text is kept without a flag.
    // "Pallet" on the existing item 222 is flagged because that item has no such unit.
    EXPECT_FALSE(plan.lines[6].unitUnknown);
    EXPECT_TRUE(plan.lines[7].unitUnknown);

    ASSERT_EQ(plan.issues.size(), 1u);
    // The word "Total" stands in the code column and is read as an unknown code without a name. It
    // is reported rather than dropped in silence, and it still counts among the ten rows.
    EXPECT_EQ(plan.issues[0].row, 12);
    EXPECT_EQ(plan.issues[0].problem, InvProblem::notFoundNoName);
    EXPECT_EQ(plan.rowsCounted, 10);
    EXPECT_EQ(plan.byName, 1);
    EXPECT_EQ(plan.merged(), 1);
    EXPECT_EQ(plan.unitUnknown(), 1);
    // Milk and the pear on row 11 have empty price cells; an empty price leaves the line in place.
    EXPECT_EQ(plan.priceMissing(), 2);
    EXPECT_FALSE(plan.qtyMissing());
    EXPECT_EQ(plan.newLines().size(), 2u);
    // The two new lines count as two items, since one is identified by the code "X1" and the other
    // by its name.
    EXPECT_EQ(plan.newItems(), 2);
    EXPECT_EQ(plan.ambiguousLines().size(), 1u);
}

TEST(InvoiceImportTest, PlanOfEdgeSheets)
{
    const InvCatalogue cat;
    {
        SCOPED_TRACE("no quantity column: 1 per row, repeats add up");
        const InvPlan plan
            = InvoiceImport::plan(invRows({ { QStringLiteral("111") }, { QStringLiteral("111") } }),
                { { InvField::code, 0 } }, cat.items, cat.units, -1);
        ASSERT_EQ(plan.lines.size(), 1u);
        // A missing quantity column means 1 per row, so two rows of "111" merge into 1 + 1 = 2,
        // and qtyMissing tells that the numbers were assumed.
        EXPECT_EQ(plan.lines[0].qty, 2);
        EXPECT_TRUE(plan.qtyMissing());
    }
    {
        SCOPED_TRACE("two new lines named Apple at two prices: one new item");
        const InvPlan plan = InvoiceImport::plan(invRows({ { QStringLiteral("Apple"), QStringLiteral("1") },
                                                     { QStringLiteral("Apple"), QStringLiteral("2") } }),
            { { InvField::name, 0 }, { InvField::price, 1 } }, cat.items, cat.units, -1);
        EXPECT_EQ(plan.lines.size(), 2u);
        // The differing prices keep two lines apart, but both have the same key from the name, so
        // the item is to be made once.
        EXPECT_EQ(plan.newItems(), 1);
    }
    {
        SCOPED_TRACE("a name two items bear is ambiguous");
        db::ItemViews items = cat.items;
        // Item 6 bears the Arabic name of item 5. A name match must be unique to choose an item;
        // with two bearers the line is ambiguous and is not counted in byName.
        items.push_back(invItem(6, QStringLiteral("666"), QStringLiteral("حليب")));
        const InvPlan plan = InvoiceImport::plan(
            invRows({ { QStringLiteral("حليب") } }), { { InvField::name, 0 } }, items, cat.units, -1);
        ASSERT_EQ(plan.lines.size(), 1u);
        EXPECT_TRUE(plan.lines[0].ambiguous());
        EXPECT_EQ(plan.byName, 0);
    }
    {
        SCOPED_TRACE("no code or name column: only noItem rows");
        const InvPlan plan = InvoiceImport::plan(invRows({ { QStringLiteral("2"), QStringLiteral("3") } }),
            { { InvField::qty, 0 }, { InvField::price, 1 } }, cat.items, cat.units, -1);
        EXPECT_TRUE(plan.lines.empty());
        ASSERT_EQ(plan.issues.size(), 1u);
        EXPECT_EQ(plan.issues[0].problem, InvProblem::noItem);
    }
    {
        SCOPED_TRACE("a title row beyond the sheet reads nothing");
        // Title position 5 lies past the single row, so reading starts beyond the end and must
        // give an empty plan.
        const InvPlan plan = InvoiceImport::plan(
            invRows({ { QStringLiteral("111") } }), { { InvField::code, 0 } }, cat.items, cat.units, 5);
        EXPECT_TRUE(plan.lines.empty());
        EXPECT_EQ(plan.rowsCounted, 0);
    }
    {
        SCOPED_TRACE("a negative sale price is no sale price");
        const InvPlan plan
            = InvoiceImport::plan(invRows({ { QStringLiteral("Kiwi"), QStringLiteral("-4") } }),
                { { InvField::name, 0 }, { InvField::salePrice, 1 } }, cat.items, cat.units, -1);
        ASSERT_EQ(plan.lines.size(), 1u);
        // Unlike a negative purchase price, which rejects the row, a negative sale price is only
        // left out and the line stays.
        EXPECT_FALSE(plan.lines[0].salePrice.has_value());
    }
}

// An issue stores the kind of problem, not a sentence, so one plan can be shown in either language
// by passing another text object.
TEST(InvoiceImportTest, ProblemTextsInBothLanguages)
{
    const LEn en;
    const LAr ar;
    EXPECT_EQ(invProblemText(en, InvProblem::noItem), QStringLiteral("no code and no name"));
    EXPECT_EQ(invProblemText(ar, InvProblem::negativePrice), QStringLiteral("السعر سالب"));
    EXPECT_EQ(invProblemText(en, InvProblem::shortened),
        QStringLiteral("Excel shortened it: set the column to Number/Text"));
    EXPECT_EQ(invProblemText(ar, InvProblem::notFoundNoName),
        QStringLiteral("لا مادة بهذا الكود ولا اسم لإنشائها"));
}

} // namespace
} // namespace tavlo
