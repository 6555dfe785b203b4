/*
 * Keeps a count's items and entries, each as a sequence plus a hash for lookup by `mid`. Replacing
 * the items leaves the entries alone, so an entry can outlast its item's listing; the two result
 * lists pass over such entries. `_order` and `_entries` must hold the same keys.
 */
#include "tavlo/documents/count_state.h"

#include <algorithm>

namespace tavlo {

namespace {

constexpr qint64 countStateServiceKind = 11;

} // namespace

void CountState::setItems(const db::ItemViews& items)
{
    _items.clear();
    _index.clear();
    _items.reserve(items.size());
    for (const db::ItemView& item : items) {
        if (item.mat.isMat == countStateServiceKind)
            continue;
        // Taken before the push, so it is the item's own position; skipped services leave no gap.
        _index.insert(item.mat.mid, _items.size());
        _items.push_back(item);
    }
}

const db::ItemView* CountState::item(qint64 mid) const
{
    const auto found = _index.constFind(mid);
    // Points into `_items`, so it holds only until the next `setItems`.
    return found == _index.cend() ? nullptr : &_items[*found];
}

void CountState::clearFields()
{
    for (auto it = _fields.begin(); it != _fields.end(); ++it)
        it->clear();
}

const db::CountEntry* CountState::entry(qint64 mid) const
{
    const auto found = _entries.constFind(mid);
    return found == _entries.cend() ? nullptr : &*found;
}

void CountState::setEntry(qint64 mid, const db::CountEntry& entry)
{
    // Setting 5, 7 and 5 again leaves the order 5, 7.
    if (!_entries.contains(mid))
        _order.push_back(mid);
    _entries.insert(mid, entry);
}

void CountState::removeEntry(qint64 mid)
{
    if (_entries.remove(mid) == 0)
        return;
    _order.erase(std::find(_order.begin(), _order.end(), mid));
}

void CountState::clearEntries()
{
    _entries.clear();
    _order.clear();
}

db::CountDraftEntries CountState::listedEntries() const
{
    db::CountDraftEntries out;
    out.reserve(_order.size());
    for (qint64 mid : _order) {
        if (listed(mid))
            out.emplace_back(mid, _entries.value(mid));
    }
    return out;
}

db::CountEntries CountState::diffs() const
{
    db::CountEntries out;
    for (qint64 mid : _order) {
        if (!listed(mid))
            continue;
        // Not null, since each `mid` in `_order` has its entry.
        const db::CountEntry& e = *entry(mid);
        if (e.counted != e.book)
            out.emplace_back(mid, db::CountQty { e.book, e.counted });
    }
    return out;
}

} // namespace tavlo
