/*
 * Ties a section to the settings and to its frame. The first show looks the settings up, connects
 * to their notice and renders; from then on a notice or a reread goes through _follow, which
 * renders only on a difference. Until that first show _settings is null, and store and reread do
 * nothing. Long actions are handed to the frame's runner, and their outcome comes back as a
 * future.
 */
#include "tavlo/ui/settings_section.h"

#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace tavlo {

SettingsSection::SettingsSection(QString key, QWidget* parent)
    : QWidget(parent)
    , _key(std::move(key))
{
}

SettingsSection::SettingsSection(QString key, SettingsFrame* frame, QWidget* parent)
    : QWidget(parent)
    , _key(std::move(key))
    , _frame(frame)
{
}

Settings& SettingsSection::settings() const
{
    return AppScope::of(this).settings();
}

const L& SettingsSection::l() const
{
    return AppScope::of(this).l();
}

db::AppDatabase& SettingsSection::db() const
{
    return AppScope::of(this).db();
}

bool SettingsSection::frameBusy() const
{
    return _frame && _frame->busy();
}

bool SettingsSection::frameShown() const
{
    return _frame ? _frame->frameWidget()->isVisible() : isVisible();
}

ControlContext SettingsSection::control()
{
    return ContextX::control(_frame ? _frame->frameWidget() : this);
}

Flow SettingsSection::flow()
{
    // Called only while the section, and so its frame, still stands.
    return Flow(this, [this](std::exception_ptr error) {
        if (_frame)
            _frame->fail(error);
        else
            ContextX::snackError(this, error);
    });
}

Flow SettingsSection::busyFlow()
{
    return Flow(this, nullptr);
}

void SettingsSection::runBusy(const std::function<QFuture<void>()>& action)
{
    if (_frame)
        _frame->runBusy(action);
}

QFuture<void> SettingsSection::awaitBusy(const std::function<QFuture<void>()>& action)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> started;
    if (_frame) {
        // started and action are captured by reference, so this lambda is valid only until
        // awaitBusy returns.
        _frame->runBusy([&started, &action] {
            started = action();
            return started;
        });
    }
    // started is still the default, invalid future when the action was not called. Cancelling
    // keeps the next steps of the waiting flow from running; finish is still needed to mark the
    // future as ended.
    if (!started.isValid()) {
        promise->future().cancel();
        promise->finish();
        return promise->future();
    }
    whenFinished(started, this, [promise](QFuture<void> done) {
        try {
            done.waitForFinished(); // rethrows the failure
        } catch (...) {
            // The busy runner shows it; only a success goes on.
            promise->future().cancel();
        }
        promise->finish();
    });
    return promise->future();
}

namespace {

// Checks again about every millisecond while the frame is busy, with a new timer each time. If the
// section goes first the callback does not run, and the QPromise, destroyed unfinished, cancels
// its future, so a waiter is not left hanging.
void finishWhenIdle(QPointer<QWidget> guard, SettingsFrame* frame, std::shared_ptr<QPromise<void>> promise)
{
    // A timer of 1 ms, not 0: a zero timer is a posted event, which the loop would run in the same
    // turn as the events posted before it.
    QTimer::singleShot(1, guard, [guard, frame, promise] {
        if (!guard)
            return;
        if (frame && frame->busy())
            finishWhenIdle(guard, frame, promise);
        else
            promise->finish();
    });
}

} // namespace

QFuture<void> SettingsSection::frameIdle()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    finishWhenIdle(this, _frame, promise);
    return promise->future();
}

// The change runs before this returns, so callers may capture their locals by reference.
void SettingsSection::store(const std::function<void(Settings&)>& change)
{
    if (_settings)
        change(*_settings); // its notice brings the section up to date
}

void SettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A later show needs no new read: the connection also holds while the section is hidden.
    if (_settings)
        return;
    _settings = &settings();
    connect(_settings, &Settings::changed, this, &SettingsSection::_follow);
    // Set before render, as in _follow: a notice raised while rendering is then compared with the
    // value being shown and does not render it again.
    _shown = read(*_settings);
    ++_renders;
    render(*_settings);
}

void SettingsSection::reread()
{
    if (_settings)
        _follow();
}

void SettingsSection::_follow()
{
    // Lists in a QVariant compare element by element, so one differing entry is enough for a
    // render.
    QVariant now = read(*_settings);
    if (now == _shown)
        return;
    _shown = std::move(now);
    ++_renders;
    render(*_settings);
}

} // namespace tavlo
