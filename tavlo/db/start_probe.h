#pragma once

#include <QFuture>

namespace tavlo::db {

class AppDatabase;
class DbContext;

// The first statement of a database object, which opens, creates or migrates the file.

// Runs "SELECT 1"; returns the number of rows (1).
int probeOpen(DbContext& c);
QFuture<int> probeOpen(AppDatabase& database);

} // namespace tavlo::db
