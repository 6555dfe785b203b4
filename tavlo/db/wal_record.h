#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

struct sqlite3;

namespace tavlo::db {

// What ties a write-ahead log to its file, which SQLite's files do not: the log's checkpoint
// sequence and salts (new each time SQLite starts the log over), recorded at the open and after
// each commit in "<file>-wal.id", and the data file as the log's checkpoints left it. Only a
// checkpoint writes the file, and every commit of the worker rewrites the file's first page (its
// change counter moves with each), so each checkpoint leaves a first page no other state of the
// file had: the record keeps its digest, the file's size and the time of its last write. A log
// left by a run that ended without closing carries the recorded header, or the one SQLite gives
// the log when it starts it over at the next write; a log from elsewhere does not. While a
// checkpoint runs the record says so, with the first page as it was before and the newest in the
// log: the file then holds one of those or a later one of the log's, never an older one, another
// shop's or a copy's. A time, a sequence number or a record without a log proves nothing; a file
// written since the record, by anything but a checkpoint, is not the log's. The worker's commits
// and the checkpoints of a connection of its own write one record, under one lock, so a commit
// inside a checkpoint keeps the mark.
class WalRecord {
public:
    explicit WalRecord(QString databaseFile);

    static QString recordPath(const QString& databaseFile);
    // The sequence and salts in the header of the file's -wal; none when the log is shorter than
    // its header or is no log.
    static std::optional<QByteArray> logId(const QString& databaseFile);
    // The -wal beside the file is the one the last connection here wrote, beside this very file:
    // its header matches the record, the file's first page is one the record or the log allows,
    // and no rollback journal lies beside it. Reads the log only for a record left in a checkpoint.
    static bool isOwnLog(const QString& databaseFile);
    // The -wal holds a whole commit that SQLite would play onto the file; a log cut off inside
    // its first write holds none, and SQLite takes nothing from it.
    static bool holdsCommit(const QString& databaseFile);

    // Records the log's header after each commit of `handle` and, as SQLite's own automatic
    // checkpoint does (which this replaces), checkpoints once the log holds `checkpointPages`
    // pages. `this` must outlive the connection.
    void follow(sqlite3* handle, int checkpointPages);
    // Writes the record when the log's header differs from the one last written. Never fails:
    // an unwritten record makes the next open take the log for a stray, as without one.
    void update();
    // Checkpoints the log into the file (passively), the record saying so while the file is
    // written. Any thread, on a connection of its own.
    void checkpoint(sqlite3* handle, const char* name);
    // Before a checkpoint SQLite makes itself (the last connection's close).
    void beforeCheckpoint();
    // The record goes once the log is gone (a clean close removes it).
    void forgetIfLogGone();

private:
    static int afterCommit(void* self, sqlite3* handle, const char* name, int pages);
    void write(bool inCheckpoint);

    QString _file;
    std::mutex _mutex; // guards the record's file and the two below
    QByteArray _written;
    int _checkpoints = 0; // under way
    int _checkpointPages = 0;
    // While a checkpoint runs: the first page before it and the newest in the log, read as it began.
    QByteArray _checkpointMark;
};

} // namespace tavlo::db
