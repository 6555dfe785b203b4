#pragma once

#include "tavlo/db/catalogue/item_search.h"
#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <vector>

namespace tavlo {

// The tiles a search and a group keep of the catalogue, as positions into it: the catalogue is
// never copied. Null `rows` means every item, in catalogue order.
struct TileMatches {
    db::ItemList catalogue;
    std::shared_ptr<const std::vector<int>> rows;
    // The search keys of this catalogue, worked out on the way when they were not given.
    db::ItemSearchKeys keys;

    int count() const;
    const db::ItemView* at(int row) const;
};

// The tile panel's filter: the catalogue's own search rule (db::ItemSearch) run off the UI thread.
// Pure functions of immutable input, so they run on a worker while the catalogue is shared with the
// UI thread.
struct TileFilter {
    using Keys = db::ItemSearchKeys;

    // The lower-case search key of every item.
    static Keys keysOf(const db::ItemViews& items);
    // The matches at once (any thread); `keys` are worked out when the search needs them and
    // none are given.
    static TileMatches match(db::ItemList catalogue, Keys keys, const QString& search, qint64 group);
    // `match` on a background worker; with neither search nor group the answer is ready at once.
    static QFuture<TileMatches> inBackground(db::ItemList catalogue, Keys keys, QString search, qint64 group);
};

} // namespace tavlo
