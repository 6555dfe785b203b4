/*
 * Checks the stock sign, party and sale side that a document type code maps to, row by row against
 * one table of expected answers.
 */
#include "tavlo/core/doc_types.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

struct DocTypeCase {
    int code;
    int mode;
    int party;
    bool saleSide;
};

TEST(DocTypeTest, SignPartyAndTableOfEveryCode)
{
    // Only 22 and 23 expect party 1 and the sale side. The last three rows expect 0, 2 and false,
    // so -22 must not be read as 22.
    const DocTypeCase cases[] = {
        { 7, 0, 2, false },
        { 8, 0, 2, false },
        { 20, 1, 2, false },
        { 21, -1, 2, false },
        { 22, -1, 1, true },
        { 23, 1, 1, true },
        { 31, 0, 2, false },
        { 32, 1, 2, false },
        { 33, -1, 2, false },
        { 120, 1, 2, false },
        { 121, 0, 2, false },
        { 122, -1, 2, false },
        { 0, 0, 2, false },
        { -22, 0, 2, false },
        { 999, 0, 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DocType::stockMode(c.code), c.mode);
        EXPECT_EQ(DocType::partyType(c.code), c.party);
        EXPECT_EQ(DocType::isSaleSide(c.code), c.saleSide);
    }
}

} // namespace
} // namespace tavlo
