#pragma once

#include <QString>

struct sqlite3;

namespace tavlo::db {

// A connection of its own to the worker's file, for work that must not hold the worker (a copy, a
// checkpoint), used on one thread of its own. It never creates the file and never checkpoints when
// it closes, so the worker's connection stays the one that folds the log back and removes it.
class SideConnection {
public:
    // Throws SqliteError when the file cannot be opened.
    explicit SideConnection(const QString& file);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    sqlite3* handle() const { return _handle; }
    // Throws the connection's last error as a SqliteError naming `what`.
    [[noreturn]] void fail(const QString& what) const;

private:
    sqlite3* _handle = nullptr;
};

} // namespace tavlo::db
