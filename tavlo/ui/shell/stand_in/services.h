#pragma once

#include <QFuture>
#include <QString>

namespace tavlo {

namespace db {
class AppDatabase;
}

// Stand-in of the list warm-up the shell runs after start.

struct ListWarmup {
    // Fills the item catalogue and the first sale list's memo; failures end it silently.
    static QFuture<void> run(db::AppDatabase& database);
};

} // namespace tavlo
