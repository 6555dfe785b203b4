/*
 * Keeps one tool button in step with the fold controller of the page around it. `event` triggers
 * `_find`, which looks the controller up and listens to it, and `_render` draws the button from
 * the controller's state. A press changes only the controller; its `changed` signal then brings
 * the new icon and tip back through `_render`.
 */
#include "tavlo/ui/fold/fold_all_button.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/fold_texts.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_scope.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace tavlo {

namespace {
constexpr char32_t foldCollapseAllGlyph = 0xE5D6;
constexpr char32_t foldExpandAllGlyph = 0xE5D7;
} // namespace

FoldAllButton::FoldAllButton(QWidget* parent)
    : QWidget(parent)
    , _button(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button);
    _button->setObjectName(QStringLiteral("foldAll"));
    _button->setIconSize(QSize(24, 24));
    _button->hide();
    connect(_button, &QToolButton::clicked, this, &FoldAllButton::press);
}

bool FoldAllButton::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The button may be built before it is placed in a page, so the lookup is repeated whenever
    // its parent changes and when it is polished.
    if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange)
        _find();
    return handled;
}

void FoldAllButton::_find()
{
    FoldController* found = FoldScope::of(this);
    // Connections change only with the controller: connecting the same one again would render
    // twice for each change.
    if (found != _controller) {
        if (_controller)
            disconnect(_controller, nullptr, this, nullptr);
        _controller = found;
        if (_controller)
            connect(_controller, &FoldController::changed, this, &FoldAllButton::_render);
    }
    _render();
}

void FoldAllButton::_render()
{
    if (!_controller) {
        _button->hide();
        return;
    }
    const AppScope* scope = AppScope::find(this);
    const bool allOpen = _controller->allOpen();
    const UiText& text = allOpen ? FoldTexts::collapseAll : FoldTexts::expandAll;
    // Without an app scope the language is unknown, and the Arabic text is used.
    const QString tip = scope ? text.of(scope->l()) : text.ar.toString();
    _button->setToolTip(tip);
    _button->setAccessibleName(tip);
    bool onBar = false;
    // Looks through all ancestors, since the button may sit several widgets deep in the app bar,
    // where icons have their own colour.
    for (const QWidget* w = parentWidget(); w && !onBar; w = w->parentWidget())
        onBar = qobject_cast<const quv::QuvAppBar*>(w) != nullptr;
    const auto& theme = quv::tavloTheme().components;
    _button->setIcon(quv::QuvSymbols::icon(allOpen ? foldCollapseAllGlyph : foldExpandAllGlyph,
        onBar ? theme.appBar.actionsIconColour : theme.iconColour));
    _button->show();
}

void FoldAllButton::press()
{
    // A press from code can come before the first lookup, so it is tried here.
    if (!_controller)
        _find();
    // While `allOpen` is false this opens everything, and the button then offers to collapse.
    if (_controller)
        _controller->setAll(!_controller->allOpen());
}

FoldController* FoldAllButton::controller() const
{
    return _controller;
}

} // namespace tavlo
