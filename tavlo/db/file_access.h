#pragma once

#include <QString>

#include <functional>

namespace tavlo::db {

// Whether this user may write a file, asked of the system (POSIX access(), Windows' attributes
// and rights): SQLite opens a file it may not write for reading only, without a word, and the
// first save then fails. A test replaces the question (an administrator may write any file).
namespace file_access {

using Probe = std::function<bool(const QString& path)>;

bool writable(const QString& path);
// None: the system's answer again.
void setProbe(Probe probe);

} // namespace file_access

} // namespace tavlo::db
