/*
 * Wraps a page in a margin-free column; the scope is parented to the host and found by the
 * sections through their parent chain, so they need no pointer to the controller.
 */
#include "tavlo/ui/fold/fold_host.h"

#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_scope.h"

#include <QVBoxLayout>

namespace tavlo {

FoldHost::FoldHost(const QString& scopeKey, QWidget* child, bool allOpen, QWidget* parent)
    : QWidget(parent)
    , _controller(new FoldController(scopeKey, allOpen, this))
    , _child(child)
{
    new FoldScope(_controller, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_child)
        column->addWidget(_child);
}

} // namespace tavlo
