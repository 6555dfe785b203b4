#pragma once

#include "tavlo/core/when_finished.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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

// Every answer of the futures, in their order, while `guard` lives; the first failure (or a
// future without an answer, as a null error) goes to `onFailure`.
template <typename T, typename Ok, typename Fail>
void docAllSteps(std::vector<QFuture<T>> futures, QObject* guard, Ok onSuccess, Fail onFailure)
{
    if (futures.empty()) {
        onSuccess(std::vector<T>());
        return;
    }
    docStep(
        QtFuture::whenAll(futures.begin(), futures.end()), guard,
        [onSuccess, onFailure](const QList<QFuture<T>>& all) mutable {
            std::vector<T> answers;
            answers.reserve(all.size());
            try {
                for (QFuture<T> f : all) {
                    f.waitForFinished();
                    if (f.resultCount() == 0) {
                        onFailure(std::exception_ptr());
                        return;
                    }
                    answers.push_back(f.result());
                }
            } catch (...) {
                onFailure(std::current_exception());
                return;
            }
            onSuccess(std::move(answers));
        },
        onFailure);
}

// The end of an editor operation that hands back a future: started at once, finished by the last
// step of the operation (`docFailInto` for its failures).
using DocDone = std::shared_ptr<QPromise<void>>;

inline DocDone docDone()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

// As `docDone`, and it also finishes when `owner` goes, so that nobody waits on a screen that is
// gone.
inline DocDone docDoneWhile(QObject* owner)
{
    DocDone promise = docDone();
    QObject::connect(owner, &QObject::destroyed, [promise] { promise->finish(); });
    return promise;
}

// The failure end of an operation: the error goes into its future, which finishes; a null error
// (nothing failed) only finishes it.
inline auto docFailInto(DocDone done)
{
    return [done](std::exception_ptr error) {
        if (error)
            done->setException(error);
        done->finish();
    };
}

// The answer of `read()` for the item, read once while the document is open and kept in `cache`
// (a member of the state that `guard` works on).
template <typename Cache, typename Read>
auto docCachedRead(Cache& cache, qint64 mid, QObject* guard, Read read) -> decltype(read())
{
    using T = typename Cache::mapped_type;
    if (const auto it = cache.find(mid); it != cache.end())
        return QtFuture::makeReadyFuture(it->second);
    auto done = std::make_shared<QPromise<T>>();
    done->start();
    docStep(
        read(), guard,
        [&cache, mid, done](T answer) {
            cache[mid] = answer;
            done->addResult(std::move(answer));
            done->finish();
        },
        [done](std::exception_ptr error) {
            if (error)
                done->setException(error);
            done->finish();
        });
    return done->future();
}

} // namespace tavlo
