#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The question after a device test ("hwAsk"): the text and the buttons "No" ("hwAskNo") and
// "Yes" ("hwAskYes"). Answers false or true; closed any other way (Esc, the window's close, its
// screen gone) it answers none. `gone` runs once the dialog no longer exists, whatever ended it,
// so that what the test put on show is taken down even when nobody waits for the answer.
QFuture<std::optional<bool>> askTestSeen(
    const ControlContext& ctx, const QString& question, std::function<void()> gone = {});

} // namespace tavlo
