/*
 * Checks the GUID texts in two ways: guidFromBytes against known results for fixed bytes, and
 * newGuid, whose results are random, by their shape and by the lack of repeats.
 */
#include "tavlo/db/schema/guid.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using tavlo::db::guidFromBytes;
using tavlo::db::newGuid;

TEST(GuidFormat, FixedBytesGetVersionAndVariantBits)
{
    struct Case {
        std::array<quint8, 16> bytes;
        const char* expected;
    };
    // The seventh byte keeps its low half and gets a 4 in front, so cd becomes 4d. The ninth has
    // its top two bits set to 10, so 10 becomes 90 and ff becomes bf.
    const Case cases[] = {
        { {}, "00000000-0000-4000-8000-000000000000" },
        { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff },
            "ffffffff-ffff-4fff-bfff-ffffffffffff" },
        { { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe },
            "01234567-89ab-4def-9032-547698badcfe" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(guidFromBytes(c.bytes), QString::fromLatin1(c.expected));
}

TEST(GuidFormat, NewGuidsAreRandomVersion4Texts)
{
    const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString g = newGuid();
        EXPECT_TRUE(shape.match(g).hasMatch()) << g.toStdString();
        seen.insert(g);
    }
    // The set drops repeats, so a full 200 means that no text came twice.
    EXPECT_EQ(seen.size(), 200);
}
