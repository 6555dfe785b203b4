/*
 * Wraps the real file operations so that a test can make them fail or stall and can count them.
 * One mutex guards the settings and counters; reads, writes and renames update these under the
 * lock and release it before they touch the disk. Writes also pass a gate, where they sleep until
 * the test opens it.
 */
#pragma once

#include "tavlo/services/file_ops.h"

#include <QHash>

#include <condition_variable>
#include <mutex>

namespace tavlo::test {

// The real file system with faults on demand: renames that fail a number of times, writes that
// fail or wait for a gate. Counts the reads and writes per file name. Thread-safe.
class FileOpsFake : public FileOps {
public:
    void failRenames(int times)
    {
        // Replaces what is left of an earlier count, so 0 ends the failures.
        std::lock_guard lock(_mutex);
        _renameFailures = times;
    }
    // Every write whose file name ends with `suffix` fails.
    void failWritesEndingWith(const QString& suffix)
    {
        std::lock_guard lock(_mutex);
        _failWriteSuffix = suffix;
    }
    void holdWrites(bool hold)
    {
        {
            std::lock_guard lock(_mutex);
            _hold = hold;
        }
        // Wakes every held write; each checks `_hold` again under the mutex, so notifying after
        // the unlock loses none.
        _gate.notify_all();
    }
    bool writeWaiting()
    {
        // With the gate open a write raises and lowers `_waiting` under one lock, so this sees
        // true only for writes that were held.
        std::lock_guard lock(_mutex);
        return _waiting > 0;
    }
    int writesTo(const QString& path)
    {
        // A path not written yet gives 0. The key is the exact path string passed to the write.
        std::lock_guard lock(_mutex);
        return _writes.value(path);
    }
    int readsOf(const QString& path)
    {
        std::lock_guard lock(_mutex);
        return _reads.value(path);
    }
    int renameCalls()
    {
        std::lock_guard lock(_mutex);
        return _renameCalls;
    }

    bool exists(const QString& path) override { return real().exists(path); }
    qint64 size(const QString& path) override { return real().size(path); }
    std::optional<QByteArray> read(const QString& path) override
    {
        {
            std::lock_guard lock(_mutex);
            ++_reads[path];
        }
        return real().read(path);
    }
    bool remove(const QString& path) override { return real().remove(path); }
    QStringList list(const QString& directory, const QString& namePrefix) override
    {
        return real().list(directory, namePrefix);
    }

    void writeFlushed(const QString& path, const QByteArray& data) override
    {
        {
            std::unique_lock lock(_mutex);
            ++_waiting;
            // The wait gives up the mutex while it sleeps, so the test can still call the other
            // methods and open the gate.
            _gate.wait(lock, [&] { return !_hold; });
            --_waiting;
            // Counted after the gate and before the fault: a held write is not in the count yet, a
            // failed one is.
            ++_writes[path];
            if (!_failWriteSuffix.isEmpty() && path.endsWith(_failWriteSuffix))
                throw FileSystemError(QStringLiteral("write"), path, QStringLiteral("disk full"));
        }
        real().writeFlushed(path, data);
    }

    void rename(const QString& from, const QString& to) override
    {
        {
            std::lock_guard lock(_mutex);
            // Failed calls count too: after failRenames(2), a rename that succeeds at the third
            // try leaves 3 here.
            ++_renameCalls;
            if (_renameFailures > 0) {
                --_renameFailures;
                throw FileSystemError(QStringLiteral("rename"), from, QStringLiteral("access denied"));
            }
        }
        real().rename(from, to);
    }

private:
    std::mutex _mutex;
    std::condition_variable _gate;
    int _renameFailures = 0;
    int _renameCalls = 0;
    int _waiting = 0;
    bool _hold = false;
    QString _failWriteSuffix;
    QHash<QString, int> _writes;
    QHash<QString, int> _reads;
};

} // namespace tavlo::test
