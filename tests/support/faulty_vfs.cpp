/*
 * Puts a thin wrapper around the platform's SQLite VFS and makes it the default, so a test can
 * make chosen writes, syncs or truncates fail. Opening a file lays the wrapper's record and the
 * platform's file in one block that SQLite allocates, and the wrapper's I/O methods forward from
 * the first to the second. The three calls that can fail ask verdict() first, which counts them
 * under the mutex and compares the count with the rule failFrom() set. Open files point back to
 * the FaultyVfs, so every connection must be closed before it is destroyed.
 */
#include "support/faulty_vfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace tavlo::test {

namespace {

// `real` points further into the same SQLite-owned block, so nothing here allocates or frees it.
struct FaultyFile {
    sqlite3_file base; // first, so that SQLite's pointer is ours
    sqlite3_file* real;
    FaultyVfs* owner;
};

// Read and written without a lock: objects must not be made or destroyed on two threads at once.
FaultyVfs* current = nullptr;

// The wrapper's file is ours followed by the platform's, aligned as SQLite aligns its own.
constexpr size_t faultyHead = (sizeof(FaultyFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t)
    * alignof(std::max_align_t);

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<FaultyFile*>(f)->real;
}

} // namespace

// SQLite takes plain function pointers, so these are static and find their state through the file
// or through pAppData.
struct FaultyVfsHooks {
    static int fails(sqlite3_file* f, FaultyVfs::Op op)
    {
        return reinterpret_cast<FaultyFile*>(f)->owner->verdict(op);
    }

    static int close(sqlite3_file* f)
    {
        sqlite3_file* real = realOf(f);
        const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
        // A null pMethods marks a file as not open, so it is cleared whatever code the platform's
        // close gave.
        f->pMethods = nullptr;
        return rc;
    }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
    {
        return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
    {
        // A failing verdict returns before the platform is called, so none of the bytes reach the
        // file; it is not a partial write.
        if (const int code = fails(f, FaultyVfs::Op::write))
            return code;
        return realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        if (const int code = fails(f, FaultyVfs::Op::truncate))
            return code;
        return realOf(f)->pMethods->xTruncate(realOf(f), size);
    }
    static int sync(sqlite3_file* f, int flags)
    {
        // Data from earlier writes stays in the file when the sync fails; only the flush is
        // skipped.
        if (const int code = fails(f, FaultyVfs::Op::sync))
            return code;
        return realOf(f)->pMethods->xSync(realOf(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size)
    {
        return realOf(f)->pMethods->xFileSize(realOf(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
    static int unlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
    static int checkReserved(sqlite3_file* f, int* out)
    {
        return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg)
    {
        return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
    static int deviceCharacteristics(sqlite3_file* f)
    {
        return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
    {
        return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag)
    {
        return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
    }
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
    {
        // No memory map: every page is read through xRead, where the seam can see it.
        (void)f;
        (void)at;
        (void)n;
        *out = nullptr;
        // Success with a null pointer means "not mapped" to SQLite, not an error.
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    // A platform file of version 1 has no shared-memory methods to forward to, so its table leaves
    // them null. Version 2 gets the version 3 table as well: the extra fetch and unfetch are
    // answered here and need nothing from the platform. The tables are static because open files
    // keep pointers to them.
    static const sqlite3_io_methods* methods(int version)
    {
        static const sqlite3_io_methods v3 = { 3, &close, &read, &write, &truncate, &sync, &fileSize, &lock,
            &unlock, &checkReserved, &fileControl, &sectorSize, &deviceCharacteristics, &shmMap, &shmLock,
            &shmBarrier, &shmUnmap, &fetch, &unfetch };
        static const sqlite3_io_methods v1 = { 1, &close, &read, &write, &truncate, &sync, &fileSize, &lock,
            &unlock, &checkReserved, &fileControl, &sectorSize, &deviceCharacteristics, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr };
        return version >= 2 ? &v3 : &v1;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* owner = static_cast<FaultyVfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<FaultyFile*>(f);
        // SQLite may close a file whose pMethods is set even after a failed open, so this must be
        // null until the platform's file has methods.
        file->base.pMethods = nullptr;
        file->owner = owner;
        // Where pointers take 8 bytes and the strictest alignment is 16, the 24-byte record rounds
        // up to 32, and the platform's file starts at byte 32.
        file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + faultyHead);
        // Zeroed so that the pMethods test below holds even if the platform's open returns early.
        std::memset(file->real, 0, size_t(owner->_real->szOsFile));
        const int rc = owner->_real->xOpen(owner->_real, name, file->real, flags, outFlags);
        // Goes by the platform's pMethods and not by rc: a file that has them needs its xClose,
        // which SQLite can reach only through ours.
        if (file->real->pMethods)
            file->base.pMethods = methods(file->real->pMethods->iVersion);
        return rc;
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
    {
        // The platform's function gets its own VFS object, since pAppData in the copy is a
        // FaultyVfs it would misread.
        sqlite3_vfs* real = static_cast<FaultyVfs*>(vfs->pAppData)->_real;
        return real->xDelete(real, name, syncDir);
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
    {
        sqlite3_vfs* real = static_cast<FaultyVfs*>(vfs->pAppData)->_real;
        return real->xAccess(real, name, flags, out);
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out)
    {
        sqlite3_vfs* real = static_cast<FaultyVfs*>(vfs->pAppData)->_real;
        return real->xFullPathname(real, name, n, out);
    }
};

FaultyVfs::FaultyVfs()
{
    // Thrown before anything is registered, so the living object stays in force.
    if (current)
        throw std::logic_error("one FaultyVfs at a time");
    _real = sqlite3_vfs_find(nullptr);
    // A copy, so every entry not replaced below stays the platform's.
    _vfs = new sqlite3_vfs(*_real);
    // SQLite allocates this many bytes per file, so it must cover the head and the platform's
    // part.
    _vfs->szOsFile = int(faultyHead) + _real->szOsFile;
    _vfs->zName = "tavlo-faulty";
    _vfs->pAppData = this;
    _vfs->pNext = nullptr;
    _vfs->xOpen = &FaultyVfsHooks::open;
    _vfs->xDelete = &FaultyVfsHooks::remove;
    _vfs->xAccess = &FaultyVfsHooks::access;
    _vfs->xFullPathname = &FaultyVfsHooks::fullPathname;
    current = this;
    // Comes last, because from here on any open may call the hooks.
    sqlite3_vfs_register(_vfs, 1);
}

FaultyVfs::~FaultyVfs()
{
    // SQLite keeps the pointer and not a copy, so the VFS leaves its list before it is deleted;
    // the platform's is then made the default again.
    sqlite3_vfs_unregister(_vfs);
    sqlite3_vfs_register(_real, 1);
    delete _vfs;
    current = nullptr;
}

// Restarts the counts of all operations but replaces only the rule of `op`; rules set earlier for
// others stay and count from now too. With nth 3, calls 1 and 2 pass and 3, 4, 5 fail; with
// `once`, only 3 fails.
void FaultyVfs::failFrom(Op op, int nth, int code, bool once)
{
    std::lock_guard lock(_mutex);
    _rules[int(op)] = { nth, code, once };
    for (int& n : _calls)
        n = 0;
    _failed = 0;
}

// Leaves _failed as it is, so a test can still read how many calls failed after healing.
void FaultyVfs::heal()
{
    std::lock_guard lock(_mutex);
    for (Rule& rule : _rules)
        rule = {};
    for (int& n : _calls)
        n = 0;
}

int FaultyVfs::calls(Op op) const
{
    std::lock_guard lock(_mutex);
    return _calls[int(op)];
}

int FaultyVfs::failed() const
{
    std::lock_guard lock(_mutex);
    return _failed;
}

int FaultyVfs::verdict(Op op)
{
    std::lock_guard lock(_mutex);
    // Counted before the comparison, so the first call is number 1, and failed calls count too.
    const int call = ++_calls[int(op)];
    const Rule& rule = _rules[int(op)];
    if (rule.nth <= 0 || call < rule.nth || (rule.once && call != rule.nth))
        return SQLITE_OK;
    ++_failed;
    if (rule.code)
        return rule.code;
    switch (op) {
    case Op::write:
        return SQLITE_IOERR_WRITE;
    case Op::sync:
        return SQLITE_IOERR_FSYNC;
    case Op::truncate:
        return SQLITE_IOERR_TRUNCATE;
    }
    return SQLITE_IOERR;
}

} // namespace tavlo::test
