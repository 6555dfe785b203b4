#pragma once

#include "tavlo/core/run_on.h"

#include <QFuture>
#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace tavlo {

// The threads whole-file jobs run on: the application's own pool, whose end waits for the jobs
// under way, so none is cut off halfway through a copy when the program closes.
QThreadPool& fileJobPool();

// Runs a whole-file job (a copy, a rename) on the file job pool, off the UI thread; its error
// reaches the future as it was thrown.
template <typename F> auto runFileJob(F fn) -> QFuture<std::invoke_result_t<F&>>
{
    return runOn(fileJobPool(), std::move(fn));
}

} // namespace tavlo
