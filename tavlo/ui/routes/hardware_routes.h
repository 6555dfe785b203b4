#pragma once

#include "tavlo/ui/shell/settings_lock.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace tavlo {

struct ControlContext;

// The device check page for the shell and the settings, so that neither includes it. UI thread
// only.

// The error bar's way in: the entry check, then the page; completes when it closes.
QFuture<void> openDeviceCheck(const ControlContext& ctx);
// The settings' device check section: the page at the settings page's level.
QFuture<void> pushDeviceCheck(QWidget* from, LockLevel level);
// The running program's build number as the about page shows it; for the device check report.
QString programBuildNumber();

} // namespace tavlo
