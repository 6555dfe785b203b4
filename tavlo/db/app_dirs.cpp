/*
 * Settles the program's data folder from an override held in memory or, when that is empty, from
 * the platform's location. The override is shared state, so both its reader and its writer take
 * the same mutex.
 */
#include "tavlo/db/app_dirs.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace tavlo::db {

namespace {
std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}
// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
QString& overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString AppDirs::supportDir()
{
    QString dir;
    {
        // Held just for the copy, so the folder is created outside the lock.
        std::lock_guard lock(overrideMutex());
        dir = overrideDir();
    }
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}

void AppDirs::setSupportDir(const QString& dir)
{
    std::lock_guard lock(overrideMutex());
    overrideDir() = dir;
}

QString AppDirs::databaseFile()
{
    // Goes through supportDir(), so asking for the path also tries to create the folder.
    return QDir(supportDir()).filePath(QStringLiteral("tavlo.sqlite"));
}

} // namespace tavlo::db
