/*
 * Turns exceptions and device notices into a short list of problems, each a card of the error bar.
 * An exception reaches report() directly or by way of guard() or onToolkitError(), is logged and
 * given a signature, and then either raises the count of the problem already listed or becomes a
 * new one. Notices go through _addNotice() instead. Whatever was added or recounted gets a
 * dismissal timer, and _publish() then swaps in the list and emits problemsChanged. List, timers
 * and hooks sit in one State shared by the static methods.
 */
#include "tavlo/ui/shell/error_report.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QHash>
#include <QtDebug>

#include <cxxabi.h>
#include <typeinfo>

namespace tavlo {

namespace {

struct State {
    QList<ProblemPtr> problems;
    // Keyed by raw address, so an entry has to go before its problem is freed: a later problem at
    // the same address would otherwise find a foreign timer.
    QHash<const AppProblem*, ShellTimers::Id> timers;
    ErrorReport::Hooks hooks;
};

State& state()
{
    static State s;
    return s;
}

QString demangled(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A non-zero status leaves the mangled name, which still tells classes apart. __cxa_demangle
    // allocates the buffer with malloc, hence std::free, which accepts null.
    QString out = status == 0 && text ? QString::fromUtf8(text) : QString::fromUtf8(name);
    std::free(text);
    return out;
}

// The class name and message of an error, as the signature and the debug line take them.
std::pair<QString, QString> nameAndMessage(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined, so null gets a name of its own.
    if (!error)
        return { QStringLiteral("null"), QString() };
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return { demangled(typeid(e).name()), e.message() };
    } catch (const std::exception& e) {
        return { demangled(typeid(e).name()), QString::fromUtf8(e.what()) };
    } catch (...) {
        return { QStringLiteral("unknown"), QString() };
    }
}

void cancelTimer(const AppProblem* problem)
{
    const auto it = state().timers.find(problem);
    if (it == state().timers.end())
        return;
    ShellTimers::current().cancel(*it);
    state().timers.erase(it);
}

} // namespace

ErrorReport& ErrorReport::notifier()
{
    static ErrorReport instance;
    return instance;
}

const QList<ProblemPtr>& ErrorReport::problems()
{
    return state().problems;
}

void ErrorReport::report(std::exception_ptr error, const std::optional<QString>& stack)
{
    std::optional<QString> place;
    std::exception_ptr cause = error;
    // If placeKey throws, there is no place and the error counts as its own cause; if only unwrap
    // throws, the place is kept.
    try {
        place = ErrorText::placeKey(stack);
        cause = ErrorText::unwrap(error);
    } catch (...) {
    }
    const QString p = place.value_or(QStringLiteral("app"));
    try {
        Diag::log(QStringLiteral("error"), p + QStringLiteral(": ") + ErrorText::details(error, stack, true));
    } catch (...) {
    }
    const auto [name, text] = nameAndMessage(cause);
    qDebug().noquote()
        << QStringLiteral("QUV Tavlo error (%1): %2\n%3").arg(p, text, stack.value_or(QString()));
    // Equal class, message and place make it the same problem. A std::runtime_error saying "disk
    // full" with no place gives "std::runtime_error|disk full|~".
    const QString signature = name + u'|' + text + u'|' + place.value_or(QStringLiteral("~"));

    QList<ProblemPtr> list = state().problems;
    ProblemPtr problem;
    for (const ProblemPtr& shown : list) {
        if (!shown->isNotice() && shown->signature == signature) {
            problem = shown;
            break;
        }
    }
    if (problem) {
        // The listed problem keeps its position and its first error and stack; only the count
        // changes, and _arm below starts its 20 seconds afresh.
        problem->count += 1;
    } else {
        problem = std::make_shared<AppProblem>();
        problem->error = error;
        problem->stack = stack;
        problem->place = place;
        problem->signature = signature;
        list.append(problem);
        _trim(list);
    }
    _arm(problem, reportSeconds);
    _publish(std::move(list));
}

void ErrorReport::notice(const QString& signature, std::function<QString(const L&)> messageOf,
    std::function<QString(const L&)> actionTitleOf, std::function<void(const ControlContext&)> action)
{
    auto problem = std::make_shared<AppProblem>();
    problem->signature = signature;
    problem->messageOf = std::move(messageOf);
    problem->actionTitleOf = std::move(actionTitleOf);
    if (action) {
        problem->action = std::move(action);
    } else {
        // The hook is read at the tap, so one set after the notice appeared still works; with none
        // set the tap does nothing.
        problem->action = [](const ControlContext& ctx) {
            if (const auto& open = hooks().openDeviceCheck)
                open(ctx);
        };
    }
    _addNotice(std::move(problem));
}

void ErrorReport::plainNotice(const QString& signature, std::function<QString(const L&)> messageOf)
{
    auto problem = std::make_shared<AppProblem>();
    problem->signature = signature;
    problem->messageOf = std::move(messageOf);
    _addNotice(std::move(problem));
}

void ErrorReport::_addNotice(std::shared_ptr<AppProblem> problem)
{
    // Unlike a repeated report, a repeated notice leaves the card as it is: no count, and its 30
    // seconds run on.
    for (const ProblemPtr& shown : std::as_const(state().problems)) {
        if (shown->signature == problem->signature)
            return;
    }
    problem->noticeText = problem->signature;
    // isNotice() tests messageOf, so without one the notice would pass for a report and message()
    // would try to explain a null error.
    if (!problem->messageOf)
        problem->messageOf = [signature = problem->signature](const L&) { return signature; };
    QList<ProblemPtr> list = state().problems;
    list.append(problem);
    _trim(list);
    _arm(problem, noticeSeconds);
    _publish(std::move(list));
}

void ErrorReport::dismiss(const ProblemPtr& problem)
{
    cancelTimer(problem.get());
    QList<ProblemPtr> list;
    for (const ProblemPtr& shown : std::as_const(state().problems)) {
        if (shown != problem)
            list.append(shown);
    }
    _publish(std::move(list));
}

QString ErrorReport::message(const L& l, const AppProblem& problem)
{
    QString text;
    if (problem.messageOf) {
        text = problem.messageOf(l);
    } else {
        const QString where = ErrorText::placeName(l, problem.place);
        const QString why = ErrorText::explain(l, problem.error);
        // Both arguments go in at once, so a "%2" inside the place name is not taken for a marker.
        text = l.isEnglish() ? QStringLiteral("Error in %1: %2").arg(where, why)
                             : QStringLiteral("خطأ في %1: %2").arg(where, why);
    }
    if (problem.count >= 2) {
        const QString n = QString::number(problem.count);
        text += l.isEnglish() ? QStringLiteral("  (repeated %1 times)").arg(n)
                              : QStringLiteral("  (تكرر %1 مرات)").arg(n);
    }
    return text;
}

void ErrorReport::onToolkitError(const ToolkitError& details)
{
    if (details.silent)
        return;
    if (details.library == QLatin1String("image resource service")) {
        try {
            Diag::log(QStringLiteral("error"),
                QStringLiteral("image: ") + nameAndMessage(details.exception).second);
        } catch (...) {
        }
        return;
    }
    report(details.exception, details.stack);
}

void ErrorReport::guard(const std::function<void()>& fn, const std::source_location& where)
{
    try {
        fn();
    } catch (...) {
        report(std::current_exception(), frameOf(where));
    }
}

std::function<void()> ErrorReport::guarded(std::function<void()> fn, const std::source_location& where)
{
    // The place is captured when the wrapper is made; left to its default inside the lambda, guard
    // would name this line instead of the caller's.
    return [fn = std::move(fn), where] { guard(fn, where); };
}

QString ErrorReport::frameOf(const std::source_location& where)
{
    return QStringLiteral("%1:%2 (%3)")
        .arg(QString::fromUtf8(where.file_name()))
        .arg(where.line())
        .arg(QString::fromUtf8(where.function_name()));
}

void ErrorReport::setHooks(Hooks hooks)
{
    state().hooks = std::move(hooks);
}

const ErrorReport::Hooks& ErrorReport::hooks()
{
    return state().hooks;
}

std::optional<ControlContext> ErrorReport::rootContext(const L* l)
{
    const Hooks& h = hooks();
    if (!h.navigator || !h.host)
        return std::nullopt;
    return ControlContext { h.navigator, l ? l : h.texts.get(), h.host };
}

void ErrorReport::reset()
{
    for (const ProblemPtr& shown : std::as_const(state().problems))
        cancelTimer(shown.get());
    state().timers.clear();
    state().hooks = {};
    _publish({});
}

void ErrorReport::_arm(const ProblemPtr& problem, int seconds)
{
    // One timer per problem: a repeat drops the old one and waits the full time again.
    cancelTimer(problem.get());
    std::weak_ptr<AppProblem> weak = problem;
    state().timers.insert(problem.get(), ShellTimers::current().start(seconds * 1000, &notifier(), [weak] {
        if (ProblemPtr p = weak.lock()) {
            // The entry goes first, so that cancelTimer in dismiss finds nothing and does not
            // cancel the timer now firing.
            state().timers.remove(p.get());
            dismiss(p);
        }
    }));
}

void ErrorReport::_trim(QList<ProblemPtr>& list)
{
    // Oldest first: with 3 listed and a fourth appended, the first is dropped and the new one
    // stays. Its timer is cancelled while the list still holds the problem.
    while (list.size() > maxProblems) {
        cancelTimer(list.first().get());
        list.removeFirst();
    }
}

void ErrorReport::_publish(QList<ProblemPtr> list)
{
    // Stored before the signal, so that slots calling problems() get the new list.
    state().problems = std::move(list);
    emit notifier().problemsChanged();
}

} // namespace tavlo
