#include "tavlo/ui/shell/stand_in/editor_openers.h"

#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

QFuture<std::optional<db::ItemView>> ItemEditPage::open(const ControlContext&, const QString&)
{
    return QtFuture::makeReadyFuture(std::optional<db::ItemView>());
}

QFuture<void> pickItemsByTiles(const ControlContext&, std::function<double(const db::ItemView&)>,
    std::function<void(const db::ItemView&)>, std::function<double(const db::ItemView&)>,
    std::function<std::optional<double>(const db::ItemView&)>, std::function<QString()>, bool)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
