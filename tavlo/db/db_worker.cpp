#include "tavlo/db/db_worker.h"

#include "tavlo/db/file_access.h"
#include "tavlo/db/file_connection.h"
#include "tavlo/db/log_checkpointer.h"
#include "tavlo/db/snapshot_copy.h"

#include "tavlo/db/outside_commits.h"
#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/set_aside.h"
#include "tavlo/db/side_connection.h"
#include "tavlo/db/wal_record.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <sqlite3.h>

namespace tavlo::db {

DbWorker::DbWorker(QString path, DbMigration migration, QObject* parent)
    : QObject(parent)
    , _path(std::move(path))
    , _migration(std::move(migration))
    , _copies(std::make_unique<SnapshotCopies>(_path))
    , _outside(std::make_unique<OutsideCommits>())
{
    _thread = std::thread([this] { loop(); });
}

DbWorker::~DbWorker()
{
    close();
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

bool DbWorker::isClosed() const
{
    std::lock_guard lock(_mutex);
    return _closing;
}

void DbWorker::submit(Job job)
{
    {
        std::lock_guard lock(_mutex);
        if (!_closing) {
            _jobs.push_back({ std::move(job), true });
            _wake.notify_one();
            return;
        }
    }
    // Closed: the job fails at once, without touching the finished connection.
    job(nullptr, nullptr);
}

QFuture<void> DbWorker::close()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    std::lock_guard lock(_mutex);
    if (_closing) {
        promise->finish();
        return future;
    }
    _closing = true;
    _jobs.push_back({ [this, promise](DbContext*, std::exception_ptr) {
                         closeConnection();
                         promise->finish();
                     },
        false });
    _wake.notify_one();
    return future;
}

QFuture<void> DbWorker::copyTo(const QString& target)
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> out = done->future();
    done->start();
    // The copy starts between jobs: the worker waits only until its snapshot is taken.
    run([this, target, done](DbContext&) {
        _copies->start(target, done);
    }).then([done](QFuture<void> started) {
        try {
            started.waitForFinished();
        } catch (...) {
            // Closed, or the open failed: the copy never started.
            done->setException(std::current_exception());
            done->finish();
        }
    });
    return out;
}

void DbWorker::setIdleStep(IdleStep step)
{
    std::lock_guard lock(_mutex);
    _idleStep = std::move(step);
}

void DbWorker::holdIdleSteps(bool held)
{
    {
        std::lock_guard lock(_mutex);
        _idleHeld = held;
    }
    _wake.notify_all();
}

QFuture<void> DbWorker::idleStepsDone()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    {
        std::lock_guard lock(_mutex);
        if (_idleState != IdleState::Ended) {
            _idleWaiters.push_back(std::move(promise));
            return future;
        }
    }
    promise->finish();
    return future;
}

void DbWorker::endIdleSteps()
{
    std::vector<std::shared_ptr<QPromise<void>>> waiters;
    {
        std::lock_guard lock(_mutex);
        _idleState = IdleState::Ended;
        waiters.swap(_idleWaiters);
    }
    for (const auto& waiter : waiters)
        waiter->finish();
}

void DbWorker::runIdleStep()
{
    bool more = false;
    const sqlite3_int64 changes = sqlite3_total_changes64(_handle);
    // Another connection's write lock fails the step at once instead of holding the queue.
    sqlite3_busy_timeout(_handle, 0);
    try {
        more = _idleStep(*_context, [this] {
            std::lock_guard lock(_mutex);
            return !_jobs.empty() || _stop;
        });
    } catch (...) {
        // The work is only ever ahead of need: what it did not do is done when it is needed.
        more = false;
    }
    sqlite3_busy_timeout(_handle, busyTimeoutMs);
    if (_checkpointer && sqlite3_total_changes64(_handle) != changes)
        _checkpointer->wake();
    _outside->note(_handle);
    if (!more)
        endIdleSteps();
}

void DbWorker::loop()
{
    for (;;) {
        QueuedJob job;
        bool idle = false;
        {
            std::unique_lock lock(_mutex);
            const auto idleDue
                = [this] { return _idleState == IdleState::Running && !_idleHeld && !_closing; };
            _wake.wait(lock, [&] { return _stop || !_jobs.empty() || idleDue(); });
            if (!_jobs.empty()) {
                job = std::move(_jobs.front());
                _jobs.pop_front();
            } else if (_stop) {
                break;
            } else {
                idle = true;
            }
        }
        if (idle) {
            runIdleStep();
            continue;
        }
        std::exception_ptr openError;
        if (!_context && job.opens) {
            try {
                openConnection();
            } catch (...) {
                openError = std::current_exception();
            }
        }
        if (_context && _walRecord && !_checkpointer)
            _checkpointer = std::make_unique<LogCheckpointer>(_path, *_walRecord);
        const sqlite3_int64 changes = _handle ? sqlite3_total_changes64(_handle) : 0;
        _copies->jobStarted();
        job.fn(_context.get(), openError);
        const bool wrote = _handle && sqlite3_total_changes64(_handle) != changes;
        _copies->jobEnded(wrote);
        if (_checkpointer && wrote)
            _checkpointer->wake();
        if (_context)
            _outside->note(_handle);
    }
    closeConnection();
}

void DbWorker::useDurableJournal(DbContext& context)
{
    // Set only once the file is known to be this program's (a newer or foreign file is left as it
    // is). WAL with a sync at every commit: a committed post survives a power cut, as with the
    // rollback journal, at one sync per commit instead of about three. The mode stays with the file;
    // closing the last connection folds the -wal file back into it and deletes it.
    context.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    context.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    // After a large write (an import) the -wal file shrinks back to this at each checkpoint.
    context.scalar(QStringLiteral("PRAGMA journal_size_limit = 16777216"));
    // The log is folded back on a connection of its own once writes pause (LogCheckpointer), so a
    // commit does not wait for it; a commit checkpoints only past this bound, when writes never pause.
    context.scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 10000"));
}

void DbWorker::announce(const QSet<QString>& tables, const DbContext::ChangedKeys& keys)
{
    emit committed(tables, keys);
    emit tablesUpdated(tables);
}

QString DbWorker::keptAsideAtOpen() const
{
    std::lock_guard lock(_mutex);
    return _keptAside;
}

bool DbWorker::ownLogAtOpen() const
{
    std::lock_guard lock(_mutex);
    return _ownLog;
}

std::optional<qint64> DbWorker::outsideCommitsSeen() const
{
    return _outside->seen();
}

qint64 DbWorker::noteOutsideCommits(DbContext& context)
{
    return _outside->note(context.handle());
}

bool DbWorker::readOnlyAtOpen() const
{
    std::lock_guard lock(_mutex);
    return _readOnly;
}

void DbWorker::openConnection()
{
    // SQLite folds a -wal or hot -journal lying beside the file into it at the first read, whoever
    // wrote it (a file copied in over a stale one takes the old file's log as its own). The log the
    // last run here left when it ended without closing is the file's own: SQLite recovers it. Any
    // other -wal goes aside, its -shm with it, beside a copy of the file, and the file opens
    // without them: no byte of either is lost, and none is played onto a file it is not of.
    // A folder this user may not write (SQLite cannot make the log there): the file is read as it
    // lies, for reading only, and said so; a log there is read only when it is the file's own.
    const bool fileThere = QFileInfo(_path).isFile();
    const bool folderReadOnly = fileThere && !file_access::writable(QFileInfo(_path).absolutePath());
    bool readWithLog = false;
    QString keptAside;
    if (_migration.targetVersion > 0 && SetAside::strayLog(_path)) {
        const bool journal = QFileInfo(_path + QStringLiteral("-journal")).size() > 0;
        if (WalRecord::isOwnLog(_path)) {
            std::lock_guard lock(_mutex);
            _ownLog = true;
            readWithLog = QFileInfo::exists(_path + QStringLiteral("-shm"));
        } else if (!folderReadOnly && (journal || WalRecord::holdsCommit(_path))) {
            keptAside = SetAside::keepStrayLog(_path, QDateTime::currentDateTime());
            std::lock_guard lock(_mutex);
            _keptAside = keptAside;
        }
    }
    sqlite3* handle = nullptr;
    if (folderReadOnly && !readWithLog) {
        // Without a log and its index SQLite reads a WAL file only as one nobody changes.
        const QByteArray uri = QUrl::fromLocalFile(_path).toEncoded() + "?immutable=1";
        handle = openSqlite(
            QString::fromUtf8(uri), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    } else if (folderReadOnly) {
        handle = openSqlite(_path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    } else {
        handle = openSqlite(_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    }
    const bool readOnly = folderReadOnly || sqlite3_db_readonly(handle, "main") == 1
        || (QFileInfo(_path).isFile() && !file_access::writable(_path));
    {
        // Said at the start: reading goes on, every save would fail.
        std::lock_guard lock(_mutex);
        _readOnly = readOnly;
    }
    // A write that meets another process's write waits for it instead of failing at once.
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    auto context = std::make_unique<DbContext>(
        handle, _path, [this, handle](const QSet<QString>& tables, const DbContext::ChangedKeys& keys) {
            // Noted before the notice goes: the kept answers it reaches take the commit as seen.
            _outside->note(handle);
            QMetaObject::invokeMethod(
                this, [this, tables, keys] { announce(tables, keys); }, Qt::QueuedConnection);
        });
    try {
        context->setNoticesEnabled(false);
        // Reads only: a transaction takes no write lock, which the file refuses.
        context->setReadOnly(readOnly);
        // The page cache stays at SQLite's 2 MB: measured against 16 MB it reads the catalogue and
        // the year no slower, the file's pages being in the system's cache anyway, and holds 14 MB less.
        if (_migration.targetVersion > 0) {
            const int stored = context->userVersion();
            if (stored == 0) {
                // A first open is all or nothing: cut off half way, it leaves the file as it found it.
                context->transaction([&] {
                    if (_migration.create)
                        _migration.create(*context);
                    if (_migration.beforeOpen)
                        _migration.beforeOpen(*context);
                    context->setUserVersion(_migration.targetVersion);
                });
            } else if (stored != _migration.targetVersion) {
                if (_migration.upgrade)
                    _migration.upgrade(*context, stored, _migration.targetVersion);
            }
            if (stored != 0) {
                if (_migration.beforeOpen)
                    _migration.beforeOpen(*context);
                if (stored != _migration.targetVersion)
                    context->setUserVersion(_migration.targetVersion);
            }
        }
        if (_migration.targetVersion > 0 && !readOnly) {
            useDurableJournal(*context);
            if (context->scalar(QStringLiteral("PRAGMA journal_mode")).toText() == QLatin1String("wal")) {
                // Each commit moves the file's first page, and the open's own write begins the log
                // here, so that the record knows the log by its header before any of the shop's
                // work goes into it: a log the record has not seen is never taken as the file's.
                // The file's own identity, drawn once, sits in that first page too: two shops
                // begun alike (the same rows, the same number of commits) still differ there.
                qint32 identity = qint32(context->scalar(QStringLiteral("PRAGMA application_id")).toInt());
                while (identity == 0)
                    identity = qint32(QRandomGenerator::system()->generate());
                context->execute(QStringLiteral("PRAGMA application_id = %1").arg(identity));
                context->setFirstPageInEachCommit(true);
            }
            _walRecord = std::make_unique<WalRecord>(_path);
            _walRecord->follow(
                handle, int(context->scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt()));
            if (context->scalar(QStringLiteral("PRAGMA journal_mode")).toText() == QLatin1String("wal"))
                _outside->attach(handle);
        }
        context->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        context->setNoticesEnabled(true);
    } catch (const ForeignDatabaseError& foreign) {
        _outside->detach();
        context.reset();
        sqlite3_close_v2(handle);
        forgetWalRecord();
        if (keptAside.isEmpty())
            throw;
        throw ForeignDatabaseError(foreign.path(), foreign.foreignTables(), keptAside);
    } catch (...) {
        _outside->detach();
        context.reset();
        sqlite3_close_v2(handle);
        forgetWalRecord();
        throw;
    }
    _handle = handle;
    _context = std::move(context);
    _outside->note(handle);
    bool idle = false;
    {
        std::lock_guard lock(_mutex);
        idle = _idleStep && !readOnly && _idleState == IdleState::BeforeOpen;
        if (idle)
            _idleState = IdleState::Running;
    }
    if (!idle)
        endIdleSteps();
}

void DbWorker::closeConnection()
{
    _outside->detach();
    // The worker's connection closes last, so that it folds the log back and removes it.
    _copies->waitAll();
    _checkpointer.reset();
    _context.reset();
    // The last connection's close checkpoints the log into the file.
    if (_handle && _walRecord)
        _walRecord->beforeCheckpoint();
    if (_handle) {
        sqlite3_close_v2(_handle);
        _handle = nullptr;
    }
    // Another connection (a running copy of the program) held the file, so the close left its log
    // as it was: the record says so again, without the mark of a checkpoint that never ran.
    if (_walRecord && QFileInfo(_path + QStringLiteral("-wal")).size() > 0)
        _walRecord->update();
    forgetWalRecord();
    endIdleSteps();
}

void DbWorker::forgetWalRecord()
{
    if (_walRecord)
        _walRecord->forgetIfLogGone();
    _walRecord.reset();
}

} // namespace tavlo::db
