#pragma once

#include <QByteArray>

#include <mutex>
#include <optional>

struct sqlite3;

namespace tavlo::db {

// Commits that other connections make on the file (a second copy of the program on a shared
// file), of which this worker sends no notice. SQLite's data_version moves with them, but it can
// only be read on the connection's thread; so the header of the log's shared index, which every
// commit of any connection rewrites, is kept as it was when data_version was last read. While it
// is unchanged nobody has committed since, and any thread can tell so without the worker.
class OutsideCommits {
public:
    // On the connection's thread, once the file is in WAL mode: maps the log's shared index.
    void attach(sqlite3* handle);
    // On the connection's thread, before the connection closes.
    void detach();
    // On the connection's thread: the outside commits seen so far (each change of data_version
    // counts one), data_version read again when the index says anyone committed. Inside a
    // transaction or a statement the count is answered as it stands, unchecked.
    qint64 note(sqlite3* handle);
    // Any thread: the count noted last, while nobody has committed since; none when someone may
    // have (or the index cannot be seen), which only the connection's thread can tell.
    std::optional<qint64> seen() const;

private:
    QByteArray headerNow() const;
    void map(sqlite3* handle);

    mutable std::mutex _mutex;
    bool _wal = false;
    const volatile char* _index = nullptr;
    QByteArray _header;
    qint64 _count = 0;
    qint64 _dataVersion = -1;
};

} // namespace tavlo::db
