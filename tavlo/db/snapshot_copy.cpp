#include "tavlo/db/snapshot_copy.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/db/side_connection.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavlo::db {

namespace {

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex holdMutex;
std::function<void()> holdForTests;

void removeOrFail(const QString& file)
{
    if (QFile::exists(file) && !QFile::remove(file))
        throw AppError(QStringLiteral("Could not replace the file %1").arg(file));
}

// Told by the copy's connection, every few steps, once its read transaction is open.
struct SnapshotWatch {
    sqlite3* handle = nullptr;
    std::function<void()> taken;
    bool told = false;
    QString part;
#ifdef Q_OS_LINUX
    SnapshotCopies::Pace* pace = nullptr;
    int partFd = -1;
    int flushError = 0; // errno of a sync of the copy that failed
    QElapsedTimer sinceLook;

    ~SnapshotWatch()
    {
        if (partFd >= 0)
            ::close(partFd);
    }

    off_t syncedTo = 0; // the copy's bytes known on the disk

    // The copy's pages go to the disk a megabyte at a time as it is written, each chunk synced
    // before the next: a sync pays for every byte sent to the disk since the one before, so pages
    // sent ahead and left unsynced, or the whole file synced at its end, are paid by the Saves'
    // syncs that come meanwhile. A chunk goes between the worker's jobs, and while Saves come the
    // copy then rests as long as its sync took, leaving the disk free for them half the time.
    void writeBack()
    {
        constexpr off_t chunk = off_t(1) << 20;
        if (flushError != 0 || (sinceLook.isValid() && sinceLook.elapsed() < 1))
            return;
        sinceLook.start();
        if (partFd < 0)
            partFd = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st { };
        if (partFd < 0 || ::fstat(partFd, &st) != 0 || st.st_size - syncedTo < chunk)
            return;
        pace->waitForIdle(std::chrono::milliseconds(20));
        QElapsedTimer took;
        took.start();
        if (::fdatasync(partFd) != 0) {
            flushError = errno;
            return;
        }
        syncedTo = st.st_size;
        if (pace->wroteWithin(std::chrono::milliseconds(1000)))
            std::this_thread::sleep_for(
                std::chrono::nanoseconds(std::min<qint64>(took.nsecsElapsed(), 100'000'000)));
    }

    void failIfUnsynced() const
    {
        if (flushError != 0)
            throw AppError(QStringLiteral("Could not write %1: %2")
                               .arg(part, QString::fromLocal8Bit(std::strerror(flushError))));
    }
#else
    void writeBack() { }
    void failIfUnsynced() const { }
#endif

    void tell()
    {
        if (told)
            return;
        told = true;
        taken();
    }

    static int onProgress(void* self)
    {
        auto* watch = static_cast<SnapshotWatch*>(self);
        if (watch->told) {
            watch->writeBack();
            return 0;
        }
        // VACUUM INTO begins its transaction, then reads the file in it: the attach of its target
        // before that reads the file in a statement of its own.
        if (sqlite3_get_autocommit(watch->handle)
            || sqlite3_txn_state(watch->handle, "main") == SQLITE_TXN_NONE)
            return 0;
        watch->tell();
        std::function<void()> hold;
        {
            std::lock_guard lock(holdMutex);
            hold = holdForTests;
        }
        if (hold)
            hold();
        return 0;
    }
};

} // namespace

SnapshotCopies::SnapshotCopies(QString file)
    : _file(std::move(file))
{
}

SnapshotCopies::~SnapshotCopies()
{
    waitAll();
}

void SnapshotCopies::Pace::waitForIdle(std::chrono::milliseconds longest)
{
    std::unique_lock lock(mutex);
    const auto waitFor = [&]() -> std::int64_t {
        if (jobs.load() == 0)
            return 0;
        return jobStart.load() + std::chrono::nanoseconds(longest).count() - steadyNs();
    };
    for (std::int64_t left = waitFor(); left > 0; left = waitFor())
        idle.wait_for(lock, std::chrono::nanoseconds(left));
}

bool SnapshotCopies::Pace::wroteWithin(std::chrono::milliseconds within) const
{
    const std::int64_t last = lastWrite.load();
    return last != 0 && steadyNs() - last < std::chrono::nanoseconds(within).count();
}

void SnapshotCopies::jobStarted()
{
    _pace.jobStart = steadyNs();
    ++_pace.jobs;
}

void SnapshotCopies::jobEnded(bool wrote)
{
    if (wrote)
        _pace.lastWrite = steadyNs();
    {
        std::lock_guard lock(_pace.mutex);
        --_pace.jobs;
    }
    _pace.idle.notify_all();
}

void SnapshotCopies::setHoldForTests(std::function<void()> hold)
{
    std::lock_guard lock(holdMutex);
    holdForTests = std::move(hold);
}

void SnapshotCopies::start(const QString& target, std::shared_ptr<QPromise<void>> done)
{
    std::unique_lock lock(_mutex);
    joinEnded();
    _snapshotTaken = false;
    Run& run = _runs.emplace_back();
    run.thread = std::thread([this, target, runPtr = &run, done] { copy(target, runPtr, done); });
    _changed.wait(lock, [this] { return _snapshotTaken; });
}

void SnapshotCopies::waitAll()
{
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] {
        for (const Run& run : _runs) {
            if (!run.ended)
                return false;
        }
        return true;
    });
    joinEnded();
}

void SnapshotCopies::joinEnded()
{
    for (auto it = _runs.begin(); it != _runs.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        it->thread.join();
        it = _runs.erase(it);
    }
}

void SnapshotCopies::copy(const QString& target, Run* run, std::shared_ptr<QPromise<void>> done)
{
    auto taken = [this] {
        {
            std::lock_guard lock(_mutex);
            _snapshotTaken = true;
        }
        _changed.notify_all();
    };
    // The copy is written beside the target and renamed over it once whole, so an interrupted
    // copy never stands under the target's name and the older copy stays until then. SQLite writes
    // it through a journal of its own, "<part>-journal", which a crash leaves behind; it goes with
    // the part it belonged to. A -wal or -shm left beside an older copy of the target's name would
    // be read into the new copy as its own when it is opened: they go with the file they belonged to.
    const QString part = target + QStringLiteral(".part");
    const QString partJournal = part + QStringLiteral("-journal");
    SnapshotWatch watch;
    watch.taken = taken;
    watch.part = part;
#ifdef Q_OS_LINUX
    watch.pace = &_pace;
#endif
    try {
        for (const QString& suffix :
            { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") })
            removeOrFail(target + suffix);
        removeOrFail(part);
        removeOrFail(partJournal);
        {
            SideConnection connection(_file);
            const QString sql = QStringLiteral("VACUUM INTO ?");
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(connection.handle(), "VACUUM INTO ?", -1, &statement, nullptr)
                != SQLITE_OK)
                connection.fail(sql);
            // Watched once prepared: reading the schema opens and ends a read of its own.
            watch.handle = connection.handle();
            sqlite3_progress_handler(connection.handle(), 64, &SnapshotWatch::onProgress, &watch);
            // Bound, so that no path can break out of the statement.
            const QByteArray name = part.toUtf8();
            sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(statement);
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE)
                connection.fail(sql);
        }
        watch.failIfUnsynced();
        watch.tell();
        replaceFileAtomically(part, target);
    } catch (...) {
        watch.tell();
        QFile::remove(part);
        QFile::remove(partJournal);
        done->setException(std::current_exception());
    }
    done->finish();
    {
        std::lock_guard lock(_mutex);
        run->ended = true;
    }
    _changed.notify_all();
}

} // namespace tavlo::db
