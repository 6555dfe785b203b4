/*
 * Picks the folder from the environment if it passes isOwnerOnlyDir, else makes or reuses one in
 * the temporary folder and puts it through the same check. A refused XDG_RUNTIME_DIR leaves its
 * reason in `why` even when the second folder is returned, so callers must judge by the result.
 */
#include "runner/user_runtime_dir.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlo::runner {

bool isOwnerOnlyDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info { };
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The mask covers every group and other bit: 0700 passes, 0750 leaves 050 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString userRuntimeDir(QString* why)
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given) {
        const QString dir = QFile::decodeName(given);
        if (isOwnerOnlyDir(dir))
            return dir;
        if (why)
            *why = QStringLiteral("XDG_RUNTIME_DIR is not an owner-only folder of this user: ") + dir;
    }
    const char* temp = std::getenv("TMPDIR");
    const QString base = temp && *temp ? QFile::decodeName(temp) : QStringLiteral("/tmp");
    const QString dir = QDir(base).filePath(QStringLiteral("tavlo-runtime-%1").arg(::geteuid()));
    // An existing folder of that name is used only when it is this user's and closed to others:
    // anybody may create names in the temporary folder.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why
                = QStringLiteral("cannot make %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // EEXIST only says the name is taken, perhaps by a file or a link.
    if (!isOwnerOnlyDir(dir)) {
        if (why)
            *why = QStringLiteral("not an owner-only folder of this user: ") + dir;
        return {};
    }
    return dir;
}

} // namespace tavlo::runner
