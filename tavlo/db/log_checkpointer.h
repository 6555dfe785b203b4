#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavlo::db {

class WalRecord;

// Folds the write-ahead log back into the file (a passive checkpoint) on a connection and a thread
// of its own, a moment after the worker's writes have paused, so that no commit waits for the
// file's sync. Writes go on while it runs; it marks the log's record while it writes the file and
// keeps it true after, through the worker's own record.
class LogCheckpointer {
public:
    // How long after the last write a checkpoint waits, and at most after the first.
    static constexpr std::chrono::milliseconds quiet { 200 };
    static constexpr std::chrono::milliseconds longest { 2000 };

    // `record` is the worker's and outlives this.
    LogCheckpointer(QString file, WalRecord& record);
    ~LogCheckpointer(); // stops and joins; a checkpoint under way ends first
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // The worker wrote: a checkpoint follows once it pauses.
    void wake();

private:
    void loop();

    QString _file;
    WalRecord& _record;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _due = false;
    bool _stop = false;
    std::chrono::steady_clock::time_point _firstWake;
    std::chrono::steady_clock::time_point _lastWake;
    std::thread _thread;
};

} // namespace tavlo::db
