#pragma once

#include "tavlo/ui/invoice/editor_steps.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <vector>

namespace tavlo {

// The promise of a touch sale operation: it finishes when the screen goes, so that nobody waits
// on a screen that is gone.
inline std::shared_ptr<QPromise<void>> touchSalePromise(QObject* screen)
{
    auto promise = editorPromise();
    QObject::connect(screen, &QObject::destroyed, [promise] { promise->finish(); });
    return promise;
}

// The failure end of an operation: the error goes into its future, which finishes.
inline auto touchSaleFail(std::shared_ptr<QPromise<void>> done)
{
    return [done](std::exception_ptr error) {
        if (error)
            done->setException(error);
        done->finish();
    };
}

// Every answer of the futures in their order, while `guard` lives; the first failure goes to
// `fail`.
template <typename T, typename Ok, typename Fail>
void touchSaleAll(std::vector<QFuture<T>> futures, QObject* guard, Ok ok, Fail fail)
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

} // namespace tavlo
