#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo::db {

class AppDatabase;
class DbContext;

// The reads of the start-up: the first statement of a database object, which opens, creates or
// migrates the file, and the symbol the settings take from the main currency.

// Runs "SELECT 1"; returns the number of rows (1).
int probeOpen(DbContext& c);
QFuture<int> probeOpen(AppDatabase& database);

// The main currency's Code, else its Arabic name (a deleted main currency only when no live one
// is left); none without a main currency.
std::optional<QString> mainCurrencySymbol(DbContext& c);
QFuture<std::optional<QString>> mainCurrencySymbol(AppDatabase& database);

} // namespace tavlo::db
