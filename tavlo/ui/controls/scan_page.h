#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The code page of the scan buttons: a prompt and one large text field, focused at once, that a
// keyboard-wedge scanner or a person types into. Enter (or "OK") gives the typed code, trimmed;
// Esc, "Cancel", an empty field or a screen that went away give none.
class ScanPage {
public:
    static QFuture<std::optional<QString>> scan(const ControlContext& ctx);
};

} // namespace tavlo
