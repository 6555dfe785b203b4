#pragma once

#include "tavlo/services/when_finished.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlo {

// Calls `ok` with the future's answer on the UI thread while `guard` lives; a failure, or a future
// that ended without an answer, goes to `fail` (with a null error for the latter). Once `guard` is
// gone neither is called.
template <typename T, typename Ok, typename Fail>
void editorStep(QFuture<T> future, QObject* guard, Ok ok, Fail fail)
{
    whenFinished(
        std::move(future), guard, [ok = std::move(ok), fail = std::move(fail)](QFuture<T> done) mutable {
            try {
                done.waitForFinished();
                if constexpr (std::is_void_v<T>) {
                    ok();
                } else {
                    if (done.resultCount() == 0) {
                        fail(std::exception_ptr());
                        return;
                    }
                    ok(done.result());
                }
            } catch (...) {
                fail(std::current_exception());
            }
        });
}

// Every answer of the futures, in their order, while `guard` lives; the first failure (or a
// future without an answer, as a null error) goes to `fail`.
template <typename T, typename Ok, typename Fail>
void editorAllSteps(std::vector<QFuture<T>> futures, QObject* guard, Ok ok, Fail fail)
{
    if (futures.empty()) {
        ok(std::vector<T>());
        return;
    }
    editorStep(
        QtFuture::whenAll(futures.begin(), futures.end()), guard,
        [ok, fail](const QList<QFuture<T>>& all) mutable {
            std::vector<T> answers;
            answers.reserve(all.size());
            try {
                for (QFuture<T> f : all) {
                    f.waitForFinished();
                    if (f.resultCount() == 0) {
                        fail(std::exception_ptr());
                        return;
                    }
                    answers.push_back(f.result());
                }
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            ok(std::move(answers));
        },
        fail);
}

// A started promise, for the future an editor operation hands back.
inline std::shared_ptr<QPromise<void>> editorPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

// The answer of `read()` for the item, read once while the document is open and kept in `cache`
// (a member of the state that `guard` works on).
template <typename Cache, typename Read>
auto editorCachedRead(Cache& cache, qint64 mid, QObject* guard, Read read) -> decltype(read())
{
    using T = typename Cache::mapped_type;
    if (const auto it = cache.find(mid); it != cache.end())
        return QtFuture::makeReadyFuture(it->second);
    auto done = std::make_shared<QPromise<T>>();
    done->start();
    editorStep(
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
