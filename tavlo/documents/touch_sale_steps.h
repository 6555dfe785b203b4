#pragma once

#include "tavlo/documents/editor_steps.h"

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

} // namespace tavlo
