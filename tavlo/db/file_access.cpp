/*
 * Answers whether a path may be written: a probe held in one process-wide slot behind a mutex
 * decides when it is set, the operating system otherwise.
 */
#include "tavlo/db/file_access.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <mutex>

namespace tavlo::db::file_access {

namespace {

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

Probe& probe()
{
    static Probe p;
    return p;
}

bool systemWritable(const QString& path)
{
#ifdef Q_OS_WIN
    return ::_waccess(reinterpret_cast<const wchar_t*>(path.utf16()), 2) == 0;
#else
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#endif
}

} // namespace

bool writable(const QString& path)
{
    // Copied under the lock but called after it is released, so a probe may itself call setProbe
    // without a deadlock.
    Probe p;
    {
        std::lock_guard lock(guard());
        p = probe();
    }
    return p ? p(path) : systemWritable(path);
}

void setProbe(Probe p)
{
    std::lock_guard lock(guard());
    probe() = std::move(p);
}

} // namespace tavlo::db::file_access
