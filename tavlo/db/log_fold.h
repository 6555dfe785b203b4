#pragma once

#include "tavlo/core/app_error.h"

#include <QString>
#include <QStringList>

namespace tavlo::db {

// A database file's own log taken into a copy of the file, the file and its log left as they are:
// a file copied out of a running shop, or one left by a crash, holds its last commits only in the
// -wal (or its half-written transaction in a -journal) beside it.

// The log beside a file could not be taken into its copy: SQLite refused the file with it, or left
// frames of it out.
class LogNotTakenError : public AppError {
public:
    using AppError::AppError;
};

// A -wal with more than its header, or a -journal, lies beside the file.
bool hasLog(const QString& path);

// Copies `source` to `copy` (replacing it and any companions of it) with the -wal or -journal
// beside `source`, and lets SQLite take that log into the copy: every commit of a -wal is written
// into it, a half-written rollback is undone, and the copy is left a whole file without
// companions. Answers the copy's "PRAGMA integrity_check" lines (a sound copy answers "ok"): a log
// played onto a file it is not of can leave b-trees that read well one by one but disagree with
// their indexes, which the quicker check does not see. Throws
// AppError when a file cannot be copied, LogNotTakenError when the copy with its log cannot be
// opened, read or checkpointed whole; the copy is then removed. Never writes `source` or its companions.
QStringList copyWithOwnLog(const QString& source, const QString& copy);

} // namespace tavlo::db
