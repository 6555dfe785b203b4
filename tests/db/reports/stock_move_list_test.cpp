/*
 * Checks StockMoveList by appending 10000 moves whose fields follow from their index and working
 * out the expected row from its position when reading back. Names are added once and the moves
 * refer to them by number.
 */
#include "tavlo/db/stock_move_list.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavlo::db::test {
namespace {

// The list keeps its moves oldest first in fixed blocks and hands them out newest first: across
// the blocks' edges every row comes back whole, its name, store and date made as asked.
TEST(StockMoveListTest, GivesEveryMoveNewestFirstAcrossItsBlocks)
{
    StockMoveList list;
    const quint32 sugar = list.addName(QStringLiteral("سكر"));
    const quint32 rice = list.addName(QStringLiteral("أرز"));
    constexpr int kMoves = 10000;
    for (int i = 0; i < kMoves; ++i) {
        StockMoveList::Move m;
        // Every third move lies 0.75 seconds past the full second, so rounding instead of cutting
        // off would give the next second.
        m.date = 1714600000.0 + i + (i % 3 == 0 ? 0.75 : 0.0);
        m.quantity = i % 2 ? -0.5 * i : 0.25 * i;
        // Store 0 is a value of its own: move 7 has it and must not come back as empty, as move 5
        // does.
        m.wid = i % 5 == 0 ? StockMoveList::kNoStore : qint64(i % 7);
        m.type = 20 + i % 4;
        m.name = i % 2 ? rice : sugar;
        list.append(m);
    }
    ASSERT_EQ(list.size(), size_t(kMoves));
    const StockMoveList copy = list;
    size_t seen = 0;
    for (const StockMoveRow& row : copy) {
        // The first row read is the last one appended, number 9999.
        const int i = kMoves - 1 - int(seen);
        SCOPED_TRACE(i);
        EXPECT_EQ(row.date.toSecsSinceEpoch(), 1714600000 + i) << "a fraction of a second is cut off";
        EXPECT_EQ(row.quantity, i % 2 ? -0.5 * i : 0.25 * i);
        EXPECT_EQ(row.wid, i % 5 == 0 ? std::nullopt : std::optional<qint64>(i % 7));
        EXPECT_EQ(row.type, 20 + i % 4);
        EXPECT_EQ(row.itemName, i % 2 ? QStringLiteral("أرز") : QStringLiteral("سكر"));
        ++seen;
    }
    EXPECT_EQ(seen, size_t(kMoves));
    EXPECT_EQ(list[0].date.toSecsSinceEpoch(), 1714600000 + kMoves - 1);
    EXPECT_EQ(list[kMoves - 1].date.toSecsSinceEpoch(), 1714600000);
    EXPECT_LE(list.bytes(), size_t(kMoves + 4096) * 32 + 1024) << "about 32 bytes a move";

    list.clearMoves();
    EXPECT_TRUE(list.empty());
    StockMoveList::Move again;
    // The number handed out before clearMoves() is used again without another addName().
    again.name = rice;
    list.append(again);
    EXPECT_EQ(list[0].itemName, QStringLiteral("أرز")) << "the names stay";
}

} // namespace
} // namespace tavlo::db::test
