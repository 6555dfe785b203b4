#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The code-scan entry of the scan buttons. Scanners type their codes into the focused field, so
// it only reminds the user of that and gives no code.
class ScanPage {
public:
    static QFuture<std::optional<QString>> scan(const ControlContext& ctx);
};

} // namespace tavlo
