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
    // Opens that are not closed yet.
    int now() const { return _now.load(); }
    // The most that existed at one moment.
    int most() const { return _most.load(); }
    int opens() const { return _opens.load(); }

private:
    void watch(std::stop_token stop);

    int _fd = -1;
    std::atomic<int> _now { 0 };
    std::atomic<int> _most { 0 };
    std::atomic<int> _opens { 0 };
    std::jthread _thread;
};

} // namespace tavlo::test
