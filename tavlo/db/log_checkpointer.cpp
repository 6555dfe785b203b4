#include "tavlo/db/log_checkpointer.h"

#include "tavlo/db/side_connection.h"
#include "tavlo/db/wal_record.h"

#include <memory>

#include <sqlite3.h>

namespace tavlo::db {

LogCheckpointer::LogCheckpointer(QString file, WalRecord& record)
    : _file(std::move(file))
    , _record(record)
{
    _thread = std::thread([this] { loop(); });
}

LogCheckpointer::~LogCheckpointer()
{
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void LogCheckpointer::wake()
{
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(_mutex);
        if (!_due)
            _firstWake = now;
        _due = true;
        _lastWake = now;
    }
    _wake.notify_all();
}

void LogCheckpointer::loop()
{
    std::unique_ptr<SideConnection> connection;
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || _due; });
        if (_stop)
            break;
        const auto at = std::min(_lastWake + quiet, _firstWake + longest);
        if (std::chrono::steady_clock::now() < at) {
            _wake.wait_until(lock, at, [this] { return _stop; });
            continue; // a later write may have moved the moment on
        }
        _due = false;
        lock.unlock();
        try {
            if (!connection) {
                connection = std::make_unique<SideConnection>(_file);
                // A connection knows the file's log only once it has read the file.
                if (sqlite3_exec(connection->handle(), "PRAGMA schema_version", nullptr, nullptr, nullptr)
                    != SQLITE_OK)
                    connection->fail(QStringLiteral("PRAGMA schema_version"));
            }
            // Passive: it copies what it can without waiting for a reader or the writer. A busy
            // answer (another checkpoint, a reader pinning the log) leaves the rest to the next.
            _record.checkpoint(connection->handle(), "main");
        } catch (...) {
            // A connection that cannot open now is tried again at the next write; the log then
            // stays as long as the worker's own checkpoint at its bound allows.
        }
        lock.lock();
    }
}

} // namespace tavlo::db
