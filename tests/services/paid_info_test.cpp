/*
 * Checks how PaidInfo totals a payment made in several currencies, works out the change, and goes
 * to and from its stored JSON text. A shared helper builds one payment worth 135,000 in the main
 * currency, and tests vary the amount due or the change rate around it. Encoder and decoder are
 * also pinned apart, the first by exact text and the second by tolerated and refused inputs, so a
 * mistake made in both directions cannot hide behind the round trip.
 */
#include "tavlo/services/paid_info.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

const QString lira = QStringLiteral("ل.س");

// The parts are worth 10 × 13,000 + 5,000 × 1 = 135,000, so the surplus is 135,000 minus netMain.
// changeRate stays at its default of 1, which gives the change in lira.
PaidInfo dollarsAndLira(double netMain)
{
    PaidInfo info;
    info.parts = { { 2, QStringLiteral("$"), 10, 13000 }, { 1, lira, 5000, 1 } };
    info.changeCid = 1;
    info.changeSym = lira;
    info.netMain = netMain;
    return info;
}

TEST(PaidInfoTest, ChangeIsTheRoundedSurplusInTheChangeCurrency)
{
    struct Case {
        const char* what;
        PaidInfo info;
        double change;
    };
    PaidInfo inDollars = dollarsAndLira(134000);
    // Id and symbol still say lira; the rate alone drives the division: 1,000 / 13,000 = 0.0769,
    // rounded to 0.08.
    inDollars.changeRate = 13000;
    PaidInfo noRate = dollarsAndLira(134000);
    noRate.changeRate = 0;
    PaidInfo owing = dollarsAndLira(140000);
    PaidInfo cents;
    // The parts add up to 10.014, so the surplus over 10 is 0.014 and rounds to 0.01.
    cents.parts = { { 1, lira, 10.01, 1 }, { 1, lira, 0.004, 1 } };
    cents.netMain = 10;
    const Case cases[] = {
        { "main currency", dollarsAndLira(134000), 1000 },
        { "given in dollars", inDollars, 0.08 },
        { "rate 0: no division", noRate, 1000 },
        { "still owed", owing, -5000 },
        { "rounded to cents", cents, 0.01 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.info.change(), c.change) << c.what;
    EXPECT_DOUBLE_EQ(dollarsAndLira(0).paidMain(), 135000);
}

TEST(PaidInfoTest, MixedMeansAForeignPartOrForeignChange)
{
    PaidInfo local;
    local.parts = { { 1, lira, 5000, 1 }, { 2, QStringLiteral("$"), 0, 13000 } };
    local.netMain = 4000;
    EXPECT_FALSE(local.mixed()) << "a part of 0 does not count; change in the main currency";
    // The dollar part is still 0, so only the change can make the payment mixed here.
    local.changeRate = 13000;
    EXPECT_TRUE(local.mixed()) << "1,000 due back in dollars";
    local.netMain = 5000;
    EXPECT_FALSE(local.mixed()) << "no change due";
    // No change is due here, so the dollar part alone decides.
    EXPECT_TRUE(dollarsAndLira(135000).mixed());
    EXPECT_FALSE(local.isEmpty());
    EXPECT_TRUE(PaidInfo().isEmpty());
    EXPECT_FALSE(PaidInfo().mixed());
}

TEST(PaidInfoTest, TextListsThePartsAndTheChange)
{
    // A part with rate 1 prints without its rate, and the change label is dropped because the
    // surplus is 0.
    EXPECT_EQ(dollarsAndLira(135000).text(QStringLiteral("Change")),
        QStringLiteral("$ 10.00 @ 13,000 + ل.س 5,000.00"));
    EXPECT_EQ(dollarsAndLira(134000).text(QStringLiteral("Change")),
        QStringLiteral("$ 10.00 @ 13,000 + ل.س 5,000.00  ·  Change ل.س 1,000.00"));
    PaidInfo withZero = dollarsAndLira(135000);
    withZero.parts.insert(withZero.parts.begin(), { 3, QStringLiteral("€"), 0, 14000 });
    EXPECT_EQ(withZero.text(QStringLiteral("الباقي")), QStringLiteral("$ 10.00 @ 13,000 + ل.س 5,000.00"));
}

// The text is compared as a whole, so member order, the absence of spaces and the decimal on whole
// reals all belong to the format.
TEST(PaidInfoTest, EncodeWritesTheFixedShapeCompactly)
{
    PaidInfo info = dollarsAndLira(134000);
    info.parts.insert(info.parts.begin() + 1, { 3, QStringLiteral("€"), 0, 14000 });
    EXPECT_EQ(info.encode(),
        QStringLiteral("{\"paid\":[{\"cid\":2,\"sym\":\"$\",\"amt\":10.0,\"rate\":13000.0},"
                       "{\"cid\":1,\"sym\":\"ل.س\",\"amt\":5000.0,\"rate\":1.0}],"
                       "\"changeCid\":1,\"changeSym\":\"ل.س\",\"changeRate\":1.0,\"netMain\":134000.0}"));

    PaidInfo odd;
    // Quote, backslash and newline need escapes, and 0.1 + 0.2 needs 17 digits to read back as the
    // same double.
    odd.parts = { { 0, QStringLiteral("a\"b\\c\n"), 0.1 + 0.2, 1.0 / 3 } };
    odd.changeSym = QString();
    EXPECT_EQ(odd.encode(),
        QStringLiteral("{\"paid\":[{\"cid\":0,\"sym\":\"a\\\"b\\\\c\\n\",\"amt\":0.30000000000000004,"
                       "\"rate\":0.3333333333333333}],\"changeCid\":0,\"changeSym\":\"\",\"changeRate\":1.0,"
                       "\"netMain\":0.0}"));

    PaidInfo zeros;
    zeros.parts = { { 1, lira, 0, 1 }, { 2, QStringLiteral("$"), 0, 13000 } };
    // An amount due does not make a record by itself: with every part at 0 the encoder returns an
    // empty string, which decode refuses.
    zeros.netMain = 500;
    EXPECT_EQ(zeros.encode(), QString());
    EXPECT_EQ(PaidInfo().encode(), QString());
}

TEST(PaidInfoTest, DecodeReadsBackWhatEncodeWrote)
{
    const PaidInfo info = dollarsAndLira(134000);
    const std::optional<PaidInfo> back = PaidInfo::decode(info.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, info);
}

TEST(PaidInfoTest, DecodeFillsMissingAndNullMembersWithTheirDefaults)
{
    struct Case {
        const char* text;
        PaidInfo expected;
    };
    PaidInfo bare;
    PaidInfo onePart;
    // An empty part object still counts as a part, and its missing rate becomes 1, not 0.
    onePart.parts = { { 0, QString(), 0, 1 } };
    PaidInfo loose;
    loose.parts = { { 4, QStringLiteral("12"), 7, 2 } };
    // Ids are cut toward zero: 4.9 gives 4 and -3.7 gives -3, where rounding down would give -4.
    loose.changeCid = -3;
    loose.changeSym = QStringLiteral("[1,\"x\"]");
    loose.netMain = 9.5;
    const Case cases[] = {
        { "{}", bare },
        { " {\"paid\":null,\"changeCid\":null,\"changeSym\":null,\"changeRate\":null,\"netMain\":null} ",
            bare },
        { "{\"paid\":[{}]}", onePart },
        { "{\"paid\":[{\"cid\":null,\"sym\":null,\"amt\":null,\"rate\":null}]}", onePart },
        // Integers stand for reals, ids take the integer part, symbols keep any value's text.
        { "{\"paid\":[{\"cid\":4.9,\"sym\":12,\"amt\":7,\"rate\":2}],\"changeCid\":-3.7,"
          "\"changeSym\":[1,\"x\"],\"netMain\":9.5,\"other\":true}",
            loose },
    };
    for (const Case& c : cases) {
        const std::optional<PaidInfo> got = PaidInfo::decode(QString::fromUtf8(c.text));
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

TEST(PaidInfoTest, DecodeRefusesEveryOtherShape)
{
    // Among the numbers, 1e300 and 18446744073709551615 do not fit an id, and 1e999 is beyond the
    // range of a double.
    const char* texts[] = {
        "",
        "   \n\t",
        "[]",
        "[{\"paid\":[]}]",
        "{\"paid\":[",
        "not json",
        "{} trailing",
        "\"text\"",
        "42",
        "null",
        "{\"paid\":{}}",
        "{\"paid\":\"x\"}",
        "{\"paid\":[1]}",
        "{\"paid\":[null]}",
        "{\"paid\":[[]]}",
        "{\"paid\":[{\"amt\":\"5\"}]}",
        "{\"paid\":[{\"amt\":true}]}",
        "{\"paid\":[{\"rate\":\"1\"}]}",
        "{\"paid\":[{\"cid\":\"1\"}]}",
        "{\"paid\":[{\"cid\":1e300}]}",
        "{\"paid\":[{\"cid\":18446744073709551615}]}",
        "{\"changeCid\":\"1\"}",
        "{\"changeRate\":false}",
        "{\"netMain\":{}}",
        "{\"netMain\":1e999}",
    };
    for (const char* text : texts)
        EXPECT_FALSE(PaidInfo::decode(QString::fromUtf8(text))) << text;
    // A deep nest is refused without parsing it.
    const QString deep
        = QStringLiteral("{\"changeSym\":") + QString(100000, u'[') + QString(100000, u']') + u'}';
    // A shallow array is accepted as changeSym and kept as text, so it is the depth of 100,000
    // levels that gets this one refused.
    EXPECT_FALSE(PaidInfo::decode(deep));
}

} // namespace
} // namespace tavlo
