#pragma once

#include <functional>

namespace tavlo::db {

// Named moments inside long multi-step changes (between a commit and the record that follows
// it), where a test can stop the program to see what the next start makes of it. Without a
// handler a moment costs one check. The handler is set before the work starts and is called on
// whichever thread reaches the moment.
namespace stop_point {

using Handler = std::function<void(const char* name)>;

void setHandler(Handler handler);
void reach(const char* name);

} // namespace stop_point

} // namespace tavlo::db
