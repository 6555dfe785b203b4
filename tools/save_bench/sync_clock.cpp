/*
 * Puts a timing layer between SQLite and the system's own file layer. `install` copies the default
 * layer's table, replaces its calls with forwards and registers the copy as the new default. From
 * then on `xOpen` gives each file a wrapper whose method table passes the calls on to the real
 * file placed behind it. Only writes and syncs of files opened as write-ahead logs are clocked,
 * into counters shared by all connections of the process; `now` reads them, and a caller subtracts
 * two readings to get the time spent between them.
 */
#include "tools/save_bench/sync_clock.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sync_clock {

namespace {

// Atomic because connections on different threads add to them. They are never reset, so only
// differences mean anything: 2,000,000 before and 5,500,000 after is 3.5 ms.
std::atomic<std::int64_t> walWriteNs { 0 };
std::atomic<std::int64_t> walSyncNs { 0 };
std::atomic<std::int64_t> walSyncs { 0 };

sqlite3_vfs* realVfs = nullptr;

// The file as the system's layer opened it, right behind this header.
struct ClockFile {
    // Must stay the first member: SQLite holds a pointer to it, and `of` casts that pointer back
    // to the whole wrapper.
    sqlite3_file base;
    bool wal;
    // The real file starts one ClockFile past `this`, in the extra room that `szOsFile` asks
    // SQLite to allocate.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ClockFile* of(sqlite3_file* f)
{
    return reinterpret_cast<ClockFile*>(f);
}

std::int64_t nowNs()
{
    // A steady clock, so a change of the system's time during a write cannot distort the
    // difference.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = of(f)->real();
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at)
{
    return of(f)->real()->pMethods->xRead(of(f)->real(), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    const std::int64_t start = nowNs();
    const int rc = of(f)->real()->pMethods->xWrite(of(f)->real(), p, n, at);
    // Time is added whether or not the write succeeded. Writes to other files, such as a
    // checkpoint's into the database, are left out and so land in a Save's rest.
    if (of(f)->wal)
        walWriteNs += nowNs() - start;
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags)
{
    const std::int64_t start = nowNs();
    const int rc = of(f)->real()->pMethods->xSync(of(f)->real(), flags);
    if (of(f)->wal) {
        walSyncNs += nowNs() - start;
        ++walSyncs;
    }
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}
int xLock(sqlite3_file* f, int lock)
{
    return of(f)->real()->pMethods->xLock(of(f)->real(), lock);
}
int xUnlock(sqlite3_file* f, int lock)
{
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return of(f)->real()->pMethods->xFetch(of(f)->real(), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return of(f)->real()->pMethods->xUnfetch(of(f)->real(), at, p);
}

const sqlite3_io_methods methods = { 3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap, xFetch, xUnfetch };

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    ClockFile* file = of(f);
    // Noted once at opening, as later calls on the file do not carry the open flags.
    file->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = realVfs->xOpen(realVfs, name, file->real(), flags, outFlags);
    // SQLite calls xClose after a failed open too if the methods are set, so this mirrors what the
    // real layer left: null there means null here.
    file->base.pMethods = file->real()->pMethods ? &methods : nullptr;
    return rc;
}

sqlite3_vfs clockVfs;

} // namespace

void install()
{
    // Taken before the registration below. Call `install` once only: a second call would find
    // `clockVfs` as the default and make it forward to itself.
    realVfs = sqlite3_vfs_find(nullptr);
    if (!realVfs) {
        std::fprintf(stderr, "no file layer to time\n");
        std::exit(2);
    }
    clockVfs = *realVfs;
    clockVfs.pNext = nullptr;
    clockVfs.zName = "timed-sync";
    // SQLite allocates this many bytes per open file: with a 16-byte header and a real file of
    // 120, 136.
    clockVfs.szOsFile = int(sizeof(ClockFile)) + realVfs->szOsFile;
    clockVfs.xOpen = xOpen;
    // The rest works on the real layer's own data, which these calls pass through unchanged.
    clockVfs.xDelete = [](sqlite3_vfs*, const char* n, int d) { return realVfs->xDelete(realVfs, n, d); };
    clockVfs.xAccess
        = [](sqlite3_vfs*, const char* n, int f, int* o) { return realVfs->xAccess(realVfs, n, f, o); };
    clockVfs.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
        return realVfs->xFullPathname(realVfs, n, size, out);
    };
    clockVfs.xDlOpen = [](sqlite3_vfs*, const char* n) { return realVfs->xDlOpen(realVfs, n); };
    clockVfs.xDlError = [](sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); };
    clockVfs.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return realVfs->xDlSym(realVfs, h, s); };
    clockVfs.xDlClose = [](sqlite3_vfs*, void* h) { realVfs->xDlClose(realVfs, h); };
    clockVfs.xRandomness
        = [](sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); };
    clockVfs.xSleep = [](sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); };
    clockVfs.xCurrentTime = [](sqlite3_vfs*, double* t) { return realVfs->xCurrentTime(realVfs, t); };
    clockVfs.xGetLastError
        = [](sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError(realVfs, n, out); };
    clockVfs.xCurrentTimeInt64
        = [](sqlite3_vfs*, sqlite3_int64* t) { return realVfs->xCurrentTimeInt64(realVfs, t); };
    clockVfs.xSetSystemCall = [](sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) {
        return realVfs->xSetSystemCall(realVfs, n, p);
    };
    clockVfs.xGetSystemCall = [](sqlite3_vfs*, const char* n) { return realVfs->xGetSystemCall(realVfs, n); };
    clockVfs.xNextSystemCall
        = [](sqlite3_vfs*, const char* n) { return realVfs->xNextSystemCall(realVfs, n); };
    // The 1 makes it the default. SQLite keeps the pointer, hence the static `clockVfs`.
    if (sqlite3_vfs_register(&clockVfs, 1) != SQLITE_OK) {
        std::fprintf(stderr, "the timed file layer could not be installed\n");
        std::exit(2);
    }
}

Totals now()
{
    // Three separate loads, not one snapshot: a write ending on another thread may fall between
    // them.
    return { walWriteNs.load(), walSyncNs.load(), walSyncs.load() };
}

} // namespace sync_clock
