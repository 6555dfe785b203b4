#pragma once

#include <QString>
#include <QStringList>

namespace tavlo::test {

// The first column of each row `sql` gives on the file at `path` read alone: opened immutable and
// read-only, so no -wal beside it is played and nothing beside it is written. Empty when the file
// cannot be read.
QStringList columnOfFileAlone(const QString& path, const char* sql);

} // namespace tavlo::test
