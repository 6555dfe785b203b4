/*
 * Checks how an item name is shortened to itemNameMax, with names built around that limit.
 */
#include "tavlo/documents/item_name_limit.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(ItemNameCut, KeepsTheLimitWholeCharactersAndNoTrailingBlank)
{
    // One character made of two UTF-16 units, and the limit counts units. After itemNameMax - 1
    // letters only its first half would fit, so cutting there would leave half a pair; the result
    // is one unit short instead.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x8E");
    const struct {
        const char* what;
        QString name;
        QString expected;
    } cases[] = {
        { "at the limit: as it is", QString(itemNameMax, u'a'), QString(itemNameMax, u'a') },
        { "one over: cut to the limit", QString(itemNameMax + 1, u'a'), QString(itemNameMax, u'a') },
        { "a pair across the limit goes whole", QString(itemNameMax - 1, u'a') + emoji,
            QString(itemNameMax - 1, u'a') },
        { "the blanks before the cut go", QString(itemNameMax - 2, u'a') + QStringLiteral("  bcd"),
            QString(itemNameMax - 2, u'a') },
        { "a shorter name keeps its blanks", QStringLiteral("tea "), QStringLiteral("tea ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(itemNameCut(c.name), c.expected);
        EXPECT_LE(itemNameCut(c.name).size(), itemNameMax);
    }
}

} // namespace
} // namespace tavlo
