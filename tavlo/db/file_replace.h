#pragma once

#include <QString>

namespace tavlo::db {

// Whole-file steps for database files, each either done or not done after a crash.

// Renames `from` over `to` in one step (an existing `to` is replaced, never first removed) and
// makes the new name durable. Throws AppError naming the file.
void replaceFileAtomically(const QString& from, const QString& to);

// Copies `from` to `to` (replacing it) and flushes the copy to the disk. Throws AppError.
void copyFileFlushed(const QString& from, const QString& to);

} // namespace tavlo::db
