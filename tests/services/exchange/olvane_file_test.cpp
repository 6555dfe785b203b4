/*
 * Checks how OlvaneImport takes in a JSON export: which bytes parse accepts, which message it
 * refuses the others with, and how loosely typed fields are read as text, numbers and rows. The
 * acceptance cases load a fixture, alter it, turn it back into bytes and send them through
 * parseOutcome, which reduces the result to one string that a table can hold. The refusal cases
 * send raw bytes through the same helper. The value tests bypass parse and call the readers on
 * small JSON literals. The tests share no mutable state, so their order does not matter.
 */
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/tavlo_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <limits>

namespace tavlo {
namespace {

using Json = OlvaneImport::Json;

Json fixtureFile()
{
    QFile file(test::fixturePath(QStringLiteral("olvane/olvane-file.json")));
    // An ASSERT macro cannot be used in a function that returns a value, so a failed open is
    // recorded here and the parse of the empty read then throws.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Json::parse(file.readAll().toStdString());
}

QByteArray textOf(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

// The format error's message, or "ok" when parse accepted the bytes.
QString parseOutcome(const QByteArray& bytes, const ExchangeLimits& limits = {})
{
    // Only KindedError is caught. Another exception, such as a JSON type error, escapes and fails
    // the whole test, which is how the wrong-type cases prove that bad fields are refused in the
    // regular way.
    try {
        OlvaneImport::parse(bytes, limits);
        return QStringLiteral("ok");
    } catch (const KindedError& e) {
        // The check on the kind does not stop the function, so the message is still returned and
        // compared by the caller.
        EXPECT_EQ(e.kind(), ErrorKind::format) << e.message().toStdString();
        return e.message();
    }
}

TEST(OlvaneImportParse, AcceptsOnlyErpFilesOfVersionFourWithALink)
{
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        QString outcome;
    };
    // Outcomes are exact messages. The version is truncated, not rounded: 4.7 becomes 4 and
    // passes, while 3.99 becomes 3 and is refused. The value 1e300 fits no integer type, so it
    // must be refused without relying on a plain cast.
    const std::vector<Case> cases = {
        { "the fixture as it is", [](Json&) {}, "ok" },
        { "version 4.7 is cut to 4", [](Json& j) { j["schemaVersion"] = 4.7; }, "ok" },
        { "version 4.0", [](Json& j) { j["schemaVersion"] = 4.0; }, "ok" },
        { "version 3", [](Json& j) { j["schemaVersion"] = 3; }, "version" },
        { "version 5", [](Json& j) { j["schemaVersion"] = 5; }, "version" },
        { "version 3.99", [](Json& j) { j["schemaVersion"] = 3.99; }, "version" },
        { "version -4", [](Json& j) { j["schemaVersion"] = -4; }, "version" },
        { "version 1e300", [](Json& j) { j["schemaVersion"] = 1e300; }, "version" },
        { "version missing", [](Json& j) { j.erase("schemaVersion"); }, "version" },
        // Wrong types are refused like any other unreadable value, not passed on as type errors.
        { "version as the text \"4\"", [](Json& j) { j["schemaVersion"] = "4"; }, "version" },
        { "version null", [](Json& j) { j["schemaVersion"] = nullptr; }, "version" },
        { "version true", [](Json& j) { j["schemaVersion"] = true; }, "version" },
        { "version an array", [](Json& j) { j["schemaVersion"] = Json::array({ 4 }); }, "version" },
        { "own export", [](Json& j) { j["app"] = "tavlo"; }, "tavlo" },
        { "own export of another version",
            [](Json& j) {
                j["app"] = "tavlo";
                // Two things differ from an accepted file here, and the expected answer shows that
                // the app is judged before the version.
                j["schemaVersion"] = 9;
            },
            "tavlo" },
        { "app with a capital", [](Json& j) { j["app"] = "Olvane"; }, "notOlvane" },
        { "app missing", [](Json& j) { j.erase("app"); }, "notOlvane" },
        { "app a number", [](Json& j) { j["app"] = 4; }, "notOlvane" },
        { "app an object",
            [](Json& j) {
                j["app"] = Json::object({ { "name", "olvane" } });
            },
            "notOlvane" },
        { "app another program", [](Json& j) { j["app"] = "other"; }, "notOlvane" },
        { "no link", [](Json& j) { j.erase("link"); }, "notOlvane" },
        { "link null", [](Json& j) { j["link"] = nullptr; }, "notOlvane" },
        { "link a text", [](Json& j) { j["link"] = "store-A"; }, "notOlvane" },
        { "link an array", [](Json& j) { j["link"] = Json::array({ j["link"] }); }, "notOlvane" },
        { "link key empty", [](Json& j) { j["link"]["key"] = ""; }, "notOlvane" },
        { "link key missing", [](Json& j) { j["link"].erase("key"); }, "notOlvane" },
        { "link key an object", [](Json& j) { j["link"]["key"] = Json::object(); }, "notOlvane" },
        { "link key a number", [](Json& j) { j["link"]["key"] = 17; }, "ok" },
        { "version checked before the link",
            [](Json& j) {
                j.erase("link");
                j["schemaVersion"] = 3;
            },
            "version" },
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps one case's change from leaking into the next.
        Json j = fixtureFile();
        c.change(j);
        EXPECT_EQ(parseOutcome(textOf(j)), c.outcome) << c.what;
        // The same JSON packed in an archive must give the same outcome, so the container may not
        // alter what the checks see.
        EXPECT_EQ(parseOutcome(TavloFile::packUtf8(textOf(j))), c.outcome) << c.what << " (in an archive)";
    }
}

TEST(OlvaneImportParse, RefusesTextsThatAreNoJsonObject)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString outcome;
    };
    // These inputs fail before or at the app check. The million brackets must end in an ordinary
    // format error and not exhaust the stack, whereas brackets inside a string are mere
    // characters, so that text parses and is refused just for lacking the app field.
    const std::vector<Case> cases = {
        { "broken JSON", "{\"app\":\"olvane\",", "not a Tavlo data file" },
        { "trailing garbage", "{\"app\":\"olvane\"} x", "not a Tavlo data file" },
        { "a lone surrogate escape", "{\"app\":\"\\ud800\"}", "not a Tavlo data file" },
        { "the container's own errors pass through", "", "empty file" },
        { "damaged archive", "PK\x05\x06", "damaged file" },
        { "a million-deep array", "{\"a\":" + QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']') + "}",
            "not a Tavlo data file" },
        { "brackets inside texts do not nest", "{\"a\":\"" + QByteArray(1000, '[') + "\"}", "notOlvane" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOutcome(c.bytes), c.outcome) << c.what;

    // The array holds 201 zeros, one from the opening text and 200 from the loop, which is well
    // over the lowered limit of 100. Under the default limit the same bytes get as far as the app
    // check.
    ExchangeLimits few;
    few.jsonValues = 100;
    QByteArray wide = "{\"a\":[0";
    for (int i = 0; i < 200; ++i)
        wide += ",0";
    wide += "]}";
    EXPECT_EQ(parseOutcome(wide, few), "file too large") << "more values than the limit";
    EXPECT_EQ(parseOutcome(wide), "notOlvane") << "within the default limit";
}

TEST(OlvaneImportValues, TextFormKeepsWholeNumbersApartFromReals)
{
    const Json row = Json::parse(R"({
        "int": 100, "real": 100.0, "neg": -5, "big": 18446744073709551615, "tenth": 0.1,
        "huge": 1e21, "large": 123456789012345680000.0, "tiny": 1.5e-7, "small": 0.000001,
        "third": 0.3333333333333333, "negzero": -0.0, "yes": true, "no": false, "nil": null,
        "padded": "  x y  ", "ar": " سكر ", "list": [1, 2], "obj": {"a": 1}
    })");
    // A whole real keeps its ".0", so 100 and 100.0 stay distinct. The value of "big" is the
    // largest unsigned 64-bit number and must not pass through a signed or floating type. Plain
    // notation is expected for 0.000001 and for the 21-digit "large", an exponent for 1.5e-7 and
    // 1e21. Null and missing fields both give empty text, outer spaces go, and lists and objects
    // become compact JSON.
    const std::vector<std::pair<const char*, QString>> cases = {
        { "int", "100" },
        { "real", "100.0" },
        { "neg", "-5" },
        { "big", "18446744073709551615" },
        { "tenth", "0.1" },
        { "huge", "1e+21" },
        { "large", "123456789012345680000.0" },
        { "tiny", "1.5e-7" },
        { "small", "0.000001" },
        { "third", "0.3333333333333333" },
        { "negzero", "-0.0" },
        { "yes", "true" },
        { "no", "false" },
        { "nil", "" },
        { "missing", "" },
        { "padded", "x y" },
        { "ar", QStringLiteral("سكر") },
        { "list", "[1,2]" },
        { "obj", "{\"a\":1}" },
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(OlvaneImport::s0(row, key), text) << key;
    EXPECT_EQ(OlvaneImport::s0(nullptr), "");
    // An array has no keys, so a lookup by name must yield empty text instead of throwing.
    EXPECT_EQ(OlvaneImport::s0(Json::array(), "int"), "") << "a row that is no object";
}

TEST(OlvaneImportValues, NumbersReadFromNumbersAndTexts)
{
    const Json row = Json::parse(R"({
        "int": 7, "real": 12.5, "text": " 3.25 ", "exp": "1e3", "plus": "+2", "comma": "1,5",
        "word": "abc", "empty": "", "inf": "inf", "nan": "NaN", "hex": "0x10", "yes": true,
        "half": 2.5, "neghalf": -2.5, "below": 2.49, "texthalf": "7.5", "huge": 1e300, "neghuge": -1e300,
        "null": null, "list": [1]
    })");
    // The columns are key, expected real and expected whole number. Halves round away from zero:
    // 12.5 gives 13 and -2.5 gives -3, while 2.49 gives 2. Numbers beyond the qint64 range clamp
    // to its ends. Text counts when it is a plain decimal, with spaces, a plus sign or an exponent
    // allowed; "1,5", "0x10", "inf" and "NaN" give 0, as do booleans, null and lists.
    const std::vector<std::tuple<const char*, double, qint64>> cases = {
        { "int", 7, 7 },
        { "real", 12.5, 13 },
        { "text", 3.25, 3 },
        { "exp", 1000, 1000 },
        { "plus", 2, 2 },
        { "comma", 0, 0 },
        { "word", 0, 0 },
        { "empty", 0, 0 },
        { "inf", 0, 0 },
        { "nan", 0, 0 },
        { "hex", 0, 0 },
        { "yes", 0, 0 },
        { "half", 2.5, 3 },
        { "neghalf", -2.5, -3 },
        { "below", 2.49, 2 },
        { "texthalf", 7.5, 8 },
        { "huge", 1e300, std::numeric_limits<qint64>::max() },
        { "neghuge", -1e300, std::numeric_limits<qint64>::min() },
        { "null", 0, 0 },
        { "list", 0, 0 },
        { "missing", 0, 0 },
    };
    for (const auto& [key, real, whole] : cases) {
        // Exact comparison of doubles works because the JSON text and the C++ literal round to the
        // same nearest value.
        EXPECT_EQ(OlvaneImport::_d(row, key), real) << key;
        EXPECT_EQ(OlvaneImport::_i(row, key), whole) << key;
    }
}

TEST(OlvaneImportValues, RowsAreTheObjectsOfAnArrayAndEqIgnoresCase)
{
    const Json file = Json::parse(R"({"a": [1, {"x": 1}, "s", null, [], {"x": 2}], "o": {"x": 1}, "n": 3})");
    const auto rows = OlvaneImport::rows(file, "a");
    // This must stop the test on a mismatch, since the next lines index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((*rows[0])["x"], 1);
    EXPECT_EQ((*rows[1])["x"], 2);
    // A lone object is not treated as a list of one row; like a number or a missing key, it gives
    // no rows.
    EXPECT_TRUE(OlvaneImport::rows(file, "o").empty());
    EXPECT_TRUE(OlvaneImport::rows(file, "n").empty());
    EXPECT_TRUE(OlvaneImport::rows(file, "missing").empty());
    EXPECT_TRUE(OlvaneImport::rows(Json::array(), "a").empty());

    EXPECT_TRUE(OlvaneImport::_eq("ABC-def", "abc-DEF"));
    // Case folding has to cover letters beyond ASCII.
    EXPECT_TRUE(OlvaneImport::_eq(QStringLiteral("Ärger"), QStringLiteral("ärger")));
    EXPECT_FALSE(OlvaneImport::_eq("a", "b"));
    // Spaces are not trimmed before comparing, so a trailing one makes the texts differ.
    EXPECT_FALSE(OlvaneImport::_eq("a", "a "));
}

} // namespace
} // namespace tavlo
