/*
 * Gives back a finished future with an empty optional; neither argument is read.
 */
#include "tavlo/ui/shell/stand_in/edit_group.h"

#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

QFuture<std::optional<qint64>> editGroup(const ControlContext&, std::optional<db::ItemGroup>)
{
    return QtFuture::makeReadyFuture(std::optional<qint64>());
}

} // namespace tavlo
