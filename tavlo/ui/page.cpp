/*
 * Runs the non-template half of the page base. A load counter goes up with each `refresh()`; reads
 * and read flows remember the number they began with and are stale once it differs. The first show
 * starts the first load, and failures end in one switch over the chosen route.
 */
#include "tavlo/ui/page.h"

#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/wheel_guard.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

namespace tavlo {

Page::Page(QWidget* parent)
    : QWidget(parent)
{
    // Every screen scrolls under the wheel rather than changing the control it passes over.
    WheelGuard::install();
}

Page::~Page()
{
    // Streams stop before the page's own parts go.
    _kept.clear();
}

void Page::refresh()
{
    // Counted before `load()`, so a read begun at 3 finds 4 and is dropped. Kept streams also go
    // first: clearing after `load()` would destroy the new ones.
    ++_generation;
    _kept.clear();
    try {
        // Catches what `load()` throws directly; failures of its futures arrive later through
        // their own callbacks.
        load();
    } catch (...) {
        failed(std::current_exception());
    }
}

void Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the page again after it was hidden does not reload it; that takes a `refresh()`.
    if (_shownOnce)
        return;
    _shownOnce = true;
    // A page refreshed before it was ever shown has its answers coming already.
    if (_generation == 0)
        refresh();
}

std::function<void(std::exception_ptr)> Page::streamFailure()
{
    QPointer<Page> self(this);
    return [self](std::exception_ptr error) {
        if (self)
            self->failed(error);
    };
}

Flow Page::flow()
{
    QPointer<Page> self(this);
    return Flow(this, [self](std::exception_ptr error) {
        if (self)
            self->failed(error);
    });
}

Flow Page::readFlow()
{
    QPointer<Page> self(this);
    const quint64 generation = _generation;
    Flow out = flow();
    // `self` is tested first because the check may run after the page is gone.
    out.whileCurrent([self, generation] { return self && self->_generation == generation; });
    return out;
}

void Page::setErrorRoute(ErrorRoute route, const QString& logTag)
{
    _route = route;
    _logTag = logTag;
}

void Page::failed(std::exception_ptr error)
{
    switch (_route) {
    case ErrorRoute::SnackBar:
        ContextX::snackError(this, error);
        return;
    case ErrorRoute::ErrorBar:
        ErrorReport::report(error);
        return;
    case ErrorRoute::LogOnly:
        Diag::log(QStringLiteral("error"),
            _logTag.isEmpty() ? ErrorText::details(error)
                              : _logTag + QStringLiteral(": ") + ErrorText::details(error));
        return;
    }
}

db::AppDatabase& Page::db() const
{
    return AppScope::of(this).db();
}

Settings& Page::settings() const
{
    return AppScope::of(this).settings();
}

void Page::closeIfTop()
{
    if (Navigator* nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

const L& Page::l() const
{
    return AppScope::of(this).l();
}

ControlContext Page::control()
{
    return ContextX::control(this);
}

} // namespace tavlo
