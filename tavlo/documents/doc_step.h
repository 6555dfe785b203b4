#pragma once

#include "tavlo/core/when_finished.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavlo {

// The step form of the page base for the parts of an editor that are not widgets (a document's
// state and the objects that drive it): the same three ends, with the guard named, since such a
// part is not a page. QtCore only. UI thread only.

// Calls `onSuccess` with the future's answer on the thread of `guard` while it lives. A failure,
// of the future or of `onSuccess`, goes to `onFailure`; a future that ended without an answer
// goes there with a null error (nothing failed: a closed dialog, a screen that went). Once `guard`
// is gone neither is called. There is no error route below the screens: `onFailure` owns the
// error, and one that drops it names it and says why it may go.
template <typename T, typename Ok, typename Fail>
void docStep(QFuture<T> future, QObject* guard, Ok onSuccess, Fail onFailure)
{
    whenFinished(std::move(future), guard,
        [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](QFuture<T> done) mutable {
            try {
                done.waitForFinished(); // rethrows the failure
                if constexpr (std::is_void_v<T>) {
                    onSuccess();
                } else {
                    if (done.resultCount() == 0) {
                        onFailure(std::exception_ptr());
                        return;
                    }
                    onSuccess(done.result());
                }
            } catch (...) {
                onFailure(std::current_exception());
            }
        });
}

// The end of an editor operation that hands back a future: started at once, finished by the last
// step of the operation.
using DocDone = std::shared_ptr<QPromise<void>>;

inline DocDone docDone()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

} // namespace tavlo
