#pragma once

// The facade's own header for its .cpp files: the generic forward of an operation to its area
// function and what the streams need.
#include "tavlo/db/answer_memo.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/query_stream.h"

#include <utility>

namespace tavlo::db {

// Fn(c, args...) as one job on the worker. The arguments are copied or moved into the job; an
// area function that writes runs its statements in one transaction of its own, or joins the
// caller's.
template <auto Fn, typename... A> auto AppDatabase::call(A&&... args)
{
    return _worker->run(
        [... a = std::forward<A>(args)](DbContext& c) mutable { return Fn(c, std::move(a)...); });
}

} // namespace tavlo::db
