#pragma once

#include "tavlo/core/when_finished.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlo {

class Flow;

// A flow of steps, written as a sequence instead of callbacks nested in callbacks:
//
//     Flow(this, onFailure)
//         .ask([=] { return confirm(...); })              // a "no" ends the flow quietly
//         .then([=] { return db().backupTo(copy); })      // a write
//         .then([=] { return OlvaneImport::apply(...); }) // a read or a write with an answer
//         .then([=](const OlvaneImportResult& r) { say(r); })
//         .finally([=] { _busy = false; })
//         .start();
//
// Each step starts when the one before has finished, on the guard's thread. A step's function
// returns a `QFuture<T>` (awaited), a plain value or nothing; the next step may take that answer
// as its one argument. The types are the compiler's to check: `then` gives a `FlowOf<T>`, whose
// next step takes a `T` or nothing, and a step that takes anything else does not compile. A
// question is a `QFuture<bool>`: a "no" ends the flow without a failure. A future that ends
// without an answer (a closed dialog, a screen that went) or cancelled also ends it quietly, and
// so does a step that throws `Flow::Stop`; one that throws `Flow::Finish` ends it early as done.
//
// There is one failure end for the whole flow: the first step that fails (its future, or its
// function) skips every later step, and its error goes to the flow's `onFailure`. When the guard
// goes, the flow stops: no step, `finally` or failure end is called after that, and the flow's
// future is cancelled. `finally` runs once at every other end: done, stopped quietly or failed
// (before the failure end), so a busy flag is cleared on every road.
//
// A `Flow` may be built in parts (`Flow flow = flow(); if (x) flow.then(...);`): steps added to
// the `Flow` itself take no answer. A `FlowOf<T>` is the tail of its flow, and its next step
// consumes it: a typed tail is not copied, and takes its step only as an rvalue (a chain's
// temporary, or `std::move(tail).then(...)`), so that a second step on one answer does not
// compile. Questions and checks leave the tail in place. What the compiler cannot see, a typed
// tail that a step added through its `Flow` went behind, or a tail used after it was consumed,
// throws when the step is added.
//
// Pages take their flows from the page base (`Page::flow`), whose failure end is the page's error
// route; a settings section from its base; parts that are not widgets name their guard and their
// failure end here. QtCore only. UI thread only (the guard's thread).
class FlowBase {
public:
    using Failure = std::function<void(std::exception_ptr)>;

    // How a flow ended: all its steps ran or one finished it early, it ended quietly (a "no", a
    // closed dialog, a false check, a read overtaken by a newer load), a step failed, or its
    // guard went.
    enum class Ending { done, stopped, failed, gone };

    // Thrown by a step's function to end the flow quietly, as a "no" does.
    struct Stop { };
    // Thrown by a step's function to end the flow early as done: nothing is left to do.
    struct Finish { };

    // A step's future that nothing but the flow reads, as a step returns it with `sole`: its
    // answer is moved out of the future to the next step instead of copied (a year's rows on the
    // UI thread). Any other copy of that future finds no answer in it afterwards.
    template <typename T> struct Sole {
        QFuture<T> future;
    };
    template <typename T> static Sole<T> sole(QFuture<T> future)
    {
        static_assert(!std::is_void_v<T>, "a future without an answer has nothing to move");
        return { std::move(future) };
    }

protected:
    // Where one step's answer waits for the next step; the run clears the last one once a step
    // has taken it, so a year's rows do not stay for the rest of the flow.
    struct Slot {
        virtual ~Slot() = default;
        virtual void clear() = 0;
    };
    template <typename T> struct Answer final : Slot {
        std::optional<T> value;
        void clear() override { value.reset(); }
    };
    // Where the answer of type `U` waits; an answer of nothing needs no place.
    template <typename U> using SlotOf = std::conditional_t<std::is_void_v<U>, Slot, Answer<U>>;

    struct Run {
        QPointer<QObject> guard;
        Failure onFailure;
        std::function<bool()> current;
        std::vector<std::function<void(const std::shared_ptr<Run>&)>> steps;
        std::vector<std::function<void(Ending)>> finally;
        std::size_t next = 0;
        std::shared_ptr<Slot> last;
        QPromise<void> done;
        QMetaObject::Connection watch;
        bool ended = false;
    };
    // The run being built, shared by every handle of one flow; `start` takes the run out, so no
    // handle keeps a started flow (and what its steps hold) alive.
    struct Cell {
        std::shared_ptr<Run> run;
    };

    template <typename T> struct IsFuture : std::false_type {
    };
    template <typename T> struct IsFuture<QFuture<T>> : std::true_type {
    };
    template <typename T> struct IsSole : std::false_type {
    };
    template <typename T> struct IsSole<Sole<T>> : std::true_type {
    };

    // The answer a step's result gives the next step: a future's or a sole future's answer, or
    // the value itself.
    template <typename R> struct AnswerOf {
        using type = R;
    };
    template <typename T> struct AnswerOf<QFuture<T>> {
        using type = T;
    };
    template <typename T> struct AnswerOf<Sole<T>> {
        using type = T;
    };

    static Run& _open(const std::shared_ptr<Cell>& cell)
    {
        if (!cell->run)
            throw std::logic_error("a flow changed after it started");
        return *cell->run;
    }

    // The answer before is taken: it need not be kept any longer.
    static void _release(const std::shared_ptr<Run>& run)
    {
        if (run->last) {
            run->last->clear();
            run->last.reset();
        }
    }

    template <typename U>
    static void _give(const std::shared_ptr<Run>& run, const std::shared_ptr<Answer<U>>& out, U value)
    {
        out->value.emplace(std::move(value));
        run->last = out;
    }

    // Runs a step's own work and what follows it; any throw is the step's end.
    template <typename Body> static void _settle(const std::shared_ptr<Run>& run, Body body)
    {
        if (run->ended)
            return;
        try {
            body();
        } catch (const Stop&) {
            _end(run, Ending::stopped);
            return;
        } catch (const Finish&) {
            _end(run, Ending::done);
            return;
        } catch (...) {
            _end(run, Ending::failed, std::current_exception());
            return;
        }
        _advance(run);
    }

    // Hands the step's result on: awaited when it is a future, at once when it is a value.
    template <typename U, typename R>
    static void _launch(const std::shared_ptr<Run>& run, R&& result, const std::shared_ptr<SlotOf<U>>& out)
    {
        using V = std::decay_t<R>;
        if constexpr (IsSole<V>::value) {
            whenFinished(std::move(result.future), run->guard.data(), [run, out](QFuture<U> done) {
                _settle(run, [&] {
                    done.waitForFinished(); // rethrows the failure
                    if (done.isCanceled() || done.resultCount() == 0)
                        throw Stop();
                    _give(run, out, done.takeResult());
                });
            });
        } else if constexpr (IsFuture<V>::value) {
            whenFinished(std::forward<R>(result), run->guard.data(), [run, out](V done) {
                _settle(run, [&] {
                    done.waitForFinished(); // rethrows the failure
                    if (done.isCanceled())
                        throw Stop();
                    if constexpr (!std::is_void_v<U>) {
                        if (done.resultCount() == 0)
                            throw Stop();
                        _give(run, out, done.result());
                    }
                });
            });
        } else {
            _give(run, out, std::forward<R>(result));
            _advance(run);
        }
    }

    static void _advance(const std::shared_ptr<Run>& run)
    {
        if (run->ended)
            return;
        if (!run->guard) {
            _end(run, Ending::gone);
            return;
        }
        if (run->current && !run->current()) {
            _end(run, Ending::stopped);
            return;
        }
        if (run->next == run->steps.size()) {
            _end(run, Ending::done);
            return;
        }
        auto& step = run->steps[run->next++];
        try {
            step(run);
        } catch (const Stop&) {
            _end(run, Ending::stopped);
        } catch (const Finish&) {
            _end(run, Ending::done);
        } catch (...) {
            _end(run, Ending::failed, std::current_exception());
        }
    }

    static void _end(const std::shared_ptr<Run>& run, Ending how, std::exception_ptr error = nullptr)
    {
        if (run->ended)
            return;
        run->ended = true;
        QObject::disconnect(run->watch);
        _release(run);
        // The failure of a read that a newer load overtook goes with it.
        if (how == Ending::failed && run->current && !run->current()) {
            how = Ending::stopped;
            error = nullptr;
        }
        if (how != Ending::gone && run->guard) {
            for (auto& fn : run->finally) {
                try {
                    fn(how);
                } catch (...) {
                    if (!error) {
                        error = std::current_exception();
                        how = Ending::failed;
                    }
                }
            }
            if (how == Ending::failed && run->guard && run->onFailure)
                run->onFailure(error);
        }
        if (how == Ending::failed)
            run->done.setException(error);
        else if (how != Ending::done)
            run->done.future().cancel();
        run->done.finish();
    }
};

// A flow whose next step takes a `T` (or nothing); `FlowOf<void>`: whose next step takes nothing.
template <typename T> class FlowOf : public FlowBase {
    // The function a step may be: one that takes nothing, or the answer before.
    template <typename F>
    static constexpr bool takesAnswer
        = !std::is_void_v<
              T> && !std::is_invocable_v<F&> && std::is_invocable_v<F&, std::add_rvalue_reference_t<T>>;
    template <typename F> static constexpr bool fits = std::is_invocable_v<F&> || takesAnswer<F>;
    template <typename F>
    static constexpr bool readsFitting
        = std::is_invocable_v<
              F&> || (!std::is_void_v<T> && std::is_invocable_v<F&, std::add_lvalue_reference_t<const T>>);

    template <typename F> struct ResultOf {
        using type = std::invoke_result_t<F&>;
    };
    template <typename F>
    requires takesAnswer<F>
    struct ResultOf<F> {
        using type = std::invoke_result_t<F&, std::add_rvalue_reference_t<T>>;
    };

public:
    FlowOf(FlowOf&&) noexcept = default;
    FlowOf& operator=(FlowOf&&) noexcept = default;
    // Only a tail without an answer is shared: one with an answer has one next step.
    FlowOf(const FlowOf&) requires std::is_void_v<T>
    = default;
    FlowOf& operator=(const FlowOf&) requires std::is_void_v<T>
    = default;

    // Adds a step. `start` takes nothing, or the answer of the step before; it returns a QFuture
    // (awaited: its answer is this step's), a plain value or nothing. A step that takes the answer
    // as a value gets it moved in. The tail is consumed; the step's own tail is returned.
    template <typename Start>
    requires fits<Start>
    auto then(Start start) &&
    {
        auto next = _then(std::move(start));
        if constexpr (!std::is_void_v<T>)
            _cell.reset();
        return next;
    }
    // A flow without an answer so far takes steps in parts, kept in a variable.
    template <typename Start>
    requires(fits<Start>&& std::is_void_v<T>) auto then(Start start) & { return _then(std::move(start)); }

    // A question to the user: `ask` returns a QFuture<bool> and takes nothing or the answer before
    // (not moved: it passes on to the next step); a "no" ends the flow quietly.
    template <typename Ask>
    requires readsFitting<Ask> FlowOf& ask(Ask ask) &
    {
        _ask(std::move(ask));
        return *this;
    }
    template <typename Ask>
    requires readsFitting<Ask> FlowOf && ask(Ask ask) && {
        _ask(std::move(ask));
        return std::move(*this);
    }

    // A check between steps: `check` returns false to end the flow quietly (the screen moved on,
    // nothing to do). The answer before passes on to the next step.
    template <typename Check>
    requires readsFitting<Check> FlowOf& onlyIf(Check check) &
    {
        _onlyIf(std::move(check));
        return *this;
    }
    template <typename Check>
    requires readsFitting<Check> FlowOf && onlyIf(Check check) && {
        _onlyIf(std::move(check));
        return std::move(*this);
    }

    // Asked before every step and after every answer: once it answers false the flow ends
    // quietly (a read overtaken by a newer load).
    FlowOf& whileCurrent(std::function<bool()> current) &
    {
        _open(_cell).current = std::move(current);
        return *this;
    }
    FlowOf&& whileCurrent(std::function<bool()> current) &&
    {
        _open(_cell).current = std::move(current);
        return std::move(*this);
    }

    // Runs once when the flow ends in any way but its guard going; `fn` takes nothing, or how
    // the flow ended (never `Ending::gone`).
    template <typename Fn> FlowOf& finally(Fn fn) &
    {
        _finally(std::move(fn));
        return *this;
    }
    template <typename Fn> FlowOf&& finally(Fn fn) &&
    {
        _finally(std::move(fn));
        return std::move(*this);
    }

private:
    template <typename Start> auto _then(Start start)
    {
        using R = typename ResultOf<Start>::type;
        using U = typename AnswerOf<std::decay_t<R>>::type;
        _append();
        std::shared_ptr<SlotOf<U>> out;
        if constexpr (!std::is_void_v<U>)
            out = std::make_shared<Answer<U>>();
        _open(_cell).steps.push_back(
            [start = std::move(start), in = _slot, out](const std::shared_ptr<Run>& run) mutable {
                if constexpr (std::is_void_v<R>) {
                    _take(start, in);
                    _release(run);
                    _advance(run);
                } else {
                    R result = _take(start, in);
                    _release(run);
                    _launch<U>(run, std::move(result), out);
                }
            });
        return FlowOf<U>(_cell, std::move(out));
    }

    template <typename Ask> void _ask(Ask ask)
    {
        _append();
        _open(_cell).steps.push_back(
            [ask = std::move(ask), in = _slot](const std::shared_ptr<Run>& run) mutable {
                QFuture<bool> answer = _read(ask, in);
                whenFinished(answer, run->guard.data(), [run](QFuture<bool> done) {
                    _settle(run, [&] {
                        done.waitForFinished(); // rethrows the failure
                        if (done.isCanceled() || done.resultCount() == 0 || !done.result())
                            throw Stop();
                    });
                });
            });
        _tail = _open(_cell).steps.size();
    }

    template <typename Check> void _onlyIf(Check check)
    {
        _append();
        _open(_cell).steps.push_back(
            [check = std::move(check), in = _slot](const std::shared_ptr<Run>& run) mutable {
                if (!_read(check, in))
                    throw Stop();
                _advance(run);
            });
        _tail = _open(_cell).steps.size();
    }

    template <typename Fn> void _finally(Fn fn)
    {
        if constexpr (std::is_invocable_v<Fn&, Ending>)
            _open(_cell).finally.push_back(std::move(fn));
        else
            _open(_cell).finally.push_back([fn = std::move(fn)](Ending) mutable { fn(); });
    }

public:
    // Starts the first step now. The future finishes when the flow ends: with the failed step's
    // error, cancelled when it ended quietly or its guard went.
    QFuture<void> start()
    {
        _open(_cell);
        std::shared_ptr<Run> run = std::move(_cell->run);
        run->done.start();
        QFuture<void> done = run->done.future();
        if (!run->guard) {
            _end(run, Ending::gone);
            return done;
        }
        std::weak_ptr<Run> weak = run;
        run->watch = QObject::connect(run->guard.data(), &QObject::destroyed, [weak] {
            if (std::shared_ptr<Run> gone = weak.lock())
                _end(gone, Ending::gone);
        });
        _advance(run);
        return done;
    }

    // Starts the flow for a part that hands one answer back (a service): the future answers
    // `answer()` once the flow is done (every step ran, or one finished it early), fails with the
    // failed step's error after the flow's own failure end, and is cancelled when its guard went
    // or when it ended quietly, unless `whenStopped` is the answer for that end.
    template <typename Answer, typename R = std::invoke_result_t<Answer&>>
    QFuture<R> startAnswering(
        Answer answer, std::type_identity_t<std::optional<R>> whenStopped = std::nullopt)
    {
        auto out = std::make_shared<QPromise<R>>();
        out->start();
        QFuture<R> future = out->future();
        Run& run = _open(_cell);
        run.onFailure = [out, inner = std::move(run.onFailure)](std::exception_ptr error) {
            if (inner)
                inner(error);
            out->setException(error);
            out->finish();
        };
        // A throwing `answer` fails the flow: its error reaches `out` through the failure end.
        finally([out, answer = std::move(answer), whenStopped = std::move(whenStopped)](Ending how) mutable {
            if (how == Ending::done)
                out->addResult(answer());
            else if (how == Ending::stopped && whenStopped)
                out->addResult(std::move(*whenStopped));
            else if (how == Ending::stopped)
                out->future().cancel();
            else
                return; // failed: the failure end answers
            out->finish();
        });
        start();
        return future;
    }

    // The same, answering the last step's answer.
    QFuture<T> startAnswering() requires(!std::is_void_v<T>)
    {
        auto last = std::make_shared<std::optional<T>>();
        return std::move(*this)
            .then([last](T value) { last->emplace(std::move(value)); })
            .startAnswering([last] { return std::move(**last); });
    }

protected:
    using In = SlotOf<T>;

    FlowOf(std::shared_ptr<Cell> cell, std::shared_ptr<In> slot)
        : _cell(std::move(cell))
        , _slot(std::move(slot))
        , _tail(_open(_cell).steps.size())
    {
    }

    template <typename> friend class FlowOf;
    friend class Flow;

    std::shared_ptr<Cell> _cell;

private:
    // A step goes right after the answer it takes: a typed tail that another step went behind
    // would hand it that step's answer.
    void _append()
    {
        Run& run = _open(_cell);
        if constexpr (!std::is_void_v<T>) {
            if (run.steps.size() != _tail)
                throw std::logic_error("a flow step added after a step that is no longer the last");
        }
    }

    template <typename F> static decltype(auto) _take(F& fn, const std::shared_ptr<In>& in)
    {
        if constexpr (std::is_invocable_v<F&>)
            return fn();
        else
            return fn(std::move(*in->value));
    }

    template <typename F> static decltype(auto) _read(F& fn, const std::shared_ptr<In>& in)
    {
        if constexpr (std::is_invocable_v<F&>)
            return fn();
        else
            return fn(std::as_const(*in->value));
    }

    std::shared_ptr<In> _slot;
    std::size_t _tail = 0;

protected:
    // A tail consumed by its step, or moved from, takes no more steps.
    static Run& _open(const std::shared_ptr<Cell>& cell)
    {
        if (!cell)
            throw std::logic_error("a flow step added on a tail that its next step consumed");
        return FlowBase::_open(cell);
    }
};

// The start of a flow, and a flow built in parts: each step added to it takes no answer.
class Flow : public FlowOf<void> {
public:
    // `onFailure` gets the error of the failed step; a null one is never passed.
    Flow(QObject* guard, Failure onFailure)
        : FlowOf<void>(std::make_shared<Cell>(Cell { std::make_shared<Run>() }), nullptr)
    {
        Run& run = _open(_cell);
        run.guard = guard;
        run.onFailure = std::move(onFailure);
    }

    // The same flow, with its answer so far left to no step.
    template <typename T>
    Flow(const FlowOf<T>& typed)
        : FlowOf<void>(typed._cell, nullptr)
    {
    }
};

// `future`, where an end without an answer counts as done: for the work that a flow goes on
// after whatever became of it. A failure passes on; cancelled once `guard` is gone first.
template <typename T> QFuture<void> doneEvenIfCancelled(QFuture<T> future, QObject* guard)
{
    return thenOn(std::move(future), guard, [](QFuture<T> done) {
        done.waitForFinished(); // rethrows the failure
    });
}

// A future that finishes once `future` has ended in any way: its failure and its end without an
// answer stay behind, for the work that goes on after it on every road. Cancelled once `guard`
// is gone first.
template <typename T> QFuture<void> endOf(QFuture<T> future, QObject* guard)
{
    return thenOn(std::move(future), guard, [](QFuture<T>) {});
}

// Every answer of `futures`, in their order, as one future: the first failure fails it, a future
// without an answer cancels it.
template <typename T> QFuture<std::vector<T>> allOf(std::vector<QFuture<T>> futures)
{
    if (futures.empty())
        return QtFuture::makeReadyFuture(std::vector<T>());
    return QtFuture::whenAll(futures.begin(), futures.end())
        .then(QtFuture::Launch::Sync, [](const QList<QFuture<T>>& all) {
            std::vector<T> answers;
            answers.reserve(all.size());
            for (QFuture<T> f : all) {
                f.waitForFinished(); // rethrows the failure
                if (f.resultCount() == 0)
                    throw Flow::Stop();
                answers.push_back(f.result());
            }
            return answers;
        });
}

} // namespace tavlo
