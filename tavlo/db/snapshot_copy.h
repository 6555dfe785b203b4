#pragma once

#include <QPromise>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tavlo::db {

// Copies of the worker's file (SQLite's VACUUM INTO), each read on a connection and a thread of its
// own, so that saves go on while a large file is copied. A copy holds one read snapshot: every
// commit made before it started and none after, whole.
class SnapshotCopies {
public:
    explicit SnapshotCopies(QString file);
    ~SnapshotCopies(); // waits for the copies still running
    SnapshotCopies(const SnapshotCopies&) = delete;
    SnapshotCopies& operator=(const SnapshotCopies&) = delete;

    // Starts a copy into `target` (a file there is replaced once the copy is whole) and returns
    // once the copy holds its snapshot or has failed; `done` is answered when it ends. Called on
    // the worker between jobs, so the snapshot is the state the jobs before it left.
    void start(const QString& target, std::shared_ptr<QPromise<void>> done);
    // Blocks until every copy has ended.
    void waitAll();

    // Told by the worker around each job, `wrote` when the job committed: a copy sends its pages to
    // the disk between the worker's jobs, and slower while Saves come, so that a Save's sync does
    // not wait behind them.
    void jobStarted();
    void jobEnded(bool wrote);

    // Tests: run on a copy's thread once its snapshot is taken, before it reads on; none by default.
    static void setHoldForTests(std::function<void()> hold);

    // The pacing of a copy's write-back, which reads the worker's state through these.
    struct Pace {
        std::atomic<int> jobs { 0 }; // running on the worker
        std::atomic<std::int64_t> jobStart { 0 }; // steady clock, ns, when the running job began
        std::atomic<std::int64_t> lastWrite { 0 }; // steady clock, ns, when a job last committed
        std::mutex mutex;
        std::condition_variable idle;
        // Waits until no job runs on the worker, or the running one has run `longest`.
        void waitForIdle(std::chrono::milliseconds longest);
        // A job committed within `within`.
        bool wroteWithin(std::chrono::milliseconds within) const;
    };

private:
    struct Run {
        std::thread thread;
        bool ended = false;
    };
    void copy(const QString& target, Run* run, std::shared_ptr<QPromise<void>> done);
    void joinEnded();

    QString _file;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::list<Run> _runs;
    bool _snapshotTaken = false;
    Pace _pace;
};

} // namespace tavlo::db
