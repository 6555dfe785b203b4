/*
 * Passes the device check on to its page, either from a control context or at a lock level the
 * caller already has, and reads the build number for callers.
 */
#include "tavlo/ui/routes/hardware_routes.h"

#include "tavlo/ui/about/build_number.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/hardware/hardware_check_page.h"

namespace tavlo {

QFuture<void> openDeviceCheck(const ControlContext& ctx)
{
    return HardwareCheckPage::openFrom(ctx);
}

QFuture<void> pushDeviceCheck(QWidget* from, LockLevel level)
{
    return HardwareCheckPage::open(from, level);
}

QString programBuildNumber()
{
    return buildNumber();
}

} // namespace tavlo
