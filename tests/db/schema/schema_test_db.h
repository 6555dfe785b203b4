#pragma once

#include "support/test_support.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/schema/tables.h"

#include <QTemporaryDir>

#include <memory>

namespace tavlo::test {

// A new database file with every table created; the worker switches foreign keys on at open.
class SchemaDb {
public:
    explicit SchemaDb(bool createTables = true)
        : _worker(std::make_unique<db::DbWorker>(_dir.filePath(QStringLiteral("schema.sqlite"))))
    {
        if (createTables)
            await(_worker->run([](db::DbContext& c) { db::AppDatabaseSchema::createAll(c); }));
    }
    ~SchemaDb() { await(_worker->close()); }

    // Runs fn(DbContext&) on the worker and waits for it, rethrowing its error.
    template <typename F> auto run(F&& fn) { return await(_worker->run(std::forward<F>(fn))); }

    db::DbWorker& worker() { return *_worker; }
    QString path() const { return _worker->path(); }

private:
    QTemporaryDir _dir;
    std::unique_ptr<db::DbWorker> _worker;
};

} // namespace tavlo::test
