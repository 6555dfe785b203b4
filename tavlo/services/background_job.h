#pragma once

#include "tavlo/core/background_pool.h"
#include "tavlo/core/run_on.h"

#include <QFuture>

#include <type_traits>
#include <utility>

namespace tavlo {

// Runs `job` on the background pool; its error reaches the future as it was thrown.
template <typename Job> auto runInBackground(Job job) -> QFuture<std::invoke_result_t<Job&>>
{
    return runOn(backgroundPool(), std::move(job));
}

} // namespace tavlo
