#pragma once

#include <QtGlobal>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavlo::db {

// Values kept by a document GUID, for passes that match a million lines to their heads in memory.
// Keyed by the GUID's bytes, since SQLite compares TEXT columns byte for byte as well. The GUIDs
// lie back to back in one buffer and the slots are one array: a year's hundred thousand heads cost
// no allocation each, to make or to free.
template <typename T> class GuidIndex {
public:
    // Keeps the first value given for a GUID; gives the kept one.
    T& add(std::string_view guid, const T& value)
    {
        if ((_entries.size() + 1) * 2 > _slots.size())
            grow();
        const size_t hash = std::hash<std::string_view> {}(guid);
        qint32& slot = _slots[slotOf(guid, hash)];
        if (slot < 0) {
            slot = qint32(_entries.size());
            _entries.push_back(Entry { hash, _bytes.size(), guid.size(), value });
            _bytes.append(guid);
        }
        return _entries[size_t(slot)].value;
    }

    const T* find(std::string_view guid) const
    {
        const qint32 slot = slotFor(guid);
        return slot >= 0 ? &_entries[size_t(slot)].value : nullptr;
    }
    T* find(std::string_view guid)
    {
        const qint32 slot = slotFor(guid);
        return slot >= 0 ? &_entries[size_t(slot)].value : nullptr;
    }

    bool empty() const { return _entries.empty(); }
    qint64 size() const { return qint64(_entries.size()); }

    // The GUID and value of every entry, in the order they were added.
    template <typename F> void forEach(F&& fn) const
    {
        for (const Entry& e : _entries)
            fn(guidOf(e), e.value);
    }

private:
    struct Entry {
        size_t hash;
        size_t at;
        size_t size;
        T value;
    };

    std::string_view guidOf(const Entry& e) const { return std::string_view(_bytes).substr(e.at, e.size); }

    qint32 slotFor(std::string_view guid) const
    {
        if (_entries.empty())
            return -1;
        return _slots[slotOf(guid, std::hash<std::string_view> {}(guid))];
    }

    // The place of the slot holding `guid`, or of the free one where it belongs; the array is
    // never full.
    size_t slotOf(std::string_view guid, size_t hash) const
    {
        const size_t mask = _slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const qint32 slot = _slots[i];
            if (slot < 0)
                return i;
            const Entry& e = _entries[size_t(slot)];
            if (e.hash == hash && guidOf(e) == guid)
                return i;
        }
    }

    void grow()
    {
        std::vector<qint32> bigger(_slots.empty() ? 1024 : _slots.size() * 2, -1);
        const size_t mask = bigger.size() - 1;
        for (size_t n = 0; n < _entries.size(); ++n) {
            size_t i = _entries[n].hash & mask;
            while (bigger[i] >= 0)
                i = (i + 1) & mask;
            bigger[i] = qint32(n);
        }
        _slots.swap(bigger);
    }

    std::string _bytes;
    std::vector<Entry> _entries;
    std::vector<qint32> _slots;
};

// find() of a GuidIndex for the lines of a pass: the lines of one document lie next to each other,
// so the last lookup, found or not, usually answers the next line too.
template <typename Index> class GuidLookup {
public:
    using Found = decltype(std::declval<Index&>().find(std::string_view()));

    explicit GuidLookup(Index& index)
        : _index(index)
    {
    }
    Found find(std::string_view guid)
    {
        if (!_looked || guid != _lastGuid) {
            _last = _index.find(guid);
            _lastGuid.assign(guid);
            _looked = true;
        }
        return _last;
    }

private:
    Index& _index;
    std::string _lastGuid;
    Found _last = nullptr;
    bool _looked = false;
};

} // namespace tavlo::db
