/*
 * Holds the one handler in a function-local static, built on first use, which setHandler replaces
 * and reach calls if set.
 */
#include "tavlo/db/stop_point.h"

namespace tavlo::db::stop_point {

namespace {

Handler& handler()
{
    static Handler h;
    return h;
}

} // namespace

void setHandler(Handler h)
{
    handler() = std::move(h);
}

void reach(const char* name)
{
    if (const Handler& h = handler())
        h(name);
}

} // namespace tavlo::db::stop_point
