#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace tavlo::db {

// One costed stock move as the FIFO walk reads it.
struct FifoMove {
    qint64 vid = 0;
    int t = 0;
    // +1 in, -1 out.
    int mode = 0;
    // Absolute quantity in base units; the direction comes from mode alone.
    double q = 0;
    // GUID of the move's document.
    QString g;
    // Unit cost in of a purchase line; 0 for every other move.
    double uin = 0;
    // Return reference of the move's invoice head (the purchase or sale it returns).
    std::optional<QString> ret;
    // Price1 stored now.
    double p1 = 0;
    // Vdate in seconds since 1970; 0 when the move has no date.
    qint64 d = 0;

    bool operator==(const FifoMove&) const = default;
};

struct FifoResult {
    // Unit cost per move key, for every move the walk costed.
    std::map<qint64, double> costs;
    // Quantity and value left in the layers after the last move.
    double qty = 0;
    double value = 0;
};

// A quantity at one cost, in the order it came in.
struct FifoLayer {
    double qty = 0;
    double cost = 0;
    // The purchase whose line made the layer; none for the opening, sale returns and surpluses.
    std::optional<QString> tag;

    bool operator==(const FifoLayer&) const = default;
};

// Where a walk ends: the layers left and the cost of what no layer holds. A sale dated after the
// last move goes on from here exactly as a walk over the whole history would.
struct FifoTail {
    std::deque<FifoLayer> layers;
    double lastCost = 0;
    // Vdate of the last move walked; the lowest number when there was none.
    qint64 lastDate = std::numeric_limits<qint64>::min();

    bool operator==(const FifoTail&) const = default;
};

// First-in first-out cost layers over the history of one item (all stores).
class FifoEngine {
public:
    // Pure: the moves are copied and sorted by date, then key. `cost` is the fallback cost,
    // `openingCost` and `openingQty` make the opening layer. `tail`, when given, receives where
    // the walk ends.
    static FifoResult walk(const std::vector<FifoMove>& moves, double cost, double openingCost,
        double openingQty, FifoTail* tail = nullptr);
    // The unit cost of a sale of `quantity` after the tail's last move, taken out of the tail.
    static double sellAfter(FifoTail& tail, double quantity);
};

// How fifoRecost runs.
struct FifoRecostOptions {
    // Count the moves that would change, write nothing.
    bool dryRun = false;
    // The items to re-cost; none means every item (and a real full run records "fifo.applied").
    std::optional<std::vector<qint64>> mids;
    // Called after every chunk with (ids handled so far, all ids of the run).
    std::function<void(int done, int total)> progress;
    // Only moves dated at or after this may be rewritten; the walk still covers the whole history.
    std::optional<QDateTime> since;
};

} // namespace tavlo::db
