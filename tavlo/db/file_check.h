#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace tavlo::db {

class AppDatabase;
class DbContext;

// SQLite's "PRAGMA quick_check" answer, one line per row (a sound file answers the one line "ok").

QStringList quickCheck(DbContext& c);
QFuture<QStringList> quickCheck(AppDatabase& database);

// The same on a file no connection of this program holds, through a short-lived connection of
// its own that never creates the file. Throws SqliteError when the file cannot be opened or read.
QStringList quickCheckFile(const QString& path, bool readOnly);

// The same on the file alone, as a copy of it would read: a -wal or -journal beside it is not
// taken in (a log set aside with it may be another file's).
QStringList quickCheckFileAlone(const QString& path);

// Opens the file once and closes it, so that SQLite folds a leftover -wal or rolls back a hot
// -journal into it; closing the last connection deletes the -wal. Throws SqliteError.
void settleJournal(const QString& path);

} // namespace tavlo::db
