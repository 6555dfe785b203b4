/*
 * Narrows a shared catalogue to the rows a search text and a group keep. The result holds the
 * catalogue itself and positions into it, so reading a row is one lookup, and the background form
 * runs the same matching on a worker.
 */
#include "tavlo/ui/tiles/tile_filter.h"

#include "tavlo/core/background_pool.h"
#include "tavlo/core/run_on.h"

namespace tavlo {

int TileMatches::count() const
{
    if (!catalogue)
        return 0;
    return rows ? int(rows->size()) : int(catalogue->size());
}

const db::ItemView* TileMatches::at(int row) const
{
    // Without a catalogue `count` is 0, so this check also guards the dereference below.
    if (row < 0 || row >= count())
        return nullptr;
    // With rows {4, 9}, row 1 is catalogue position 9.
    return &(*catalogue)[size_t(rows ? (*rows)[size_t(row)] : row)];
}

TileFilter::Keys TileFilter::keysOf(const db::ItemViews& items)
{
    return db::ItemSearch::keysOf(items);
}

TileMatches TileFilter::match(db::ItemList catalogue, Keys keys, const QString& search, qint64 group)
{
    TileMatches out;
    out.catalogue = std::move(catalogue);
    out.keys = std::move(keys);
    const QString needle = db::ItemSearch::needleOf(search);
    if (!out.catalogue || (needle.isEmpty() && group == 0))
        return out;
    // Keys of another length belong to another list and would be paired with the wrong items. A
    // group alone needs none.
    if (!needle.isEmpty() && (!out.keys || out.keys->size() != out.catalogue->size()))
        out.keys = keysOf(*out.catalogue);
    out.rows = std::make_shared<const std::vector<int>>(
        db::ItemSearch::rows(*out.catalogue, out.keys.get(), needle, group));
    return out;
}

QFuture<TileMatches> TileFilter::inBackground(db::ItemList catalogue, Keys keys, QString search, qint64 group)
{
    if (search.trimmed().isEmpty() && group == 0)
        return QtFuture::makeReadyFuture(match(std::move(catalogue), std::move(keys), search, group));
    return runOn(backgroundPool(),
        [catalogue = std::move(catalogue), keys = std::move(keys), search = std::move(search),
            group]() mutable { return match(std::move(catalogue), std::move(keys), search, group); });
}

} // namespace tavlo
