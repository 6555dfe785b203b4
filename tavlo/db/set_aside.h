#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavlo::db {

// Copies of a database file kept for support, never deleted outright: a set is the file and each
// of its -wal, -shm and -journal companions that existed, under "<file>.damaged-yyyyMMdd-HHmmss"
// (with "-2", "-3", … when a set of that second exists already) followed by the companion's
// suffix. The two newest sets of a file are kept and, besides them, the newest of the shop's.
// Runs on the calling thread.
//
// A set that holds the shop's own data is the shop's: it carries a mark ("<set>.shop"), and the
// newest such set is not trimmed by later set-asides until the shop is restored from it or its file
// is removed. A set of a database without items, parties or documents (the empty file a fresh
// start makes) is not the shop's; a file that cannot be read as a database counts as the shop's.
// Nor is a set of the very file a restore put in place, untouched since: its data is the copy's
// it came from ("<file>.restored" holds a digest of that file's records, every table but the meta
// store's). A set made for a stray log is never the shop's: the file stays in place.
class SetAside {
public:
    static constexpr int setsKept = 2;

    enum class Owner { byContent, shop };

    // Copies (or moves) the file and its companions to a new set stamped `at`, marks it when it
    // is the shop's (`shop`: always), then trims the older sets; neither the new set nor a set
    // named in `alsoKeep` is trimmed. Returns the new set's base path. Throws AppError when a
    // copy or move fails (a set already begun stays).
    static QString keep(const QString& databaseFile, bool move, const QDateTime& at,
        const QStringList& alsoKeep = {}, Owner owner = Owner::byContent);

    // A log that is not the file's own: a copy of the file (and of a rollback journal, which the
    // open must still take back) goes to a new set, and the -wal and -shm are moved there, so that
    // the open reads the file without them. Returns the set's base path. Throws as keep does.
    static QString keepStrayLog(const QString& databaseFile, const QDateTime& at);

    // A restore has put the file in place: until its records change, a set of it is not the
    // shop's. Never fails (without the note, a set of the file counts as the shop's).
    static void noteRestored(const QString& databaseFile);
    // The file in place is the shop's own again (restored from the shop's set, or gone).
    static void forgetRestored(const QString& databaseFile);

    // Whether the set (its base path) carries the shop's mark.
    static bool isShops(const QString& base);
    // The shop has its data back from the set: the mark goes, and the set is trimmed as any.
    static void release(const QString& base);

    // The base path of the set of `databaseFile` that `path` belongs to; empty when it is none.
    static QString setOf(const QString& databaseFile, const QString& path);

    // Deletes every set after the newest `setsKept`, counting those in `keep` first and never
    // deleting them, except the newest of the shop's; a mark whose set is gone goes too. Never
    // fails.
    static void trim(const QString& databaseFile, const QStringList& keep = {});

    // A -wal or -journal with content lies beside the file and no connection holds it: the next
    // open would fold it into the file, whoever wrote it.
    static bool strayLog(const QString& databaseFile);
};

} // namespace tavlo::db
