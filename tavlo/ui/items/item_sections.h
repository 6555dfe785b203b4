#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

using GroupList = std::shared_ptr<const std::vector<db::ItemGroup>>;

// One section of the grouped items list: a live group, or the items without one.
struct ItemSection {
    // None for the section without a group.
    std::optional<qint64> groupId;
    // "grp" and the group id, or "grpnull".
    QString key;
    // The group's Arabic name; empty for the section without a group.
    QString name;
    // Positions into the item list, in its order.
    std::vector<int> rows;
};

// The grouping of one item list by one group list, kept while both are the same objects.
struct ItemGrouping {
    db::ItemList items;
    GroupList groups;
    std::vector<ItemSection> sections;

    // Every item in the section of its group; an item without a group, or whose group is not
    // among `groups`, in the section without a group. Sections follow `groups` and hold at least
    // one item; the section without a group comes last.
    static std::vector<ItemSection> build(
        const db::ItemViews& items, const std::vector<db::ItemGroup>& groups);

    // Whether this grouping was made from these very objects.
    bool madeFrom(const db::ItemList& list, const GroupList& groupList) const
    {
        return items && groups && items == list && groups == groupList;
    }
};

} // namespace tavlo
