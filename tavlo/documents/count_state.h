#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/stock_doc_types.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

// What a stock count holds on screen: the listed items (goods of the counted store with their book
// stock there), the text of each item's quantity field, and the entries in the order they were
// made. No widgets and no database: the page and its rows read it, the page changes it.
class CountState {
public:
    // Services are left out; the order is kept. Fields of items seen before keep their text.
    void setItems(const db::ItemViews& items);
    const db::ItemViews& items() const { return _items; }
    // The listed item of `mid`, or null.
    const db::ItemView* item(qint64 mid) const;
    bool listed(qint64 mid) const { return _index.contains(mid); }

    QString fieldText(qint64 mid) const { return _fields.value(mid); }
    void setFieldText(qint64 mid, const QString& text) { _fields.insert(mid, text); }
    void clearFields();

    const db::CountEntry* entry(qint64 mid) const;
    // Replaces the item's entry in its place, or appends a new one.
    void setEntry(qint64 mid, const db::CountEntry& entry);
    void removeEntry(qint64 mid);
    void clearEntries();
    bool hasEntries() const { return !_order.empty(); }
    // Every entry, listed or not, in entry order.
    const std::vector<qint64>& entryOrder() const { return _order; }
    // Entries of listed items, in entry order.
    db::CountDraftEntries listedEntries() const;
    // Entries of listed items whose counted differs from their book (exact), in entry order.
    db::CountEntries diffs() const;

private:
    db::ItemViews _items;
    QHash<qint64, size_t> _index;
    QHash<qint64, QString> _fields;
    QHash<qint64, db::CountEntry> _entries;
    std::vector<qint64> _order;
};

} // namespace tavlo
