#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFileDialog>
#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// A file dialog of the program over `ctx.screen`, named `name`, which is also its purpose: with
// the program's own whole "Cancel" in its language, starting in the folder last chosen in a dialog
// of that name (this session), else in the user's documents folder, else in the home folder. The
// caller sets its filters and shows it. Once closed it stays, hidden, until the next file dialog
// is made or its screen goes.
QFileDialog* newFileDialog(const ControlContext& ctx, const QString& name, QFileDialog::AcceptMode accept,
    QFileDialog::FileMode files);

// Where a file dialog named `name` over `screen` starts.
QString fileDialogFolder(const QWidget* screen, const QString& name);

// Shows a file dialog through `host`; the first file chosen, none when cancelled or empty.
QFuture<std::optional<QString>> runFileDialog(UiHost& host, QFileDialog* dialog);

} // namespace tavlo
