#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavlo::db {

// Copies of a database file kept for support, never deleted outright: a set is the file and each
// of its -wal, -shm and -journal companions that existed, under "<file>.damaged-yyyyMMdd-HHmmss"
// (with "-2", "-3", … when a set of that second exists already) followed by the companion's
// suffix. At most the two newest sets of a file are kept. Runs on the calling thread.
class SetAside {
public:
    static constexpr int setsKept = 2;

    // Copies (or moves) the file and its companions to a new set stamped `at`, then trims the
    // older sets; neither the new set nor a set named in `alsoKeep` is trimmed. Returns the new
    // set's base path. Throws AppError when a copy or move fails (a set already begun stays).
    static QString keep(
        const QString& databaseFile, bool move, const QDateTime& at, const QStringList& alsoKeep = {});

    // The base path of the set of `databaseFile` that `path` belongs to; empty when it is none.
    static QString setOf(const QString& databaseFile, const QString& path);

    // Deletes every set after the newest `setsKept`, counting those in `keep` first and never
    // deleting them. Never fails.
    static void trim(const QString& databaseFile, const QStringList& keep = {});

    // A -wal or -journal with content lies beside the file and no connection holds it: the next
    // open would fold it into the file, whoever wrote it.
    static bool strayLog(const QString& databaseFile);
};

} // namespace tavlo::db
