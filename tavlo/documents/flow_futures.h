#pragma once

#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavlo {

// The futures that the parts of an editor which are not widgets (a document's state and the
// objects that drive it) hand back for their flows, and take from one another inside them.
// QtCore only. UI thread only.

// Starts `flow` and answers when it is over: the future finishes at each of its ends (done,
// ended quietly, or failed: the failure has gone to the flow's own failure end), so that a
// caller waits for the operation and never shows its error again. It is cancelled only when the
// flow's guard went first.
inline QFuture<void> startSettled(Flow flow)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    flow.finally([done] { done->finish(); });
    flow.start();
    return done->future();
}

// `fn(answer)` once `future` has answered, on the thread of `guard` while it lives: a failure
// passes on, a future that ended without an answer gives a future without one, and once `guard`
// is gone first the future is cancelled.
template <typename A, typename Fn>
auto mapAnswer(QFuture<A> future, QObject* guard, Fn fn) -> QFuture<std::invoke_result_t<Fn&, const A&>>
{
    using T = std::invoke_result_t<Fn&, const A&>;
    auto done = std::make_shared<QPromise<T>>();
    done->start();
    whenFinished(std::move(future), guard, [done, fn = std::move(fn)](QFuture<A> answer) mutable {
        try {
            answer.waitForFinished(); // rethrows the failure
            if (answer.resultCount() > 0)
                done->addResult(fn(answer.result()));
        } catch (...) {
            done->setException(std::current_exception());
        }
        done->finish();
    });
    return done->future();
}

// The answer of `read()` for the item, read once while the document is open and kept in `cache`
// (a member of the state that `guard` works on). A failed read is not kept.
template <typename Cache, typename Read>
auto cachedRead(Cache& cache, qint64 mid, QObject* guard, Read read) -> decltype(read())
{
    using T = typename Cache::mapped_type;
    if (const auto it = cache.find(mid); it != cache.end())
        return QtFuture::makeReadyFuture(it->second);
    return mapAnswer(read(), guard, [&cache, mid](const T& answer) {
        cache[mid] = answer;
        return answer;
    });
}

} // namespace tavlo
