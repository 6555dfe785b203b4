#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace tavlo::test {

// Watches a terminal device from the device's side: every open and close of its node (inotify),
// counted as they happen, so that a test sees how many opens existed at once. Opens made before
// the watch began are not counted.
class PtyOpens {
public:
    explicit PtyOpens(const QString& path);
    ~PtyOpens();
    PtyOpens(const PtyOpens&) = delete;
    PtyOpens& operator=(const PtyOpens&) = delete;

    bool ok() const { return _fd >= 0; }
    // Each count first takes in every open and close made before it was asked.
    // Opens that are not closed yet.
    int now() const { return (catchUp(), _now.load()); }
    // The most that existed at one moment.
    int most() const { return (catchUp(), _most.load()); }
    int opens() const { return (catchUp(), _opens.load()); }

private:
    void watch(std::stop_token stop);
    // Returns once the watch has counted every event the kernel had queued when called.
    void catchUp() const;

    int _fd = -1;
    std::atomic<int> _now { 0 };
    std::atomic<int> _most { 0 };
    std::atomic<int> _opens { 0 };
    // Set by the watch from before it reads events until it has counted them.
    std::atomic<bool> _reading { false };
    std::jthread _thread;
};

} // namespace tavlo::test
