#pragma once

#include <functional>

class QObject;

namespace tavlo {

// Runs `run` once the events waiting now, the window system's included, are handled: a timer of
// no interval, where a call queued to the object would run before them. Nothing runs once
// `context` is gone.
void runAfterPending(QObject* context, std::function<void()> run);

} // namespace tavlo
