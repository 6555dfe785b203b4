/*
 * Checks how sheet rows and a list of items become an import plan, and how the plan's lines become
 * stored quantities. Each case goes through CountImport::plan, which sorts rows into lines with
 * values per item and issues with a reason. Shared helpers number the rows, supply a fixed set of
 * items and compare the whole plan. Further tests cover merging with an existing count, the
 * wording of the problems in two languages and oversized cells.
 */
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/count_import.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// isMat defaults to 1, an ordinary stock item; the list below passes 11 to get one that the plan
// turns down as a service.
db::ItemView countPlanItem(qint64 mid, const QString& code, qint64 isMat = 1)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.isMat = isMat;
    item.mat.aNa = QStringLiteral("item %1").arg(mid);
    return item;
}

// Items: 1 "111", 2 "222", 3 "0333" and 4 "333" (so 333 is ambiguous), 5 "555" a service.
db::ItemViews countPlanItems()
{
    // Codes 0333 and 333 share the loose form 333. A row with 333 therefore meets items 3 and 4,
    // while a row with 0333 matches item 3 exactly.
    return { countPlanItem(1, QStringLiteral("111")), countPlanItem(2, QStringLiteral("222")),
        countPlanItem(3, QStringLiteral("0333")), countPlanItem(4, QStringLiteral("333")),
        countPlanItem(5, QStringLiteral("555"), 11) };
}

// Numbers the rows from 1, blank ones included, so the row numbers in the expected issues are
// positions in the case's own list.
QList<SheetRow> countPlanRows(const std::vector<QStringList>& cells)
{
    QList<SheetRow> rows;
    int number = 0;
    for (const QStringList& row : cells)
        rows.append({ ++number, row });
    return rows;
}

// Holds the values of one item in file order and not yet merged, since summing or taking the last
// one happens later in result().
struct LineWant {
    qint64 mid;
    QList<double> values;
};

// The texts are those the issue shows, not the raw cells: a quantity cell of one space is expected
// as an empty text.
struct IssueWant {
    int row;
    QString code;
    QString quantityText;
    CountProblem problem;
};

// The sizes are checked fatally before the loops index into the plan. A fatal failure leaves just
// this helper, so the caller's remaining cases still run, and the trace names the case that
// failed.
void expectPlan(const CountImportPlan& plan, const std::vector<LineWant>& lines,
    const std::vector<IssueWant>& issues, int counted, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(plan.lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(plan.lines[i].item.mat.mid, lines[i].mid);
        EXPECT_EQ(plan.lines[i].values, lines[i].values);
    }
    ASSERT_EQ(plan.issues.size(), issues.size());
    for (size_t i = 0; i < issues.size(); ++i) {
        EXPECT_EQ(plan.issues[i],
            (CountIssue { issues[i].row, issues[i].code, issues[i].quantityText, issues[i].problem }));
    }
    EXPECT_EQ(plan.counted, counted);
}

TEST(CountImportPlan, PlansRows)
{
    struct Case {
        const char* what;
        // A row may have fewer than two cells. The row with "111" alone is treated as having an
        // empty quantity.
        std::vector<QStringList> rows;
        // One entry per item, in the order in which the items first appear in the file.
        std::vector<LineWant> lines;
        std::vector<IssueWant> issues;
        // Rows with a code or a quantity, less a title row. Rows with problems count too: "every
        // reason" has 2 rows that give values and 9 issues, so 11.
        int counted;
    };
    // A valid quantity, so that in the rows using it the code alone decides the outcome.
    const QString q = QStringLiteral("1");
    // A title is the first row with something in columns 1 or 2, if its code is unknown and its
    // quantity is no number. "111" with "abc" is thus an issue, and it uses up the title chance
    // for the row after it. That next row, "Barcode" with "Qty", is reported as notFound, which
    // shows that the code is judged before the quantity. Zero is a valid count, while -1 is
    // refused. An unknown code counts as shortened for shapes like 1.23457E+12 or 1e7, but 12E5,
    // with two digits before the E, is just not found.
    const std::vector<Case> cases = {
        { "a title row is left out",
            { { QStringLiteral("Barcode"), QStringLiteral("Quantity") },
                { QStringLiteral("111"), QStringLiteral("4") } },
            { { 1, { 4 } } }, {}, 1 },
        { "a known code with a bad quantity is no title",
            { { QStringLiteral("111"), QStringLiteral("abc") },
                { QStringLiteral("Barcode"), QStringLiteral("Qty") } },
            {},
            { { 1, QStringLiteral("111"), QStringLiteral("abc"), CountProblem::badQuantity },
                { 2, QStringLiteral("Barcode"), QStringLiteral("Qty"), CountProblem::notFound } },
            2 },
        { "a row with only column 3 keeps the title chance",
            { { QString(), QString(), QStringLiteral("x") },
                { QStringLiteral("Code"), QStringLiteral("Qty") },
                { QStringLiteral("222"), QStringLiteral("2") } },
            { { 2, { 2 } } }, {}, 1 },
        { "only the first row reached can be the title",
            { { QStringLiteral("111"), QStringLiteral("1") },
                { QStringLiteral("Code"), QStringLiteral("Qty") } },
            { { 1, { 1 } } },
            { { 2, QStringLiteral("Code"), QStringLiteral("Qty"), CountProblem::notFound } }, 2 },
        { "repeats meet in one line in file order",
            { { QStringLiteral("222"), QStringLiteral("2") }, { QStringLiteral("111"), QStringLiteral("7") },
                { QStringLiteral("'222"), QStringLiteral("3") },
                { QStringLiteral("222 "), QStringLiteral("5") } },
            { { 2, { 2, 3, 5 } }, { 1, { 7 } } }, {}, 4 },
        { "every reason",
            { { QStringLiteral("111"), q }, { QString(), q }, { QStringLiteral("999"), q },
                { QStringLiteral("1.23457E+12"), q }, { QStringLiteral("333"), q },
                { QStringLiteral("555"), q }, { QStringLiteral("111") },
                { QStringLiteral("111"), QStringLiteral(" ") },
                { QStringLiteral("111"), QStringLiteral("12,5") },
                { QStringLiteral("111"), QStringLiteral("-1") },
                { QStringLiteral("111"), QStringLiteral("0") } },
            { { 1, { 1, 0 } } },
            { { 2, QString(), q, CountProblem::noBarcode },
                { 3, QStringLiteral("999"), q, CountProblem::notFound },
                { 4, QStringLiteral("1.23457E+12"), q, CountProblem::shortened },
                { 5, QStringLiteral("333"), q, CountProblem::ambiguous },
                { 6, QStringLiteral("555"), q, CountProblem::service },
                { 7, QStringLiteral("111"), QString(), CountProblem::noQuantity },
                { 8, QStringLiteral("111"), QString(), CountProblem::noQuantity },
                { 9, QStringLiteral("111"), QStringLiteral("12,5"), CountProblem::badQuantity },
                { 10, QStringLiteral("111"), QStringLiteral("-1"), CountProblem::negativeQuantity } },
            11 },
        { "a leading-zero code finds its one item", { { QStringLiteral("0333"), QStringLiteral("2") } },
            { { 3, { 2 } } }, {}, 1 },
        { "shortened needs the scientific shape",
            { { QStringLiteral("111"), q }, { QStringLiteral("1234"), q }, { QStringLiteral("12E5"), q },
                { QStringLiteral("1e7"), q } },
            { { 1, { 1 } } },
            { { 2, QStringLiteral("1234"), q, CountProblem::notFound },
                { 3, QStringLiteral("12E5"), q, CountProblem::notFound },
                { 4, QStringLiteral("1e7"), q, CountProblem::shortened } },
            4 },
        { "empty rows and no rows", { {}, { QString(), QStringLiteral(" ") } }, {}, {}, 0 },
    };
    for (const Case& c : cases)
        expectPlan(
            CountImport::plan(countPlanRows(c.rows), countPlanItems()), c.lines, c.issues, c.counted, c.what);
}

TEST(CountImportPlan, CountsRepeatedLines)
{
    const CountImportPlan plan = CountImport::plan(
        countPlanRows({ { QStringLiteral("222"), QStringLiteral("2") },
            { QStringLiteral("222"), QStringLiteral("3") }, { QStringLiteral("222"), QStringLiteral("5") },
            { QStringLiteral("111"), QStringLiteral("1") } }),
        countPlanItems());
    // Counts items that have more than one value, not the surplus rows: 222 occurs three times and
    // adds 1, and 111 occurs once and adds nothing.
    EXPECT_EQ(plan.repeated(), 1);
    EXPECT_EQ(CountImport::plan({}, countPlanItems()).repeated(), 0);
}

TEST(CountImportLine, MergesAndRoundsToFourDecimals)
{
    struct Case {
        QList<double> values;
        // The quantity already recorded for the item; an empty optional means there is none, and a
        // sum then starts from nothing.
        std::optional<double> existing;
        CountMerge merge;
        double result;
    };
    // Sum adds the existing quantity to the values, 4 + 2 + 3 + 5 = 14, while last drops both the
    // existing quantity and the earlier values. Rounding comes after adding: 0.33333 twice is
    // 0.66666 and gives 0.6667, whereas rounding each value first would give 0.6666. With last, a
    // counted 0 replaces an existing 2.5 and is not taken for an absent value.
    const std::vector<Case> cases = {
        { { 2, 3, 5 }, 4, CountMerge::sum, 14 },
        { { 2, 3, 5 }, 4, CountMerge::last, 5 },
        { { 2, 3 }, std::nullopt, CountMerge::sum, 5 },
        { { 2, 3 }, 5, CountMerge::sum, 10 },
        { { 2, 3 }, 5, CountMerge::last, 3 },
        { { 0.33333, 0.33333 }, std::nullopt, CountMerge::sum, 0.6667 },
        { { 1.23456 }, std::nullopt, CountMerge::last, 1.2346 },
        { { 0.00005 }, std::nullopt, CountMerge::sum, 0.0001 },
        { { 0.00004 }, std::nullopt, CountMerge::sum, 0 },
        { { 0 }, 2.5, CountMerge::last, 0 },
    };
    for (const Case& c : cases) {
        // Just the values are filled in, as the result does not depend on the item.
        CountImportLine line;
        line.values = c.values;
        // Compares within a few units in the last place, because most decimals such as 0.6667 have
        // no exact double.
        EXPECT_DOUBLE_EQ(line.result(c.existing, c.merge), c.result);
    }
}

TEST(CountImportPlan, NamesEveryProblemInBothLanguages)
{
    struct Case {
        CountProblem problem;
        QString en;
        QString ar;
    };
    // The sentences are pinned word for word, so rewording one in either localization needs the
    // same change here.
    const std::vector<Case> cases = {
        { CountProblem::noBarcode, QStringLiteral("no barcode"), QStringLiteral("بلا باركود") },
        { CountProblem::notFound, QStringLiteral("no item has this barcode"),
            QStringLiteral("لا مادة بهذا الباركود") },
        { CountProblem::ambiguous, QStringLiteral("more than one item has this barcode"),
            QStringLiteral("الباركود على أكثر من مادة") },
        { CountProblem::service, QStringLiteral("is a service, it has no stock"),
            QStringLiteral("خدمة، لا مخزون لها") },
        { CountProblem::shortened, QStringLiteral("Excel shortened it: set the column to Number/Text"),
            QStringLiteral("اختصره Excel: اجعل تنسيق العمود رقماً أو نصاً") },
        { CountProblem::noQuantity, QStringLiteral("no quantity"), QStringLiteral("بلا كمية") },
        { CountProblem::badQuantity, QStringLiteral("the quantity is not a number"),
            QStringLiteral("الكمية ليست رقماً") },
        { CountProblem::negativeQuantity, QStringLiteral("the quantity is negative"),
            QStringLiteral("الكمية سالبة") },
        { CountProblem::tooLong, QStringLiteral("a text is longer than 4000 characters"),
            QStringLiteral("فيه نص أطول من 4000 حرفاً") },
    };
    const LEn en;
    const LAr ar;
    for (const Case& c : cases) {
        EXPECT_EQ(countProblemText(en, c.problem), c.en);
        EXPECT_EQ(countProblemText(ar, c.problem), c.ar);
    }
}

TEST(CountImportPlan, ACellBeyondTheTextLimitSkipsItsRowAndShowsOnlyItsStart)
{
    // 10 << 20 is 10,485,760 characters, far above the limit of 4000 named in the problem text.
    const QString hostile(10 << 20, QChar(u'1'));
    // The first 40 characters and an ellipsis, so an issue never carries the huge text on to
    // whatever displays it.
    const QString glimpse = QString(40, QChar(u'1')) + QChar(0x2026);
    // The first row would be the title row, were it not refused for its size.
    const CountImportPlan plan = CountImport::plan(countPlanRows({ { hostile, "" }, { "111", hostile },
                                                       { "222", "3" }, { "  " + hostile + "  ", "2" } }),
        countPlanItems());
    // Size is judged before anything else in the row, so row 1 is tooLong although its quantity is
    // empty as well. Row 3 still becomes a line, so a refused row does not stop the plan. The
    // spaces around the text in row 4 are gone from its glimpse.
    expectPlan(plan, { { 2, { 3 } } },
        { { 1, glimpse, "", CountProblem::tooLong }, { 2, "111", glimpse, CountProblem::tooLong },
            { 4, glimpse, "2", CountProblem::tooLong } },
        4, "ten megabytes in a cell");
}

} // namespace
} // namespace tavlo
