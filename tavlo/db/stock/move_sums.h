#pragma once

#include "tavlo/db/db_context.h"

#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db::stock {

// Each item's live stock moves that count (IsDelete = 0, Mode <> 0) summed as the stock queries
// sum them (Quant * Mode), over all stores and per store, kept on the connection once read and
// carried along by temporary triggers on every write to tblMatMoves: a sale's stock check and its
// notice then cost the same for an item sold twenty thousand times as for one sold once. The moves
// written after the first read are added and taken away exactly (ExactSum), so a move taken back
// leaves the sums as they were. What is kept is dropped when a write may have passed unseen: a
// rollback, a statement that failed, another connection's commit, a change of the schema. Worker
// thread only.

// Sets up the triggers on this connection (at the open).
void keepMoveSums(DbContext& c);

struct KeptMoveSum {
    qint64 counted = 0; // live moves that count
    double sum = 0; // their Quant * Mode, 0 without any
};

// For each of `mids`, in their order: its sums over all stores, or none where they cannot be kept
// (the triggers are not set, a value is not finite, or too many are asked at once).
std::vector<std::optional<KeptMoveSum>> keptMoveSums(DbContext& c, const std::vector<qint64>& mids);
// The same in the store `wid`: the moves' sum there, 0 without any.
std::vector<std::optional<double>> keptMoveSumsIn(DbContext& c, const std::vector<qint64>& mids, qint64 wid);

// Every item with a live move, in order, with its moves' sum over all stores (0 without one that
// counts), from one pass over every move. What the pass read is kept as well, the items with the
// most moves first while there is room, so the first sale after the catalogue's stock was read
// reads none of its items' moves again.
std::vector<std::pair<qint64, double>> scanMoveSums(DbContext& c);

} // namespace tavlo::db::stock
