/*
 * Completes at once without opening a page; the context is not used.
 */
#include "tavlo/ui/shell/stand_in/devices.h"

#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

QFuture<void> HardwareCheckPage::openFrom(const ControlContext&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
