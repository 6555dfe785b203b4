#include "tavlo/db/fifo_engine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace tavlo::db {

namespace {

constexpr double kNothing = 1e-9;

struct Layer {
    double qty;
    double cost;
    // The purchase whose line made the layer; none for the opening, sale returns and surpluses.
    std::optional<QString> tag;
};

struct SaleTaken {
    double qty = 0;
    double cost = 0;
};

class Walk {
public:
    Walk(double lastCost)
        : _lastCost(lastCost)
    {
    }

    void addLayer(double qty, double cost, std::optional<QString> tag)
    {
        if (qty > kNothing)
            _layers.push_back(Layer { qty, cost, std::move(tag) });
    }

    double currentCost() const { return _layers.empty() ? _lastCost : _layers.front().cost; }
    void setLastCost(double cost) { _lastCost = cost; }

    // Takes r out of the layers, the `prefer` purchase's layers first; what no layer holds goes
    // out at the last cost.
    double take(double r, const std::optional<QString>& prefer)
    {
        double total = 0;
        if (prefer) {
            for (Layer& layer : _layers) {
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
        while (r > kNothing && !_layers.empty()) {
            Layer& first = _layers.front();
            const double c = std::min(r, first.qty);
            first.qty -= c;
            total += c * first.cost;
            r -= c;
            if (first.qty <= kNothing)
                _layers.pop_front();
        }
        std::erase_if(_layers, [](const Layer& l) { return l.qty <= kNothing; });
        if (r > kNothing)
            total += r * _lastCost;
        return total;
    }

    void finish(FifoResult& result) const
    {
        for (const Layer& layer : _layers) {
            result.qty += layer.qty;
            result.value += layer.qty * layer.cost;
        }
    }

private:
    std::deque<Layer> _layers;
    double _lastCost;
};

} // namespace

FifoResult FifoEngine::walk(
    const std::vector<FifoMove>& moves, double cost, double openingCost, double openingQty)
{
    std::vector<const FifoMove*> sorted;
    sorted.reserve(moves.size());
    for (const FifoMove& m : moves)
        sorted.push_back(&m);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const FifoMove* a, const FifoMove* b) { return a->d != b->d ? a->d < b->d : a->vid < b->vid; });

    FifoResult result;
    const double startCost = openingCost > 0 ? openingCost : cost;
    Walk walk(startCost);
    if (openingQty > kNothing)
        walk.addLayer(openingQty, startCost, std::nullopt);

    std::unordered_map<QString, SaleTaken> sales;
    for (const FifoMove* m : sorted) {
        const double e = std::abs(m->q);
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
                const auto it = sales.find(*m->ret);
                if (it != sales.end() && it->second.qty > kNothing)
                    unit = it->second.cost / it->second.qty;
            }
            walk.addLayer(e, unit, m->t == 20 ? std::optional<QString>(m->g) : std::nullopt);
            result.costs[m->vid] = unit;
        } else if (m->mode < 0) {
            const double total = walk.take(e, m->t == 21 ? m->ret : std::nullopt);
            result.costs[m->vid] = total / e;
            if (m->t == 22) {
                SaleTaken& s = sales[m->g];
                s.qty += e;
                s.cost += total;
            }
        }
    }
    walk.finish(result);
    return result;
}

} // namespace tavlo::db
