/*
 * Checks the text rules that bring spreadsheet cells and stored item codes to comparable forms,
 * and the lookup built on them. A code is first cleaned of marks and leading signs, and a looser
 * form then ignores case, leading zeros and zero decimals. The index tries these forms against a
 * list of items, while quantities follow a number reading of their own. The tests are tables of
 * input and expected output, so a new rule usually needs just a new row.
 */
#include "tavlo/services/code_index.h"
#include "tavlo/services/count_import.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavlo {
namespace {

// Sets just the id, the code and a name derived from the id; the other fields keep their defaults.
db::ItemView codeRulesItem(qint64 mid, const QString& code)
{
    db::ItemView item;
    item.mat.mid = mid;
    item.mat.code = code;
    item.mat.aNa = QStringLiteral("item %1").arg(mid);
    return item;
}

// Reduces found items to their ids in the order found, so a comparison with the expected list also
// checks the order.
std::vector<qint64> codeRulesMids(const std::vector<db::ItemView>& items)
{
    std::vector<qint64> mids;
    for (const db::ItemView& item : items)
        mids.push_back(item.mat.mid);
    return mids;
}

TEST(CountCodeRules, CleansCodes)
{
    struct Case {
        QString text;
        QString clean;
    };
    // Apostrophes and equals signs go from the front in any mix, so "=='='" ends up empty, but
    // "1'2" keeps its inner one. Trimming has to go on after a sign is removed: in the
    // seventh-digit case a no-break space, an apostrophe and two spaces all precede the 7. Arabic
    // and Persian digits become ASCII. Case, leading zeros and inner spaces stay, since dropping
    // them is left to the loose form.
    const std::vector<Case> cases = {
        { QStringLiteral("\u200F'12345"), QStringLiteral("12345") },
        { QStringLiteral("'''"), QString() },
        { QStringLiteral("=='='"), QString() },
        { QStringLiteral("=\"12\""), QStringLiteral("\"12\"") },
        { QStringLiteral("\u0661\u0662\u0663"), QStringLiteral("123") },
        { QStringLiteral("\u06F4\u06F5"), QStringLiteral("45") },
        { QStringLiteral("AbC"), QStringLiteral("AbC") },
        { QStringLiteral("  A B  "), QStringLiteral("A B") },
        { QStringLiteral("\u00A0'  7\u202C"), QStringLiteral("7") },
        { QStringLiteral("\u2066X\u2069"), QStringLiteral("X") },
        { QStringLiteral("\uFEFF0012"), QStringLiteral("0012") },
        { QStringLiteral("1'2"), QStringLiteral("1'2") },
        { QString(), QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountImport::cleanCode(c.text), c.clean) << c.text.toStdString();
}

TEST(CountCodeRules, ReadsQuantities)
{
    struct Case {
        QString text;
        // An empty optional means the text is refused, which is different from a quantity of 0.
        std::optional<double> value;
    };
    // A comma is accepted just as a thousands separator with three digits after it: "1,234" is
    // 1234, but "12,5" is refused, not guessed to be 125 or 12.5. The Arabic separators are
    // distinct characters, so U+066B can be read as a decimal point and U+066C as a thousands
    // separator. Words for infinity and not-a-number are refused, and so is 1e999, which overflows
    // a double. Negative numbers are read here and turned down later by the plan.
    const std::vector<Case> cases = {
        { QStringLiteral("5"), 5 },
        { QStringLiteral("-2.5"), -2.5 },
        { QStringLiteral("1,234"), 1234 },
        { QStringLiteral("1,234.5"), 1234.5 },
        { QStringLiteral("1,234,567.25"), 1234567.25 },
        { QStringLiteral("-1,000"), -1000 },
        { QStringLiteral("12,5"), std::nullopt },
        { QStringLiteral("1,23"), std::nullopt },
        { QStringLiteral(",5"), std::nullopt },
        { QStringLiteral("1,2345"), std::nullopt },
        { QStringLiteral("1e3"), 1000 },
        { QStringLiteral(".5"), 0.5 },
        { QStringLiteral("+3"), 3 },
        { QStringLiteral("1 234"), 1234 },
        { QStringLiteral("\u0661\u0662\u066B\u0665"), 12.5 },
        { QStringLiteral("\u0661\u066C\u0662\u0663\u0664"), 1234 },
        { QStringLiteral("\u200F7\u200E"), 7 },
        { QStringLiteral("   "), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("abc"), std::nullopt },
        { QStringLiteral("inf"), std::nullopt },
        { QStringLiteral("Infinity"), std::nullopt },
        { QStringLiteral("NaN"), std::nullopt },
        { QStringLiteral("1e999"), std::nullopt },
        { QStringLiteral("0x10"), std::nullopt },
        { QStringLiteral("1.2.3"), std::nullopt },
        { QStringLiteral("\t4\t"), 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountImport::quantity(c.text), c.value) << c.text.toStdString();
}

TEST(CountCodeRules, MakesLooseCodes)
{
    struct Case {
        QString code;
        QString loose;
    };
    // Zero decimals and leading zeros go when the code is otherwise a plain number: "0123.0" loses
    // both and gives "123". "12.50" stays, because its decimals are not all zero, and "000" keeps
    // one zero so that it does not become blank. Codes with letters, such as "00A", are just
    // lowercased. ".0" and "5." stay too, as they lack digits on one side of the point.
    const std::vector<Case> cases = {
        { QStringLiteral("123.00"), QStringLiteral("123") },
        { QStringLiteral("0123.0"), QStringLiteral("123") },
        { QStringLiteral("12.50"), QStringLiteral("12.50") },
        { QStringLiteral("A1.0"), QStringLiteral("a1.0") },
        { QStringLiteral("000123"), QStringLiteral("123") },
        { QStringLiteral("000"), QStringLiteral("0") },
        { QStringLiteral("0"), QStringLiteral("0") },
        { QStringLiteral("ABC"), QStringLiteral("abc") },
        { QStringLiteral("00A"), QStringLiteral("00a") },
        { QStringLiteral(".0"), QStringLiteral(".0") },
        { QStringLiteral("5."), QStringLiteral("5.") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountImport::looseCode(c.code), c.loose) << c.code.toStdString();
}

TEST(CodeIndex, FindsExactlyThenLoosely)
{
    struct Case {
        const char* what;
        std::vector<QString> codes; // item i has mid i + 1
        QString find;
        std::vector<qint64> found;
    };
    // An exact match wins when the text sought has a leading zero or capitals: "0123" finds just
    // item 1. A plain number such as "123" is already in its loose form, so it also meets "0123"
    // and "123.0" even when an exact "123" exists, and the caller gets both items. Spreadsheet
    // number cells drop leading zeros, so such a text cannot tell which of them was meant. Codes
    // that clean to nothing stay out of reach, otherwise a blank cell would match them.
    const std::vector<Case> cases = {
        { "no items", {}, QStringLiteral("1"), {} },
        { "exact", { QStringLiteral("123"), QStringLiteral("9") }, QStringLiteral("123"), { 1 } },
        { "leading zero wins exactly", { QStringLiteral("0123"), QStringLiteral("123") },
            QStringLiteral("0123"), { 1 } },
        { "plain number meets 0123", { QStringLiteral("123"), QStringLiteral("0123") }, QStringLiteral("123"),
            { 1, 2 } },
        { "plain number meets 123.0", { QStringLiteral("123.0"), QStringLiteral("123") },
            QStringLiteral("123"), { 1, 2 } },
        { "loose only", { QStringLiteral("0123") }, QStringLiteral("123"), { 1 } },
        { "loose 123.0", { QStringLiteral("123.0") }, QStringLiteral("123"), { 1 } },
        { "case meets loosely", { QStringLiteral("abc") }, QStringLiteral("ABC"), { 1 } },
        { "case exact beats the other case", { QStringLiteral("ABC"), QStringLiteral("abc") },
            QStringLiteral("ABC"), { 1 } },
        { "same exact code twice", { QStringLiteral("77"), QStringLiteral("77") }, QStringLiteral("77"),
            { 1, 2 } },
        { "0 and 000 meet", { QStringLiteral("000") }, QStringLiteral("0"), { 1 } },
        { "blank codes are never found", { QString(), QStringLiteral("  "), QStringLiteral("'") }, QString(),
            {} },
        { "stored code is cleaned", { QStringLiteral("\u200F'555 ") }, QStringLiteral("555"), { 1 } },
        { "unknown", { QStringLiteral("1") }, QStringLiteral("2"), {} },
    };
    for (const Case& c : cases) {
        db::ItemViews items;
        for (size_t i = 0; i < c.codes.size(); ++i)
            items.push_back(codeRulesItem(qint64(i + 1), c.codes[i]));
        const CodeIndex index(items);
        EXPECT_EQ(codeRulesMids(index.find(c.find)), c.found) << c.what;
    }
}

} // namespace
} // namespace tavlo
