/*
 * Keeps one-shot timers in a hash by id, where an entry is taken out when its timer fires or is
 * cancelled, and hands out the event loop's timers unless another set was put in through a pointer
 * that is never deleted here.
 */
#include "tavlo/ui/shell/shell_timers.h"

#include <QTimer>

namespace tavlo {

namespace {
ShellTimers*& override()
{
    static ShellTimers* timers = nullptr;
    return timers;
}
} // namespace

ShellTimers& ShellTimers::current()
{
    static QtShellTimers real;
    return override() ? *override() : real;
}

void ShellTimers::setCurrent(ShellTimers* timers)
{
    override() = timers;
}

QtShellTimers::~QtShellTimers()
{
    for (const QPointer<QTimer>& timer : std::as_const(_pending))
        delete timer.data();
}

ShellTimers::Id QtShellTimers::start(int ms, QObject* context, std::function<void()> fn)
{
    const Id id = ++_next;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QPointer<QObject> guard(context);
    // Tells a null context, with which fn still runs, from one destroyed in the meantime, with
    // which it does not.
    const bool guarded = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, guard, guarded, fn] {
        // The entry goes before fn runs, so cancelling this id from inside fn finds nothing.
        _pending.remove(id);
        timer->deleteLater();
        if (!guarded || guard)
            fn();
    });
    _pending.insert(id, timer);
    timer->start(ms);
    return id;
}

void QtShellTimers::cancel(Id id)
{
    if (QPointer<QTimer> timer = _pending.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace tavlo
