#pragma once

#include <QByteArray>

#include <functional>

namespace tavlo::test {

// A child process, a fork of this one, that runs `work` and ends killed with SIGKILL: what it
// leaves on disk is what a crash leaves. Through `tell` it hands the parent a byte at each step
// it finished. With `killAfterUs` set, the parent kills it that long after its first byte; else
// `work` ends it with killSelf() (should it return, the child kills itself after its objects are
// gone). Nothing of this process's may be open in the child (no database, no thread it waits for).
// Linux only.
struct KilledChild {
    bool started = false; // the child told its first byte
    bool killed = false; // it ended by SIGKILL, not by itself
    QByteArray told;
};

// In the child: ends it at once, killed, with whatever it holds open.
[[noreturn]] void killSelf();

KilledChild runKilled(
    const std::function<void(const std::function<void(char)>& tell)>& work, int killAfterUs = -1);

} // namespace tavlo::test
