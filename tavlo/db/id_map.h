#pragma once

#include "tavlo/core/prefetch.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace tavlo::db {

// A map from row ids to values for sums over many rows: open addressing in one array, so a lookup
// touches one place in memory where a node map follows a pointer or two. Ids are any 64-bit
// numbers; values are made with T() the first time their id is met.
template <typename T> class IdMap {
public:
    // Keeps the ids 0..last, when they are not too many, in a plain array indexed by id: a table's
    // row ids mostly run from 1 up, and a year's million lines then touch a small array in place
    // of a hashed one four times its size. Only while the map is empty.
    void denseUpTo(qint64 last)
    {
        constexpr qint64 kMostDense = qint64(1) << 22;
        if (_count == 0 && last >= 0 && last < kMostDense)
            _dense.assign(size_t(last) + 1, Dense {});
    }

    T& operator[](qint64 id)
    {
        if (id >= 0 && quint64(id) < _dense.size()) {
            Dense& d = _dense[size_t(id)];
            if (!d.used) {
                d.used = true;
                ++_count;
            }
            return d.value;
        }
        if ((_hashed + 1) * 2 > _slots.size())
            grow();
        Slot& s = slotOf(_slots, id);
        if (!s.used) {
            s = Slot { id, T(), true };
            ++_hashed;
            ++_count;
        }
        return s.value;
    }

    // Asks the processor to fetch the place of `id` ahead of its use; changes nothing.
    void prefetch(qint64 id) const
    {
        if (id >= 0 && quint64(id) < _dense.size())
            prefetchForRead(&_dense[size_t(id)]);
    }

    // The value of `id`, or null when it has none.
    const T* find(qint64 id) const
    {
        if (id >= 0 && quint64(id) < _dense.size())
            return _dense[size_t(id)].used ? &_dense[size_t(id)].value : nullptr;
        if (_slots.empty())
            return nullptr;
        const Slot& s = slotOf(_slots, id);
        return s.used ? &s.value : nullptr;
    }

    size_t size() const { return _count; }

    // The entries in no set order.
    std::vector<std::pair<qint64, T>> entries() const
    {
        std::vector<std::pair<qint64, T>> out;
        out.reserve(_count);
        for (size_t id = 0; id < _dense.size(); ++id)
            if (_dense[id].used)
                out.emplace_back(qint64(id), _dense[id].value);
        for (const Slot& s : _slots)
            if (s.used)
                out.emplace_back(s.id, s.value);
        return out;
    }

private:
    struct Slot {
        qint64 id = 0;
        T value {};
        bool used = false;
    };
    struct Dense {
        T value {};
        bool used = false;
    };

    // The slot that holds `id`, or the free one where it belongs. The table is never full.
    template <typename Table> static auto& slotOf(Table& table, qint64 id)
    {
        // Fibonacci hashing spreads ids that come in runs; the size is a power of two.
        const size_t mask = table.size() - 1;
        size_t i = size_t((quint64(id) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (table[i].used && table[i].id != id)
            i = (i + 1) & mask;
        return table[i];
    }

    void grow()
    {
        std::vector<Slot> bigger(_slots.empty() ? 64 : _slots.size() * 2);
        for (Slot& s : _slots)
            if (s.used)
                slotOf(bigger, s.id) = std::move(s);
        _slots.swap(bigger);
    }

    std::vector<Dense> _dense;
    std::vector<Slot> _slots;
    size_t _hashed = 0;
    size_t _count = 0;
};

} // namespace tavlo::db
