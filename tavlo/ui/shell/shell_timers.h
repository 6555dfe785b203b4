#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QTimer;

#include <functional>

namespace tavlo {

// One-shot timers of the application shell (the error bar's 20 s and 30 s, the snack bar's 4 s,
// the start-up jobs' 3, 4 and 5 s). Tests put in their own to move time on without sleeping.
class ShellTimers {
public:
    using Id = quint64;

    virtual ~ShellTimers() = default;
    // Calls `fn` once after `ms`; it is not called when `context` is gone by then.
    virtual Id start(int ms, QObject* context, std::function<void()> fn) = 0;
    // Forgets a pending timer; an unknown or fired id is ignored.
    virtual void cancel(Id id) = 0;

    // The timers in use: the event loop's unless a test put in others.
    static ShellTimers& current();
    // Null puts the event loop's back.
    static void setCurrent(ShellTimers* timers);
};

// Timers of the UI event loop.
class QtShellTimers : public ShellTimers {
public:
    ~QtShellTimers() override;
    Id start(int ms, QObject* context, std::function<void()> fn) override;
    void cancel(Id id) override;

private:
    Id _next = 0;
    QHash<Id, QPointer<QTimer>> _pending;
};

} // namespace tavlo
