#pragma once

#include "tavlo/core/flow.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlo {

class L;

class Settings;
namespace db {
class AppDatabase;
}

// Where a page's failures go.
enum class ErrorRoute {
    SnackBar, // logged, then the plain sentence in the snack bar
    ErrorBar, // the application's error bar, as an uncaught error would
    LogOnly, // the log only, under the page's tag: the page shows the failure its own way
};

// The base of every page and dialog body.
//
// Reads start in `load()`: at the first show, and again on each `refresh()`; never in the
// constructor. A read's answer comes back through `fetch`, which applies it on the UI thread only
// while the page exists and no newer load began. The user's actions (save, delete) go through
// `act`, whose answer a reload never drops. Query streams handed to `keep` stop with the page and
// are dropped when the next load starts (that load starts them again).
//
// Every failure of a read, an action, a step or a stream takes one route, `failed`, which the page
// chooses once, in its constructor (`setErrorRoute`): the snack bar (the default: the details go
// to the log and the plain sentence to the snack bar), the application's error bar, or the log
// only.
//
// The database is looked up through the access scope on every use (`db()`): the file may be
// reopened under the page, so no page keeps a pointer to it. UI thread only.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    // Starts a new load: what earlier loads still wait for is dropped, then `load()` runs.
    void refresh();
    // Loads begun so far (0 before the first show or refresh).
    quint64 loads() const { return _generation; }
    // The app bar's back: takes the page off its navigator while it is the page on top (a second
    // press, or one that comes after another page was pushed, does nothing).
    void closeIfTop();

protected:
    // Where every read starts. The default reads nothing.
    virtual void load() { }

    // Calls `apply(result)` (or `apply()` for a future without a result) once `future` has
    // finished, if the page still exists and no newer load began meanwhile. A failure, of the
    // future or of `apply`, goes to `failed`; a failure of an overtaken read is dropped with it.
    template <typename T, typename F> void fetch(QFuture<T> future, F apply)
    {
        _await(std::move(future), std::move(apply), true);
    }

    // As `fetch`, for the user's actions: the answer is applied even after a reload, but not once
    // the page is gone.
    template <typename T, typename F> void act(QFuture<T> future, F apply)
    {
        _await(std::move(future), std::move(apply), false);
    }

    // As `fetch`, with a failure end as `step` has it: the failure of a read that is still the
    // latest goes to `onFailure` first, then (unless it answers `true`) to the route.
    template <typename T, typename Ok, typename Fail> void fetch(QFuture<T> future, Ok apply, Fail onFailure)
    {
        _step(std::move(future), std::move(apply), std::move(onFailure), true);
    }

    // One step of an operation: calls `onSuccess(result)` (or `onSuccess()`) once `future` has
    // finished, if the page still exists; a reload does not drop it. A failure, of the future or
    // of `onSuccess`, goes first to `onFailure(error)`, which undoes what the step began (a busy
    // flag, a disabled button), then to the page's error route. A future that ended without an
    // answer (a closed dialog, a screen that went) reaches `onFailure` with a null error and no
    // route: nothing failed. An `onFailure` that returns bool keeps the failures it answers `true`
    // for off the route; such a callback names the error and says why it may go. Once the page
    // is gone neither is called.
    template <typename T, typename Ok, typename Fail>
    void step(QFuture<T> future, Ok onSuccess, Fail onFailure)
    {
        _step(std::move(future), std::move(onSuccess), std::move(onFailure));
    }

    // A flow of steps for the user's actions (save, delete, an import), guarded by the page: it
    // stops when the page goes, and its failure takes the page's error route. A reload does not
    // stop it.
    Flow flow();
    // As `flow`, for the reads of `load()`: it also ends quietly once a newer load began.
    Flow readFlow();

    // Holds a query stream (or any QObject that stops when deleted) until the page goes or the
    // next load starts. Returns it.
    template <typename S> S* keep(std::unique_ptr<S> stream)
    {
        S* raw = stream.get();
        if (raw)
            _kept.push_back(std::unique_ptr<QObject>(stream.release()));
        return raw;
    }
    // How many kept streams are held now.
    int keptCount() const { return int(_kept.size()); }

    // The failure callback for a query stream: routes its errors to `failed` while the page lives.
    std::function<void(std::exception_ptr)> streamFailure();

    // Chooses where this page's failures go; said once, in the constructor. `logTag` heads the
    // logged details ("tag: details") on the log-only route.
    void setErrorRoute(ErrorRoute route, const QString& logTag = QString());
    ErrorRoute errorRoute() const { return _route; }

    // The one error route: sends the error where `setErrorRoute` chose. A page overrides it only
    // to put itself right after a failure (clear a list, show an error state), then calls this.
    virtual void failed(std::exception_ptr error);

    // Looked up through the access scope on each call; they throw when there is no scope above.
    db::AppDatabase& db() const;
    Settings& settings() const;
    const L& l() const;
    ControlContext control();

    void showEvent(QShowEvent* event) override;

private:
    template <typename T, typename F> void _await(QFuture<T> future, F apply, bool dropOnReload)
    {
        QPointer<Page> self(this);
        const quint64 generation = _generation;
        // The watcher is the page's child: once the page is gone, nothing is called.
        whenFinished(std::move(future), this,
            [self, apply = std::move(apply), generation, dropOnReload](QFuture<T> done) mutable {
                if (!self || (dropOnReload && generation != self->_generation))
                    return;
                try {
                    done.waitForFinished(); // rethrows the failure
                    if constexpr (std::is_void_v<T>) {
                        apply();
                    } else {
                        if (done.resultCount() == 0)
                            throw CancelledRead();
                        apply(done.result());
                    }
                } catch (...) {
                    if (self)
                        self->failed(std::current_exception());
                }
            });
    }

    template <typename T, typename Ok, typename Fail>
    void _step(QFuture<T> future, Ok onSuccess, Fail onFailure, bool dropOnReload = false)
    {
        QPointer<Page> self(this);
        const quint64 generation = _generation;
        whenFinished(std::move(future), this,
            [self, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure), generation,
                dropOnReload](QFuture<T> done) mutable {
                if (!self || (dropOnReload && generation != self->_generation))
                    return;
                std::exception_ptr error;
                try {
                    done.waitForFinished(); // rethrows the failure
                    if constexpr (std::is_void_v<T>) {
                        onSuccess();
                        return;
                    } else {
                        if (done.resultCount() > 0) {
                            onSuccess(done.result());
                            return;
                        }
                    }
                } catch (...) {
                    error = std::current_exception();
                }
                if (!self)
                    return; // `onSuccess` took the page with it
                if constexpr (std::is_same_v<std::invoke_result_t<Fail&, const std::exception_ptr&>, bool>) {
                    if (onFailure(error))
                        return; // the step's own end has answered it
                } else {
                    onFailure(error);
                }
                if (self && error)
                    self->failed(error);
            });
    }

    // A read whose future ended without an answer.
    struct CancelledRead : std::exception {
        const char* what() const noexcept override { return "the read was cancelled"; }
    };

    quint64 _generation = 0;
    bool _shownOnce = false;
    ErrorRoute _route = ErrorRoute::SnackBar;
    QString _logTag;
    std::vector<std::unique_ptr<QObject>> _kept;
};

} // namespace tavlo
