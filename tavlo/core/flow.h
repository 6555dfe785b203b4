#pragma once

#include "tavlo/core/when_finished.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlo {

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
// as its one argument. A question is a `QFuture<bool>`: a "no" ends the flow without a failure. A
// future that ends without an answer (a closed dialog, a screen that went) or cancelled also ends
// it quietly, and so does a step that throws `Flow::Stop`; one that throws `Flow::Finish` ends it
// early as done.
//
// There is one failure end for the whole flow: the first step that fails (its future, or its
// function) skips every later step, and its error goes to the flow's `onFailure`. When the guard
// goes, the flow stops: no step, `finally` or failure end is called after that, and the flow's
// future is cancelled. `finally` runs once at every other end: done, stopped quietly or failed
// (before the failure end), so a busy flag is cleared on every road.
//
// Pages take their flows from the page base (`Page::flow`), whose failure end is the page's error
// route; a settings section from its base; parts that are not widgets name their guard and their
// failure end here. QtCore only. UI thread only (the guard's thread).
class Flow {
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

    // `onFailure` gets the error of the failed step; a null one is never passed.
    Flow(QObject* guard, Failure onFailure)
        : _run(std::make_shared<Run>())
    {
        _run->guard = guard;
        _run->onFailure = std::move(onFailure);
    }

    // Adds a step. `start` takes nothing, or the answer of the step before (of its exact type);
    // it returns a QFuture (awaited: its answer is this step's), a plain value or nothing.
    template <typename Start> Flow& then(Start start)
    {
        _run->steps.push_back([start = std::move(start)](const std::shared_ptr<Run>& run) mutable {
            using R = decltype(_consume(start, run->last));
            if constexpr (std::is_void_v<R>) {
                _consume(start, run->last);
                run->last.reset();
                _advance(run);
            } else {
                _launch(run, _consume(start, run->last));
            }
        });
        return *this;
    }

    // A question to the user: `ask` returns a QFuture<bool> (or takes the answer before, as in
    // `then`); a "no" ends the flow quietly. The answer before passes on to the next step.
    template <typename Ask> Flow& ask(Ask ask)
    {
        _run->steps.push_back([ask = std::move(ask)](const std::shared_ptr<Run>& run) mutable {
            std::any kept = run->last;
            QFuture<bool> answer = _call(ask, run->last);
            whenFinished(answer, run->guard.data(), [run, kept = std::move(kept)](QFuture<bool> done) {
                _settle(run, [&] {
                    done.waitForFinished(); // rethrows the failure
                    if (done.isCanceled() || done.resultCount() == 0 || !done.result())
                        throw Stop();
                    run->last = kept;
                });
            });
        });
        return *this;
    }

    // A check between steps: `check` returns false to end the flow quietly (the screen moved on,
    // nothing to do). The answer before passes on to the next step.
    template <typename Check> Flow& onlyIf(Check check)
    {
        _run->steps.push_back([check = std::move(check)](const std::shared_ptr<Run>& run) mutable {
            if (!_call(check, run->last))
                throw Stop();
            _advance(run);
        });
        return *this;
    }

    // Asked before every step and after every answer: once it answers false the flow ends
    // quietly (a read overtaken by a newer load).
    Flow& whileCurrent(std::function<bool()> current)
    {
        _run->current = std::move(current);
        return *this;
    }

    // Runs once when the flow ends in any way but its guard going; `fn` takes nothing, or how
    // the flow ended (never `Ending::gone`).
    template <typename Fn> Flow& finally(Fn fn)
    {
        if constexpr (std::is_invocable_v<Fn&, Ending>)
            _run->finally.push_back(std::move(fn));
        else
            _run->finally.push_back([fn = std::move(fn)](Ending) mutable { fn(); });
        return *this;
    }

    // Starts the first step now. The future finishes when the flow ends: with the failed step's
    // error, cancelled when it ended quietly or its guard went.
    QFuture<void> start()
    {
        std::shared_ptr<Run> run = std::move(_run);
        _run = std::make_shared<Run>();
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

private:
    struct Run {
        QPointer<QObject> guard;
        Failure onFailure;
        std::function<bool()> current;
        std::vector<std::function<void(const std::shared_ptr<Run>&)>> steps;
        std::vector<std::function<void(Ending)>> finally;
        std::size_t next = 0;
        std::any last;
        QPromise<void> done;
        QMetaObject::Connection watch;
        bool ended = false;
    };

    template <typename T> struct IsFuture : std::false_type {
    };
    template <typename T> struct IsFuture<QFuture<T>> : std::true_type {
    };
    template <typename T> struct IsSole : std::false_type {
    };
    template <typename T> struct IsSole<Sole<T>> : std::true_type {
    };

    // The first argument a function takes, for a function of one argument.
    template <typename F> struct ArgOf : ArgOf<decltype(&F::operator())> {
    };
    template <typename C, typename R, typename A> struct ArgOf<R (C::*)(A) const> {
        using type = std::decay_t<A>;
    };
    template <typename C, typename R, typename A> struct ArgOf<R (C::*)(A)> {
        using type = std::decay_t<A>;
    };

    template <typename F> static auto _call(F& fn, const std::any& last)
    {
        if constexpr (std::is_invocable_v<F&>) {
            return fn();
        } else {
            using A = typename ArgOf<F>::type;
            const A* answer = std::any_cast<A>(&last);
            if (!answer)
                throw std::logic_error("a flow step takes an answer the step before does not give");
            return fn(*answer);
        }
    }

    // As _call, for a step after which the answer before is read no more: one that takes it as a
    // value is handed it moved, not copied (a year's rows on the UI thread).
    template <typename F> static auto _consume(F& fn, std::any& last)
    {
        if constexpr (std::is_invocable_v<F&>) {
            return fn();
        } else {
            using A = typename ArgOf<F>::type;
            A* answer = std::any_cast<A>(&last);
            if (!answer)
                throw std::logic_error("a flow step takes an answer the step before does not give");
            return fn(std::move(*answer));
        }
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

    template <typename R> static void _launch(const std::shared_ptr<Run>& run, R&& value)
    {
        using V = std::decay_t<R>;
        if constexpr (IsSole<V>::value) {
            whenFinished(std::move(value.future), run->guard.data(), [run](auto done) {
                _settle(run, [&] {
                    done.waitForFinished(); // rethrows the failure
                    if (done.isCanceled() || done.resultCount() == 0)
                        throw Stop();
                    run->last = done.takeResult();
                });
            });
        } else if constexpr (IsFuture<V>::value) {
            whenFinished(std::forward<R>(value), run->guard.data(), [run](V done) {
                _settle(run, [&] {
                    done.waitForFinished(); // rethrows the failure
                    if (done.isCanceled())
                        throw Stop();
                    _take(run, done);
                });
            });
        } else {
            run->last = std::forward<R>(value);
            _advance(run);
        }
    }

    static void _take(const std::shared_ptr<Run>& run, QFuture<void>&) { run->last.reset(); }

    template <typename T> static void _take(const std::shared_ptr<Run>& run, QFuture<T>& done)
    {
        if (done.resultCount() == 0)
            throw Stop();
        run->last = done.result();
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

    std::shared_ptr<Run> _run;
};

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
