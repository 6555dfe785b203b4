#pragma once

namespace tavlo::db {

class AppDatabase;

// What every area object of the facade holds: the AppDatabase it belongs to, whose worker, memo and
// caches it shares. Only the facade makes one, and none is copied.
class DbArea {
protected:
    explicit DbArea(AppDatabase& db)
        : _db(db)
    {
    }
    DbArea(const DbArea&) = delete;
    DbArea& operator=(const DbArea&) = delete;

    AppDatabase& _db;
};

} // namespace tavlo::db
