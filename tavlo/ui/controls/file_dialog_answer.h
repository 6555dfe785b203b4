#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <optional>

class QFileDialog;

namespace tavlo {

// Shows a file dialog through `host`; the first file chosen, none when cancelled or empty.
QFuture<std::optional<QString>> runFileDialog(UiHost& host, QFileDialog* dialog);

} // namespace tavlo
