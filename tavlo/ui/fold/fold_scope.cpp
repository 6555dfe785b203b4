/*
 * Records the scope as a dynamic property on its holder and finds it again by walking up the
 * parent chain, so a widget can look up its controller wherever it sits below the page.
 */
#include "tavlo/ui/fold/fold_scope.h"

#include "tavlo/ui/fold/fold_controller.h"

#include <QVariant>
#include <QWidget>

namespace tavlo {

namespace {
const char* const foldScopeProperty = "tavloFoldScope";
} // namespace

FoldScope::FoldScope(FoldController* controller, QWidget* holder)
    : QObject(holder)
    , _controller(controller)
{
    holder->setProperty(foldScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

FoldController* FoldScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(foldScopeProperty);
        if (!v.isValid())
            continue;
        // The nearest scope ends the walk even when its controller is gone; the result is null
        // then.
        if (auto* scope = qobject_cast<FoldScope*>(v.value<QObject*>()))
            return scope->controller();
    }
    return nullptr;
}

FoldController* FoldScope::controller() const
{
    return _controller;
}

} // namespace tavlo
