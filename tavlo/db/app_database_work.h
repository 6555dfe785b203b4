#pragma once

// Free-form jobs on the database worker, for services and tests. Kept out of app_database.h so
// that a screen cannot run DbContext code of its own: it includes the facade and the area types
// headers only.
#include "tavlo/db/app_database.h"
#include "tavlo/db/db_worker.h"

#include <utility>

namespace tavlo::db {

template <typename F> auto AppDatabase::run(F&& fn)
{
    return _worker->run(std::forward<F>(fn));
}

template <typename F> auto AppDatabase::transaction(F&& fn)
{
    return _worker->transaction(std::forward<F>(fn));
}

} // namespace tavlo::db
