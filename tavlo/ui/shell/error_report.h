#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>

namespace tavlo {

class L;

// One card of the error bar: an uncaught error (a report) or a device notice.
struct AppProblem {
    std::exception_ptr error; // a report's error as received
    QString noticeText; // a notice's signature
    std::optional<QString> stack;
    std::optional<QString> place;
    QString signature;
    int count = 1;
    std::function<QString(const L&)> messageOf; // notices only
    std::function<QString(const L&)> actionTitleOf; // notices only
    std::function<void(const ControlContext&)> action; // notices only: the device check, or none

    bool isNotice() const { return static_cast<bool>(messageOf); }
};

using ProblemPtr = std::shared_ptr<AppProblem>;

// The application-wide error bar's state: at most 3 problems, reports dismissed after 20 s and
// notices after 30 s. Everything here runs on the UI thread; all members are static.
class ErrorReport : public QObject {
    Q_OBJECT
public:
    static constexpr int maxProblems = 3;
    static constexpr int reportSeconds = 20;
    static constexpr int noticeSeconds = 30;

    // The change notices of `problems`.
    static ErrorReport& notifier();
    static const QList<ProblemPtr>& problems();

    // Routes the toolkit's uncaught errors (event delivery, guarded continuations) here.
    static void install();

    static void report(std::exception_ptr error, const std::optional<QString>& stack = std::nullopt);
    // A notice shown once while a card of the same signature is up; its button opens the device
    // check unless `action` says otherwise.
    static void notice(const QString& signature, std::function<QString(const L&)> messageOf,
        std::function<QString(const L&)> actionTitleOf,
        std::function<void(const ControlContext&)> action = nullptr);
    // A notice with nothing to act on but to read it: its card offers only the close control.
    static void plainNotice(const QString& signature, std::function<QString(const L&)> messageOf);
    static void dismiss(const ProblemPtr& problem);
    static QString message(const L& l, const AppProblem& problem);

    // A failure reported by the toolkit; `library` names where it arose, a silent one is dropped.
    struct ToolkitError {
        std::exception_ptr exception;
        std::optional<QString> stack;
        QString library;
        bool silent = false;
    };
    static void onToolkitError(const ToolkitError& details);

    // Runs `fn`; whatever it throws goes to `report` with the caller's place as its stack.
    static void guard(
        const std::function<void()>& fn, const std::source_location& where = std::source_location::current());
    // A function that runs `fn` guarded; for slots, timers and continuations.
    static std::function<void()> guarded(
        std::function<void()> fn, const std::source_location& where = std::source_location::current());
    // The stack text of one frame, as the error texts read it.
    static QString frameOf(const std::source_location& where);

    // Hooks the application shell sets on every build.
    struct Hooks {
        QPointer<QWidget> navigator; // the root navigator: dialogs open over it
        UiHost* host = nullptr;
        std::shared_ptr<const L> texts;
        std::function<void(const ControlContext&)> openRepair;
        std::function<void(const ControlContext&)> openDeviceCheck;
    };
    static void setHooks(Hooks hooks);
    static const Hooks& hooks();
    // The root navigator's context, when it is there.
    static std::optional<ControlContext> rootContext(const L* l);

    // Forgets every problem and hook (tests, and a fresh start).
    static void reset();

signals:
    void problemsChanged();

private:
    ErrorReport() = default;
    static void _arm(const ProblemPtr& problem, int seconds);
    static void _addNotice(std::shared_ptr<AppProblem> problem);
    static void _publish(QList<ProblemPtr> list);
    static void _trim(QList<ProblemPtr>& list);
};

} // namespace tavlo
