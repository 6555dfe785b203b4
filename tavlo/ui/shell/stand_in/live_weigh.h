#pragma once

#include <QString>

#include <optional>

namespace tavlo {

// The live weighing line of the customer display and the pole display; all fields but `stable`
// are display texts.
struct LiveWeigh {
    QString name;
    QString nameEn;
    QString weight;
    QString unit;
    QString price;
    QString total;
    bool stable = true;

    bool operator==(const LiveWeigh&) const = default;
};

// Stand-in of the customer display's live line (belongs with `CustDisplay`).
class CustDisplayLive {
public:
    static CustDisplayLive& instance();
    // Shows the line, or clears it with none; a line equal to the last one sends nothing.
    void setLive(const std::optional<LiveWeigh>& live);
    const std::optional<LiveWeigh>& live() const { return _live; }

private:
    std::optional<LiveWeigh> _live;
};

} // namespace tavlo
