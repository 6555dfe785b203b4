#include "tavlo/ui/tiles/tile_filter.h"

#include <QtConcurrent/QtConcurrentRun>

namespace tavlo {

int TileMatches::count() const
{
    if (!catalogue)
        return 0;
    return rows ? int(rows->size()) : int(catalogue->size());
}

const db::ItemView* TileMatches::at(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return &(*catalogue)[size_t(rows ? (*rows)[size_t(row)] : row)];
}

TileFilter::Keys TileFilter::keysOf(const db::ItemViews& items)
{
    auto keys = std::make_shared<std::vector<QString>>();
    keys->reserve(items.size());
    const QChar lf(u'\n');
    for (const db::ItemView& v : items)
        keys->push_back((v.mat.aNa + lf + v.mat.eNa + lf + v.mat.code).toLower());
    return keys;
}

TileMatches TileFilter::match(db::ItemList catalogue, Keys keys, const QString& search, qint64 group)
{
    TileMatches out;
    out.catalogue = std::move(catalogue);
    out.keys = std::move(keys);
    const QString needle = search.trimmed().toLower();
    if (!out.catalogue || (needle.isEmpty() && group == 0))
        return out;
    if (!needle.isEmpty() && (!out.keys || out.keys->size() != out.catalogue->size()))
        out.keys = keysOf(*out.catalogue);
    const db::ItemViews& items = *out.catalogue;
    auto rows = std::make_shared<std::vector<int>>();
    for (size_t i = 0; i < items.size(); ++i) {
        const db::ItemView& v = items[i];
        if (group == -1 && v.mat.catId.has_value())
            continue;
        if (group != 0 && group != -1 && v.mat.catId != group)
            continue;
        if (!needle.isEmpty() && !(*out.keys)[i].contains(needle))
            continue;
        rows->push_back(int(i));
    }
    out.rows = std::move(rows);
    return out;
}

QFuture<TileMatches> TileFilter::inBackground(db::ItemList catalogue, Keys keys, QString search, qint64 group)
{
    if (search.trimmed().isEmpty() && group == 0)
        return QtFuture::makeReadyFuture(match(std::move(catalogue), std::move(keys), search, group));
    return QtConcurrent::run(
        [catalogue = std::move(catalogue), keys = std::move(keys), search = std::move(search),
            group]() mutable { return match(std::move(catalogue), std::move(keys), search, group); });
}

} // namespace tavlo
