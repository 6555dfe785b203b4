#pragma once

#include <QString>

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

} // namespace tavlo
