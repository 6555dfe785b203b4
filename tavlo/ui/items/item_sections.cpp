/*
 * Sorts item positions into one bucket per group in a single pass, then keeps the buckets that
 * received any.
 */
#include "tavlo/ui/items/item_sections.h"

#include <QHash>

namespace tavlo {

std::vector<ItemSection> ItemGrouping::build(
    const db::ItemViews& items, const std::vector<db::ItemGroup>& groups)
{
    // One bucket per live group in the stream's order, then the one without a group.
    QHash<qint64, int> bucketOf;
    bucketOf.reserve(qsizetype(groups.size()));
    std::vector<ItemSection> buckets;
    buckets.reserve(groups.size() + 1);
    for (const db::ItemGroup& g : groups) {
        // A repeated id keeps its first bucket, so a group can't yield two sections.
        if (bucketOf.contains(g.catId))
            continue;
        bucketOf.insert(g.catId, int(buckets.size()));
        buckets.push_back({ g.catId, QStringLiteral("grp") + QString::number(g.catId), g.aNa, {} });
    }
    const int none = int(buckets.size());
    buckets.push_back({ std::nullopt, QStringLiteral("grpnull"), QString(), {} });
    for (size_t i = 0; i < items.size(); ++i) {
        const std::optional<qint64>& cat = items[i].mat.catId;
        // With groups 3 and 5 and items in 5, none and 9, bucket 1 gets row 0, bucket 2 gets rows
        // 1 and 2, and bucket 0 stays empty and is dropped below.
        const int bucket = cat ? bucketOf.value(*cat, none) : none;
        buckets[size_t(bucket)].rows.push_back(int(i));
    }
    std::vector<ItemSection> sections;
    sections.reserve(buckets.size());
    for (ItemSection& s : buckets) {
        if (!s.rows.empty())
            sections.push_back(std::move(s));
    }
    return sections;
}

} // namespace tavlo
