/*
 * Checks that XAnswer::encode and XAnswer::listFrom agree on one compact JSON text. Writing keeps
 * a fixed member order, so the text can be compared exactly. Reading fills in absent or null
 * members, but one malformed element empties the whole list.
 */
#include "tavlo/db/x_answer.h"

#include <gtest/gtest.h>

namespace tavlo::db::test {
namespace {

TEST(XAnswerText, IsCompactWithTheMembersInOrder)
{
    // The second text needs each kind of escape: quote, backslash, newline, tab and a bare control
    // character. Arabic stays unescaped.
    const std::vector<XAnswer> answers { { 5, 1, "أحمر", 12 }, { 7, 3, "a \"b\" \\ c\n\t\x01", 0 } };
    const QString text = XAnswer::encode(answers);
    EXPECT_EQ(text,
        QStringLiteral(R"([{"Id":5,"Type":1,"Text":"أحمر","Row":12},)"
                       R"({"Id":7,"Type":3,"Text":"a \"b\" \\ c\n\t\u0001","Row":0}])"));
    EXPECT_EQ(XAnswer::listFrom(text), answers);
    EXPECT_EQ(XAnswer::encode({}), "[]");
    EXPECT_EQ(QString::fromStdString(XAnswer { 1, 4, "2.5", 0 }.toJson().dump()),
        R"({"Id":1,"Type":4,"Text":"2.5","Row":0})");
}

TEST(XAnswerText, ReadsMissingMembersAsDefaultsAndAnythingMalformedAsNothing)
{
    // Type defaults to 1 and the other members to 0 or empty. A fractional Id is cut, 5.7 to 5,
    // but a quoted number is refused.
    const struct {
        std::optional<QString> text;
        std::vector<XAnswer> expected;
    } cases[] = {
        { std::nullopt, {} },
        { "", {} },
        { "[]", {} },
        { R"([{"Id":5}])", { { 5, 1, "", 0 } } },
        { R"([{"Id":null,"Type":null,"Text":null,"Row":null}])", { { 0, 1, "", 0 } } },
        { R"([{"Id":5.7,"Type":3,"Text":5,"Row":2}])", { { 5, 3, "5", 2 } } },
        { R"([{"Text":true,"Extra":1}])", { { 0, 1, "true", 0 } } },
        { R"([{"Id":5},7])", {} },
        { R"([{"Id":"5"}])", {} },
        { R"([{"Id":5,"Row":"2"}])", {} },
        { R"([{"Id":5,"Type":[1]}])", {} },
        { R"([{"Id":1e300}])", {} },
        { R"({"Id":5})", {} },
        { "[{", {} },
        { "null", {} },
    };
    for (const auto& k : cases)
        EXPECT_EQ(XAnswer::listFrom(k.text), k.expected) << (k.text ? k.text->toStdString() : "none");
}

} // namespace
} // namespace tavlo::db::test
