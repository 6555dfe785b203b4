/*
 * Values an item's stock moves first-in first-out. FifoEngine::walk sorts the moves, then feeds
 * them to a Walk, which adds and consumes cost layers inside a FifoTail and yields a unit cost for
 * each move. Handing out that tail lets sellAfter cost a later sale without repeating the history.
 * Both work on the same layers-and-last-cost state, so a tail must come from walk before sellAfter
 * uses it.
 */
#include "tavlo/db/fifo_engine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace tavlo::db {

namespace {

// Quantities up to this count as zero, so rounding leftovers of repeated subtraction do not linger
// as layers.
constexpr double kNothing = 1e-9;

struct SaleTaken {
    double qty = 0;
    double cost = 0;
};

// Changes the caller's tail in place, which is how the state outlives this object.
class Walk {
public:
    explicit Walk(FifoTail& tail)
        : _tail(tail)
    {
    }

    void addLayer(double qty, double cost, std::optional<QString> tag)
    {
        if (qty > kNothing)
            _tail.layers.push_back(FifoLayer { qty, cost, std::move(tag) });
    }

    double currentCost() const { return _tail.layers.empty() ? _tail.lastCost : _tail.layers.front().cost; }
    void setLastCost(double cost) { _tail.lastCost = cost; }

    // Takes r out of the layers, the `prefer` purchase's layers first; what no layer holds goes
    // out at the last cost.
    double take(double r, const std::optional<QString>& prefer)
    {
        // With layers of 5 at 10 and 5 at 12, taking 7 costs 50 + 24 = 74 and leaves 3 at 12.
        std::deque<FifoLayer>& layers = _tail.layers;
        double total = 0;
        if (prefer) {
            for (FifoLayer& layer : layers) {
                if (r <= kNothing)
                    break;
                if (layer.tag == prefer && layer.qty > kNothing) {
                    const double c = std::min(r, layer.qty);
                    layer.qty -= c;
                    total += c * layer.cost;
                    r -= c;
                }
            }
        }
        while (r > kNothing && !layers.empty()) {
            FifoLayer& first = layers.front();
            const double c = std::min(r, first.qty);
            first.qty -= c;
            total += c * first.cost;
            r -= c;
            if (first.qty <= kNothing)
                layers.pop_front();
        }
        // The preferred pass can empty layers in the middle, which popping the front does not
        // reach.
        std::erase_if(layers, [](const FifoLayer& l) { return l.qty <= kNothing; });
        if (r > kNothing)
            total += r * _tail.lastCost;
        return total;
    }

    // The unit cost of an outgoing move of absolute quantity e.
    double out(double e, const std::optional<QString>& prefer)
    {
        if (e <= kNothing)
            return currentCost();
        return take(e, prefer) / e;
    }

    void finish(FifoResult& result) const
    {
        for (const FifoLayer& layer : _tail.layers) {
            result.qty += layer.qty;
            result.value += layer.qty * layer.cost;
        }
    }

private:
    FifoTail& _tail;
};

} // namespace

FifoResult FifoEngine::walk(
    const std::vector<FifoMove>& moves, double cost, double openingCost, double openingQty, FifoTail* tail)
{
    std::vector<const FifoMove*> sorted;
    sorted.reserve(moves.size());
    for (const FifoMove& m : moves)
        sorted.push_back(&m);
    // The key breaks ties between equal dates, so the result does not depend on the order of the
    // input.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const FifoMove* a, const FifoMove* b) { return a->d != b->d ? a->d < b->d : a->vid < b->vid; });

    FifoResult result;
    const double startCost = openingCost > 0 ? openingCost : cost;
    FifoTail own;
    FifoTail& state = tail ? *tail : own;
    // A tail passed in is reset, never continued.
    state = FifoTail();
    state.lastCost = startCost;
    Walk walk(state);
    if (openingQty > kNothing)
        walk.addLayer(openingQty, startCost, std::nullopt);

    // What each sale took, kept only for the sales a sale return names: a long history holds
    // thousands of sales and few returns.
    std::unordered_map<QString, SaleTaken> sales;
    // Runs ahead of the main loop, as a sale is walked before its return and must already be known
    // as worth recording.
    for (const FifoMove* m : sorted) {
        if (m->t == 23 && m->ret)
            sales.try_emplace(*m->ret);
    }
    for (const FifoMove* m : sorted) {
        state.lastDate = m->d;
        const double e = std::abs(m->q);
        // A move without quantity gets the current cost and leaves the layers alone; this also
        // avoids dividing by zero below.
        if (e <= kNothing) {
            result.costs[m->vid] = walk.currentCost();
            continue;
        }
        if (m->mode > 0) {
            double unit = walk.currentCost();
            if (m->t == 20) {
                unit = m->uin;
                walk.setLastCost(m->uin);
            } else if (m->t == 23 && m->ret) {
                // The return comes back at the sale's average cost: 2 at 10 and 1 at 13 make 33 /
                // 3 = 11. If the sale has not been walked yet, the current cost stands.
                const auto it = sales.find(*m->ret);
                if (it != sales.end() && it->second.qty > kNothing)
                    unit = it->second.cost / it->second.qty;
            }
            walk.addLayer(e, unit, m->t == 20 ? std::optional<QString>(m->g) : std::nullopt);
            result.costs[m->vid] = unit;
        } else if (m->mode < 0) {
            // A purchase return draws on the layers of the purchase it names first.
            const double total = walk.take(e, m->t == 21 ? m->ret : std::nullopt);
            result.costs[m->vid] = total / e;
            if (m->t == 22 && !sales.empty()) {
                if (const auto it = sales.find(m->g); it != sales.end()) {
                    it->second.qty += e;
                    it->second.cost += total;
                }
            }
        }
    }
    walk.finish(result);
    return result;
}

double FifoEngine::sellAfter(FifoTail& tail, double quantity)
{
    // The quantity leaves the tail, so successive calls cost successive sales.
    return Walk(tail).out(std::abs(quantity), std::nullopt);
}

} // namespace tavlo::db
