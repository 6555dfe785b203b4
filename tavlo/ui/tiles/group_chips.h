#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/ui/page.h"

#include <QMargins>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;

namespace tavlo {

class GroupChipLabel;

// The horizontal strip of item-group chips with their item counts: "All" (id 0), the live groups
// in their order, and "No group" (id -1) while some item has none. The strip never changes the
// selection itself: a tap calls `onPick`, and the owner sets the new selection with `setSelected`.
// A selection that no longer names a chip (its group was deleted, the last item without a group
// got one, no group is left) falls back to all groups: after the current event, while the strip
// still exists, it calls `onPick(0)`.
//
// The groups stream starts at the first show; the counts stream once a non-empty group list has
// arrived; both live as long as the strip. UI thread only.
class GroupChips : public Page {
    Q_OBJECT
public:
    using Pick = std::function<void(qint64)>;
    // Group id -> live items; -1 counts the items without a group.
    using Counts = std::map<qint64, qint64>;

    GroupChips(qint64 selected, Pick onPick, QMargins padding, bool goodsOnly, QWidget* parent = nullptr);

    qint64 selected() const { return _selected; }
    void setSelected(qint64 id);
    // Chips a finger can tap, 40 high, for the touch screen; the desktop's are 36.
    void setTouchSized(bool on);

    // What the strip shows: the chip ids in order (empty while no strip is shown).
    std::vector<qint64> chipIds() const;
    QAbstractButton* chip(qint64 id) const;
    GroupChipLabel* chipLabel(qint64 id) const;
    bool hasGroups() const { return _groups.has_value(); }
    bool hasCounts() const { return _counts.has_value(); }

protected:
    void load() override;

private:
    struct Chip {
        qint64 id;
        QString name;
        std::optional<qint64> count;
    };
    std::vector<Chip> wantedChips() const;
    void onGroups(const std::vector<db::ItemGroup>& groups);
    void onCounts(const Counts& counts);
    void render();
    bool selectionLost() const;
    void fallBackLater();

    qint64 _selected;
    Pick _onPick;
    bool _goodsOnly;
    int _chipHeight;
    bool _countsStarted = false;
    bool _fallbackQueued = false;
    std::optional<std::vector<db::ItemGroup>> _groups;
    std::optional<Counts> _counts;

    QScrollArea* _scroll;
    QWidget* _strip;
    QHBoxLayout* _row;
    std::vector<std::pair<qint64, QAbstractButton*>> _chips;
};

} // namespace tavlo
