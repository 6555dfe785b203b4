/*
 * Gives back a finished future without an item; neither the context nor the code is read.
 */
#include "tavlo/ui/shell/stand_in/editor_openers.h"

#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

QFuture<std::optional<db::ItemView>> ItemEditPage::open(const ControlContext&, const QString&)
{
    return QtFuture::makeReadyFuture(std::optional<db::ItemView>());
}

} // namespace tavlo
