/*
 * Checks how labels printed by a scale are read. A ScalePattern says where the item code and the
 * value sit among the digits; tryParse() turns a barcode into a ScaleScan, quantityFor() turns
 * that into quantity and price, and findItem() looks the item up. whyNot() explains a barcode that
 * no pattern takes. The rest covers the patterns themselves: their problems, and their form as
 * JSON in a setting, which must be read without throwing however damaged it is.
 */
#include "tavlo/services/scale.h"

#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace tavlo {
namespace {

using test::await;

// The base of most cases: prefix 2, 13 digits, the code in five digits from position 2, the value
// in five from position 7, three decimals. Positions count from 0, so 2012345012504 splits into
// 20, 12345, 01250 and 4, which reads as code 12345 and 1.250. The last digit belongs to neither
// range.
ScalePattern weight()
{
    return ScalePattern::weightPreset(QStringLiteral("Weight"));
}

// Has the same layout as the weight preset but two decimals, so the digits 01250 read as 12.50.
ScalePattern price()
{
    return ScalePattern::pricePreset(QStringLiteral("Price"));
}

// Lets a test state only what differs from the weight preset. The change works on a fresh copy, so
// the cases cannot affect each other.
template <typename Change> ScalePattern weightWith(Change change)
{
    ScalePattern p = weight();
    change(p);
    return p;
}

// Sets just the mode and value for the quantityFor() cases; the other members keep their defaults.
ScaleScan scanOf(int mode, double value)
{
    ScaleScan scan;
    scan.mode = mode;
    scan.value = value;
    return scan;
}

TEST(ScaleBarcodeTest, TryParseTakesTheFirstEnabledPatternTheTextFits)
{
    const ScalePattern keepZeros = weightWith([](ScalePattern& p) { p.trimZeros = false; });
    const ScalePattern anyLength = weightWith([](ScalePattern& p) { p.length = 0; });
    const ScalePattern spacedPrefix = weightWith([](ScalePattern& p) { p.prefix = QStringLiteral(" 2 "); });
    const ScalePattern off = weightWith([](ScalePattern& p) { p.enabled = false; });
    const ScalePattern offPrice = [] {
        ScalePattern p = price();
        p.enabled = false;
        return p;
    }();
    const ScalePattern byNumber = weightWith([](ScalePattern& p) { p.matchBy = 1; });
    const ScalePattern manyDecimals = weightWith([](ScalePattern& p) { p.decimals = 9; });
    const ScalePattern negativeDecimals = weightWith([](ScalePattern& p) { p.decimals = -2; });
    const ScalePattern negativeStart = weightWith([](ScalePattern& p) { p.codeStart = -1; });
    // Seven digits from position 7 end at 14, one past the 13 of the barcode.
    const ScalePattern pastTheEnd = weightWith([](ScalePattern& p) { p.valueLen = 7; });
    // 24 value digits after one code digit, on a text of any length.
    const ScalePattern wide = [] {
        ScalePattern p;
        p.length = 0;
        p.codeStart = 0;
        p.codeLen = 1;
        p.valueStart = 1;
        p.valueLen = 24;
        p.decimals = 0;
        return p;
    }();
    // `mode` and `matchBy` default to those of the weight preset, so a case names them only when
    // it expects something else.
    struct Case {
        const char* what;
        std::vector<ScalePattern> patterns;
        QString text;
        std::optional<QString> code; // none: no match
        double value = 0;
        int mode = 1;
        int matchBy = 2;
    };
    // The text is trimmed, then tried against the enabled patterns in list order, and the first
    // fit wins even if a later one fits too. Decimals are held within 0 to 6, so 9 turns 01250
    // into 0.00125 and -2 turns it into 1250. A range outside the text, a character other than 0
    // to 9 or a value too large is no match, not an error. Dropping leading zeros leaves one
    // digit, so 00000 becomes "0".
    const std::vector<Case> cases = {
        { "weight preset", { weight() }, "2012345012504", "12345", 1.25 },
        { "price preset", { price() }, "2012345012504", "12345", 12.5, 2 },
        { "zeros only become 0", { weight() }, "2000000012504", "0", 1.25 },
        { "zeros kept", { keepZeros }, "2000000012504", "00000", 1.25 },
        { "leading zeros dropped", { weight() }, "2000123012504", "123", 1.25 },
        { "12 digits against length 13", { weight() }, "201234501250", std::nullopt },
        { "12 digits against any length", { anyLength }, "201234501250", "12345", 1.25 },
        { "too short for the ranges", { anyLength }, "20123450", std::nullopt },
        { "prefix compared trimmed", { spacedPrefix }, "2012345012504", "12345", 1.25 },
        { "other prefix", { weight() }, "3012345012504", std::nullopt },
        { "disabled pattern skipped", { off }, "2012345012504", std::nullopt },
        { "disabled first, next wins", { offPrice, weight() }, "2012345012504", "12345", 1.25 },
        { "first of two matching", { price(), weight() }, "2012345012504", "12345", 12.5, 2 },
        { "letter inside", { weight() }, "201234501250a", std::nullopt },
        { "space inside", { weight() }, "201234 012504", std::nullopt },
        { "spaces around trimmed", { weight() }, "  2012345012504\t", "12345", 1.25 },
        { "Arabic-Indic digits", { weight() }, QString::fromUtf16(u"٢٠١٢٣٤٥٠١٢٥٠٤"), std::nullopt },
        { "empty text", { weight() }, "", std::nullopt },
        { "blank text", { weight() }, "   ", std::nullopt },
        { "no patterns", {}, "2012345012504", std::nullopt },
        { "match by number carried", { byNumber }, "2012345012504", "12345", 1.25, 1, 1 },
        { "decimals above 6 count as 6", { manyDecimals }, "2012345012504", "12345", 0.00125 },
        { "decimals below 0 count as 0", { negativeDecimals }, "2012345012504", "12345", 1250 },
        { "negative start guarded", { negativeStart }, "2012345012504", std::nullopt },
        { "value past the end guarded", { pastTheEnd }, "2012345012504", std::nullopt },
        { "value too large for a number", { wide }, "9999999999999999999999999", std::nullopt },
        { "long value of leading zeros", { wide }, "7000000000000000000000125", "7", 125 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(c.patterns, c.text);
        // Stops the test when only one side has a match, since the lines below open both values.
        ASSERT_EQ(scan.has_value(), c.code.has_value());
        if (!scan)
            continue;
        EXPECT_EQ(scan->code, *c.code);
        EXPECT_DOUBLE_EQ(scan->value, c.value);
        EXPECT_EQ(scan->mode, c.mode);
        EXPECT_EQ(scan->matchBy, c.matchBy);
    }

    // The scan carries the pattern that matched.
    const std::optional<ScaleScan> scan
        = ScaleBarcode::tryParse({ offPrice, keepZeros, weight() }, "2000000012504");
    // The disabled price pattern is passed over, and of the two that fit, the earlier one must be
    // the one carried.
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->pattern, keepZeros);
}

TEST(ScaleBarcodeTest, WhyNotNamesTheReasonAndItsSentenceInBothLanguages)
{
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    const ScalePattern off = weightWith([](ScalePattern& p) { p.enabled = false; });
    const ScalePattern twelve = weightWith([](ScalePattern& p) { p.length = 12; });
    const ScalePattern anyLength = weightWith([](ScalePattern& p) { p.length = 0; });
    // Five code digits from position 10 would end at 15 in a barcode of 13, so length and prefix
    // fit but the ranges do not.
    const ScalePattern codePastTheEnd = weightWith([](ScalePattern& p) { p.codeStart = 10; });
    // No reason means that the barcode matches. An empty text does have a reason but no sentence,
    // as there is nothing to tell the user yet.
    struct Case {
        const char* what;
        std::vector<ScalePattern> patterns;
        QString text;
        std::optional<QString> reason;
        QString english;
        QString arabic;
    };
    // The reasons are tried in a fixed order: empty, notDigits, noPattern, length, prefix, layout.
    // "12a" is also too short, yet it reports its letter. The length sentence lists 13 once
    // although two patterns expect it, and a pattern of any length rules that reason out. The
    // prefix sentence shows the first two digits, or the single one there is.
    const std::vector<Case> cases = {
        { "empty", { weight() }, "  ", "empty", "", "" },
        { "matches", { weight() }, "2012345012504", std::nullopt, "", "" },
        { "letters", { weight() }, "12a", "notDigits", "The barcode has letters, spaces or marks",
            "في الباركود أحرف أو فراغات أو رموز أخرى" },
        { "space between digits", { weight() }, "12 34", "notDigits",
            "The barcode has letters, spaces or marks", "في الباركود أحرف أو فراغات أو رموز أخرى" },
        { "all switched off", { off }, "2012345012504", "noPattern", "No pattern is switched on",
            "لا يوجد نمط مفعّل" },
        { "no patterns at all", {}, "2012345012504", "noPattern", "No pattern is switched on",
            "لا يوجد نمط مفعّل" },
        { "short text", { weight() }, "123", "length", "The barcode has 3 digits; patterns expect 13",
            "الباركود من 3 خانة، والأنماط تنتظر 13" },
        { "12 digits", { weight() }, "201234501250", "length",
            "The barcode has 12 digits; patterns expect 13", "الباركود من 12 خانة، والأنماط تنتظر 13" },
        { "lengths each once, in order, of enabled patterns", { weight(), twelve, off, price() },
            "20123450125", "length", "The barcode has 11 digits; patterns expect 13 / 12",
            "الباركود من 11 خانة، والأنماط تنتظر 13 / 12" },
        { "other prefix", { weight() }, "3012345012504", "prefix", "No pattern starts with 30",
            "لا يوجد نمط يبدأ بـ 30" },
        { "any length never gives the length reason", { weight(), anyLength }, "3", "prefix",
            "No pattern starts with 3", "لا يوجد نمط يبدأ بـ 3" },
        { "ranges do not fit", { codePastTheEnd }, "2012345012504", "layout",
            "The matching pattern has a layout problem", "في النمط المطابق خطأ في المواضع" },
        { "any length but too short", { anyLength }, "201", "layout",
            "The matching pattern has a layout problem", "في النمط المطابق خطأ في المواضع" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleBarcode::whyNot(c.patterns, c.text), c.reason);
        EXPECT_EQ(ScaleBarcode::whyNotText(*en, c.patterns, c.text), c.english);
        EXPECT_EQ(ScaleBarcode::whyNotText(*ar, c.patterns, c.text), c.arabic);
    }
}

TEST(ScaleBarcodeTest, QuantityForWeightAndTotalPriceLabels)
{
    struct Case {
        const char* what;
        ScaleScan scan;
        int decimals;
        double unitPrice;
        double quantity;
        double price;
    };
    // A price label is divided by the unit price: 12.5 at 5 gives 2.5. Without a usable unit price
    // it becomes one piece at the label's total, except that a zero label gives quantity 0.
    // Quantities are rounded to the decimals asked for, at most 4, so 10 at 3 gives 3.333. A
    // negative value counts as 0.
    const Case cases[] = {
        { "price label", scanOf(2, 12.5), 3, 5, 2.5, 5 },
        { "price label without unit price", scanOf(2, 12.5), 3, 0, 1, 12.5 },
        { "price label with a negative unit price", scanOf(2, 12.5), 3, -4, 1, 12.5 },
        { "price label quantity rounded", scanOf(2, 10), 3, 3, 3.333, 3 },
        { "weight rounded half up", scanOf(1, 1.2346), 3, 7, 1.235, 7 },
        { "weight to whole units", scanOf(1, 1.2346), 0, 7, 1, 7 },
        { "weight decimals above 4 count as 4", scanOf(1, 1.234567), 9, 7, 1.2346, 7 },
        { "any other mode is a weight", scanOf(5, 2.5), 3, 7, 2.5, 7 },
        { "zero weight", scanOf(1, 0), 3, 7, 0, 7 },
        { "zero price label", scanOf(2, 0), 3, 0, 0, 0 },
        { "negative value", scanOf(2, -3), 3, 5, 0, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [quantity, unitPrice] = ScaleBarcode::quantityFor(c.scan, c.decimals, c.unitPrice);
        EXPECT_DOUBLE_EQ(quantity, c.quantity);
        EXPECT_DOUBLE_EQ(unitPrice, c.price);
    }
}

TEST(ScalePatternTest, ProblemsInTheirOrder)
{
    using Change = std::function<void(ScalePattern&)>;
    // The change is applied to a fresh weight preset; the price case replaces the whole pattern.
    struct Case {
        const char* what;
        Change change;
        QStringList problems;
    };
    // A single change can cause several problems. The code moved to 10 covers 10 to 14, which runs
    // past 13 digits and also meets the value at 7 to 11; moved to 7 it ends at 11 and only
    // overlaps. Thirteen value digits are too many and also end at 20. The names come in a fixed
    // order, whatever order the changes were made in.
    const std::vector<Case> cases = {
        { "weight preset is sound", [](ScalePattern&) {}, {} },
        { "price preset is sound", [](ScalePattern& p) { p = price(); }, {} },
        { "any length", [](ScalePattern& p) { p.length = 0; }, {} },
        { "overlap", [](ScalePattern& p) { p.codeStart = 7; }, { "overlap" } },
        { "value end", [](ScalePattern& p) { p.valueStart = 10; }, { "valueEnd" } },
        { "prefix with a letter", [](ScalePattern& p) { p.prefix = "2A"; }, { "prefixDigits" } },
        { "prefix trimmed", [](ScalePattern& p) { p.prefix = " 2 "; }, {} },
        { "length 41", [](ScalePattern& p) { p.length = 41; }, { "length" } },
        { "length 40", [](ScalePattern& p) { p.length = 40; }, {} },
        { "negative length", [](ScalePattern& p) { p.length = -1; }, { "length" } },
        { "negative start", [](ScalePattern& p) { p.valueStart = -10; }, { "negative" } },
        { "no code digits", [](ScalePattern& p) { p.codeLen = 0; }, { "codeLen" } },
        { "13 value digits", [](ScalePattern& p) { p.valueLen = 13; }, { "valueLen", "valueEnd" } },
        { "code end with overlap", [](ScalePattern& p) { p.codeStart = 10; }, { "codeEnd", "overlap" } },
        { "prefix longer than the barcode",
            [](ScalePattern& p) {
                p.prefix = "22222";
                p.length = 4;
                p.codeStart = 0;
                p.codeLen = 2;
                p.valueStart = 2;
                p.valueLen = 2;
            },
            { "prefixLong" } },
        { "decimals 7", [](ScalePattern& p) { p.decimals = 7; }, { "decimals" } },
        { "decimals -1", [](ScalePattern& p) { p.decimals = -1; }, { "decimals" } },
        { "several, each once, in order",
            [](ScalePattern& p) {
                p.length = 41;
                p.codeStart = -3;
                p.valueStart = -1;
                p.prefix = "x";
                p.decimals = 9;
            },
            { "length", "negative", "overlap", "prefixDigits", "decimals" } },
        { "huge positions do not overflow",
            [](ScalePattern& p) {
                // The sum of these two does not fit an int, so the end of the range has to be
                // worked out in a wider type or by subtraction. The code starts beyond the value,
                // so no overlap is reported.
                p.codeStart = INT_MAX;
                p.codeLen = INT_MAX;
            },
            { "codeEnd" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScalePattern p = weight();
        c.change(p);
        EXPECT_EQ(p.problems(), c.problems);
    }
}

TEST(ScalePatternTest, PresetsAndTheExactJsonOfAList)
{
    const ScalePattern w = ScalePattern::weightPreset(QStringLiteral("الوزن"));
    EXPECT_EQ(w.prefix, "2");
    EXPECT_EQ(w.name, QStringLiteral("الوزن"));
    // The two presets may differ only in mode and decimals; building the expected price from the
    // weight catches any other difference.
    ScalePattern expectedPrice = w;
    expectedPrice.mode = 2;
    expectedPrice.decimals = 2;
    EXPECT_EQ(ScalePattern::pricePreset(QStringLiteral("الوزن")), expectedPrice);

    // Changes some members and leaves the positions alone, so the text below also pins their
    // defaults. The quotes in the name must come out escaped.
    ScalePattern custom;
    custom.enabled = false;
    custom.name = QStringLiteral("جبنة \"بيضاء\"");
    custom.prefix = QStringLiteral("21");
    custom.length = 0;
    custom.matchBy = 1;
    custom.trimZeros = false;
    const QString text = ScalePattern::encodeList({ weight(), custom });
    // Compares the whole text, so renaming a key, moving it or adding a space shows up here.
    // Settings already saved use these keys.
    EXPECT_EQ(text,
        QStringLiteral("[{\"enabled\":true,\"name\":\"Weight\",\"prefix\":\"2\",\"length\":13,\"mode\":1,"
                       "\"codeStart\":2,\"codeLen\":5,\"valueStart\":7,\"valueLen\":5,\"decimals\":3,"
                       "\"matchBy\":2,\"trimZeros\":true},"
                       "{\"enabled\":false,\"name\":\"جبنة \\\"بيضاء\\\"\",\"prefix\":\"21\",\"length\":0,"
                       "\"mode\":1,\"codeStart\":2,\"codeLen\":5,\"valueStart\":7,\"valueLen\":5,"
                       "\"decimals\":3,\"matchBy\":1,\"trimZeros\":false}]"));
    EXPECT_EQ(ScalePattern::decodeList(text), (std::vector<ScalePattern> { weight(), custom }));
    EXPECT_EQ(ScalePattern::encodeList({}), "[]");
}

TEST(ScalePatternTest, DecodeListOfADamagedSettingGivesNoPatternsAndNeverThrows)
{
    // Expected from 12.9, -2.7 and 0.99: the fraction is cut toward zero, so the start becomes -2
    // and not -3.
    ScalePattern cut;
    cut.length = 12;
    cut.codeStart = -2;
    cut.decimals = 0;
    // Expected from an entry with only three keys; the ones left out keep their defaults.
    ScalePattern invoiceForm;
    invoiceForm.prefix = "2";
    invoiceForm.mode = 2;
    invoiceForm.decimals = 0;
    const ScalePattern defaults;
    struct Case {
        const char* what;
        QString text;
        std::vector<ScalePattern> patterns;
        // Holds something, yet not one pattern: the pattern page must not write over it.
        bool unreadable = false;
    };
    // An entry that is not an object is skipped, but an object with one wrong type empties the
    // whole list, good entries included. Empty text, blanks and [] mean no patterns and are not
    // unreadable, whereas [1] is. The three large numbers take different ways through the JSON
    // library (a real, a whole number and one that fits only unsigned 64 bits), and none may wrap
    // into an int. The very deep texts must be turned down without exhausting the stack.
    const std::vector<Case> cases = {
        { "one empty object", "[{}]", { defaults } },
        { "an object, not a list", "{}", {}, true },
        { "a non-object skipped", "[1, {}]", { defaults } },
        { "nested lists skipped", "[[{}], \"x\", null, {}]", { defaults } },
        { "length as a string", R"([{"length":"13"}])", {}, true },
        { "one bad object empties the list", R"([{}, {"trimZeros":"yes"}])", {}, true },
        { "flag as a number", R"([{"enabled":1}])", {}, true },
        { "name as a number", R"([{"name":5}])", {}, true },
        { "number as a flag", R"([{"decimals":true}])", {}, true },
        { "number as an object", R"([{"codeLen":{}}])", {}, true },
        { "number too large for int", R"([{"length":1e12}])", {}, true },
        { "whole number too large for int", R"([{"length":3000000000}])", {}, true },
        { "unsigned too large for int", R"([{"length":18446744073709551615}])", {}, true },
        { "numbers cut toward zero", R"([{"length":12.9,"codeStart":-2.7,"decimals":0.99}])", { cut } },
        { "nulls keep the defaults", R"([{"enabled":null,"name":null,"length":null}])", { defaults } },
        { "unknown keys ignored", R"([{"extra":[1,{"a":2}]}])", { defaults } },
        { "the short form", R"([{"prefix":"2","mode":2,"decimals":0}])", { invoiceForm } },
        { "empty text", "", {} },
        { "not JSON", "patterns", {}, true },
        { "cut short", R"([{"prefix":"2")", {}, true },
        { "trailing text", "[{}] x", {}, true },
        { "null", "null", {}, true },
        { "empty list", "[]", {} },
        { "empty list with spaces", " [ ] ", {} },
        { "blank text", "  ", {} },
        { "only a non-object", "[1]", {}, true },
        { "nested far too deep", QString(200000, u'[') + QString(200000, u']'), {}, true },
        { "an unclosed deep text", QString(100000, u'['), {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScalePattern> decoded;
        // The assignment sits inside the check, so a throw is reported for this case and the
        // remaining cases still run.
        EXPECT_NO_THROW(decoded = ScalePattern::decodeList(c.text));
        EXPECT_EQ(decoded, c.patterns);
        EXPECT_EQ(ScalePattern::listUnreadable(c.text), c.unreadable);
    }
}

TEST(ScalePatternTest, FromJsonRefusesAWrongTypeAndKeepsTheKeyOrderInToJson)
{
    // A single object of the wrong kind gives an empty result, which is what lets decodeList()
    // tell it from a pattern full of defaults. An empty object is valid and equals a default
    // pattern.
    EXPECT_FALSE(ScalePattern::fromJson(nlohmann::ordered_json::parse(R"({"prefix":2})")));
    EXPECT_FALSE(ScalePattern::fromJson(nlohmann::ordered_json::array()));
    EXPECT_EQ(ScalePattern::fromJson(nlohmann::ordered_json::object()), ScalePattern());
    std::vector<std::string> keys;
    // The ordered JSON type keeps the keys as they were inserted; a sorting one would put
    // "codeLen" first.
    const nlohmann::ordered_json object = ScalePattern().toJson();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "enabled", "name", "prefix", "length", "mode", "codeStart", "codeLen",
            "valueStart", "valueLen", "decimals", "matchBy", "trimZeros" }));
}

TEST(ScaleBarcodeTest, FindItemByCodeOrByNumberAsThePatternSays)
{
    // Declared before the database, so the directory is removed only after the database object is
    // gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db::AppDatabase database(dir.filePath(QStringLiteral("scale.sqlite")));
    // Returns the number of the new item, which the cases compare with `mid`.
    const auto save = [&database](const QString& name, const QString& code) {
        db::MatsCompanion row;
        row.aNa = name;
        row.code = code;
        return await(database.catalogue().saveItem(std::move(row), 10, 5));
    };
    const qint64 cheese = save(QStringLiteral("جبنة"), QStringLiteral("12345"));
    const qint64 olives = save(QStringLiteral("زيتون"), QStringLiteral("777"));
    // The number is filled up to the five digits of the code range, so item 2 would be printed as
    // 00002 and the label comes to 2 + 5 + 6 = 13 digits. tryParse() drops the zeros again. The
    // item's own code is 777, so finding it shows that its number was used.
    const QString number = QString::number(olives);
    // The code the label carries, padded to five digits.
    const QString padded = QString(5 - number.size(), u'0') + number;
    const ScalePattern byNumber = weightWith([](ScalePattern& p) { p.matchBy = 1; });
    struct Case {
        const char* what;
        ScalePattern pattern;
        QString label;
        std::optional<qint64> mid;
    };
    // The same label with 99999 is tried both ways; it still parses, and only the lookup comes
    // back empty.
    const std::vector<Case> cases = {
        { "by code", weight(), "2012345012504", cheese },
        { "by code, none", weight(), "2099999012504", std::nullopt },
        { "by number", byNumber, "20" + padded + "012504", olives },
        { "by number, none", byNumber, "2099999012504", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScaleScan> scan = ScaleBarcode::tryParse({ c.pattern }, c.label);
        ASSERT_TRUE(scan);
        // The scan carries matchBy from its pattern, so the lookup knows by itself whether to
        // compare the code or the number.
        const std::optional<db::ItemView> item = await(ScaleBarcode::findItem(database, *scan));
        ASSERT_EQ(item.has_value(), c.mid.has_value());
        if (item) {
            EXPECT_EQ(item->mat.mid, *c.mid);
        }
    }
}

} // namespace
} // namespace tavlo
