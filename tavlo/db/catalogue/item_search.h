#pragma once

#include "tavlo/db/item_view.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace tavlo::db {

// The lower-case search keys of a list (Arabic name, English name and code, one line each), one
// per entry and in its order, held end to end in one text: one allocation for the whole list, and a
// search is one pass over it.
struct ItemKeys {
    QString text;
    // Where each entry's key starts in `text`, with one more start at the end.
    std::vector<qsizetype> starts;

    size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    QStringView key(size_t i) const
    {
        // Each key is followed by one separator.
        return QStringView(text).mid(starts[i], starts[i + 1] - starts[i] - 1);
    }
};
using ItemSearchKeys = std::shared_ptr<const ItemKeys>;

// The one search rule of the item lists: group 0 keeps every item, -1 the items without group,
// another id that group's items; a search (trimmed, any case) keeps the items whose Arabic name,
// English name or code contains it. Pure functions of immutable input: they run on any thread.
struct ItemSearch {
    static ItemSearchKeys keysOf(const ItemViews& items);
    // The search as it is compared with the keys.
    static QString needleOf(const QString& search);
    static bool inGroup(const ItemView& item, qint64 group);
    // Positions into `items`, ascending, of the entries that pass `needle` (from needleOf) and
    // `group`; `keys` are those of `items` and may be null when the needle is empty (with a needle
    // and no matching keys nothing passes). With `among`, only those positions (ascending) are
    // looked at.
    static std::vector<int> rows(const ItemViews& items, const ItemKeys* keys, const QString& needle,
        qint64 group, const std::vector<int>* among = nullptr);
};

} // namespace tavlo::db
