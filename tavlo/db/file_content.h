#pragma once

#include <QString>

namespace tavlo::db {

// Whether two database files hold the same rows in the same tables, row order and storage aside
// (a copy made by VACUUM INTO holds the same content as its source until either is written).
// Reads each through a short-lived read-only connection of its own; throws SqliteError when a
// file cannot be opened or read. Runs off the UI thread: it reads every row once.
bool sameContent(const QString& a, const QString& b);

} // namespace tavlo::db
