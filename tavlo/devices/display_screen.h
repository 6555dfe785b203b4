#pragma once

#include <QString>
#include <QVariant>

namespace tavlo {

// One monitor as the runner reports it for the customer display.
struct DisplayScreen {
    // The monitor's device name: what the setting "custDispScreen" holds.
    QString id;
    QString name;
    // Pixels.
    int width = 0;
    int height = 0;
    bool primary = false;

    // "name  width×height", the id when the name is empty, and "  ★" for the primary monitor.
    QString label() const;
    // One entry of the runner's "screens" reply. Throws AppError when the entry is not a map
    // or its width or height is present but not a number.
    static DisplayScreen fromMap(const QVariant& entry);

    bool operator==(const DisplayScreen&) const = default;
};

} // namespace tavlo
