#pragma once

#include <QWidget>

namespace tavlo {

// Shows or hides `part` only when that changes it. A part not on screen yet that was never hidden
// shows with its parent, laid out once at its own size; show() on it would style it and lay it
// out at once, at whatever size it has then.
inline void setShown(QWidget* part, bool shown)
{
    if (part->isHidden() == shown)
        part->setVisible(shown);
}

} // namespace tavlo
