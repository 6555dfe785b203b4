#pragma once

#include "tavlo/db/app_error.h"
#include "tavlo/db/db_context.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavlo::db {

class LogCheckpointer;
class SnapshotCopies;
class OutsideCommits;
class WalRecord;

// The steps that bring a file to the schema version the program reads. They run on the worker
// before the first statement of a connection: `create` when the stored version is 0, `upgrade`
// (stored, target) when it differs from the target, then `beforeOpen` at every open. The stored
// version is written only once all of them succeeded. The first open of a file (stored version 0)
// runs `create`, `beforeOpen` and the version write in one transaction.
struct DbMigration {
    int targetVersion = 0; // 0: no migration, the file is used as it is
    std::function<void(DbContext&)> create;
    std::function<void(DbContext&, int from, int to)> upgrade;
    std::function<void(DbContext&)> beforeOpen;
};

// Owns the one SQLite connection and the one thread it is used on. Jobs run in the order they
// were submitted, from any thread; their results and errors come back as futures, errors with
// their C++ type intact. The object itself lives on the UI thread, where it sends its
// table-update notices.
class DbWorker : public QObject {
    Q_OBJECT
public:
    // How long a statement waits for another connection's lock before it fails with "busy".
    static constexpr int busyTimeoutMs = 5000;

    explicit DbWorker(QString path, DbMigration migration = {}, QObject* parent = nullptr);
    ~DbWorker() override;

    const QString& path() const { return _path; }

    // Runs fn(DbContext&) on the worker. The connection opens (and migrates) lazily before the
    // first job; a failure there is that job's failure, and the next job tries again.
    template <typename F> auto run(F&& fn) -> QFuture<std::invoke_result_t<F, DbContext&>>
    {
        using R = std::invoke_result_t<F, DbContext&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        submit([promise, fn = std::forward<F>(fn)](DbContext* ctx, std::exception_ptr openError) mutable {
            try {
                if (openError)
                    std::rethrow_exception(openError);
                if (!ctx)
                    throw DatabaseClosedError();
                if constexpr (std::is_void_v<R>) {
                    fn(*ctx);
                } else {
                    promise->addResult(fn(*ctx));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Runs fn(DbContext&) inside one transaction on the worker.
    template <typename F> auto transaction(F&& fn) -> QFuture<std::invoke_result_t<F, DbContext&>>
    {
        return run([fn = std::forward<F>(fn)](
                       DbContext& ctx) mutable { return ctx.transaction([&] { return fn(ctx); }); });
    }

    // A copy of the file at `target` (SQLite's VACUUM INTO; a file there is replaced once the copy
    // is whole), read on a connection of its own while the worker goes on with later jobs. It holds
    // every commit of the jobs submitted before it and none of those after.
    QFuture<void> copyTo(const QString& target);

    // Work the worker does on its own while no job waits, once its connection is open: `step`
    // runs again each time the queue is empty, until it answers false (nothing left) or fails; it
    // ends its turn soon after `jobWaiting` turns true, so a job waits at most for the statement
    // under way and a commit. A step waits for no other connection's lock. Set it before the first
    // job; a file opened for reading only gets none.
    using IdleStep = std::function<bool(DbContext&, const std::function<bool()>& jobWaiting)>;
    void setIdleStep(IdleStep step);
    // Held, no step runs until let go (for the state before them). Any thread.
    void holdIdleSteps(bool held);
    // Answers once the steps have nothing left or failed, or the worker closed; before the first
    // job, once the connection has opened and they have run. Any thread.
    QFuture<void> idleStepsDone();

    // Closes the connection once the jobs already queued have run. Every later call fails with
    // DatabaseClosedError.
    QFuture<void> close();
    bool isClosed() const;

    // The set (db::SetAside) that an open made of the file and a stray log beside it; empty when
    // no open found one. Read it once the open's job has answered.
    QString keptAsideAtOpen() const;
    // The open found the log the last connection here left when its run ended without closing,
    // and let SQLite recover it. Read it once the open's job has answered.
    bool ownLogAtOpen() const;
    // The file opened for reading only: this user may not write it.
    bool readOnlyAtOpen() const;

    // The commits other connections made on the file, counted as the worker last saw them, while
    // nobody has committed since; none when someone may have. Any thread.
    std::optional<qint64> outsideCommitsSeen() const;
    // The same, read again where need be: inside a job only.
    qint64 noteOutsideCommits(DbContext& context);

    // Sends a commit's notices on the UI thread: committed, then tablesUpdated. The worker calls it
    // after each commit; a test may call it to stand for one.
    void announce(const QSet<QString>& tables, const DbContext::ChangedKeys& keys = nullptr);

signals:
    // After each commit (or each write outside a transaction), first: the tables it wrote and, when
    // the commit wrote the table whose keys the connection follows (DbContext::followKeys) and they
    // are known, the keys it changed there (else null). The kept answers (stock levels, catalogue,
    // memo) follow this one: all its slots have run before tablesUpdated goes out, so whoever
    // re-asks on tablesUpdated, connected in whatever order, gets answers that carry the write.
    void committed(const QSet<QString>& tables, const tavlo::db::DbContext::ChangedKeys& keys);
    // Right after committed: the tables the commit wrote. Streams and screens follow this one.
    void tablesUpdated(const QSet<QString>& tables);

private:
    // A job gets the open connection, or none and the reason (closed, or the open failed).
    using Job = std::function<void(DbContext*, std::exception_ptr)>;
    struct QueuedJob {
        Job fn;
        bool opens = true; // whether the connection must be open for it
    };
    void submit(Job job);
    void loop();
    void openConnection();
    // The journal mode and sync level of the program's own file.
    static void useDurableJournal(DbContext& context);
    void closeConnection();
    // One turn of the idle step; the steps end when it answers false or fails.
    void runIdleStep();
    void endIdleSteps();
    // Drops the record of the log once the closed connection's log is gone.
    void forgetWalRecord();

    QString _path;
    DbMigration _migration;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<QueuedJob> _jobs;
    bool _closing = false;
    bool _stop = false;
    QString _keptAside;
    bool _ownLog = false;
    bool _readOnly = false;
    // The idle steps: set before the first job; the rest under the mutex.
    IdleStep _idleStep;
    enum class IdleState { BeforeOpen, Running, Ended };
    IdleState _idleState = IdleState::BeforeOpen;
    bool _idleHeld = false;
    std::vector<std::shared_ptr<QPromise<void>>> _idleWaiters;
    std::unique_ptr<WalRecord> _walRecord; // the worker thread's alone
    std::unique_ptr<SnapshotCopies> _copies;
    const std::unique_ptr<OutsideCommits> _outside;
    std::thread _thread;

    // Touched by the worker thread only.
    struct sqlite3* _handle = nullptr;
    std::unique_ptr<DbContext> _context;
    std::unique_ptr<LogCheckpointer> _checkpointer;
};

} // namespace tavlo::db
