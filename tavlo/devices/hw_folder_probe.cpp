/*
 * Examines a backup folder with blocking file system calls and reports on the folder, its drive, a
 * write test and the newest backup. If the folder is there, its drive is taken to be there too;
 * only otherwise does probe ask driveExists. That looks at the drive or share root on Windows, and
 * elsewhere at the longest mount point that holds the path. Paths are compared as text, so both
 * sides are cleaned first.
 */
#include "tavlo/devices/hw_folder_probe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavlo {

namespace {

// `path` is `root` or lies below it (whole components).
bool folderUnder(const QString& path, const QString& root)
{
    // The general test below would look for a leading "//" here and miss ordinary absolute paths.
    if (root == QLatin1String("/"))
        return path.startsWith(u'/');
    // The added slash keeps /media2 from counting as below /media.
    return path == root || path.startsWith(root + u'/');
}

bool folderStrictlyUnder(const QString& path, const QString& root)
{
    return path != root && folderUnder(path, root);
}

// The kernel writes blanks, tabs, line feeds and backslashes in mount points as octal escapes.
QString folderUnescapeMount(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For example, \040 is read as octal 32, a blank, and its three digits are skipped. A
        // backslash without a valid code after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code > 0 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

bool folderWriteTest(const QString& file)
{
    bool ok = false;
    {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray text("QUV Tavlo");
            // flush only hands the data to the system; the sync call after it waits for the
            // device, so that a write error shows up here.
            ok = out.write(text) == text.size() && out.flush();
#ifdef Q_OS_WIN
            ok = ok && ::_commit(out.handle()) == 0;
#else
            ok = ok && ::fsync(out.handle()) == 0;
#endif
            out.close();
            ok = ok && out.error() == QFileDevice::NoError;
        }
    }
    // Runs after a failed write too, since opening may already have created the file.
    if (QFileInfo::exists(file))
        QFile::remove(file);
    return ok;
}

} // namespace

QString HwFolderProbe::checkFileName(qint64 nowMs)
{
    return QStringLiteral(".quv-tavlo-check-%1.tmp").arg(nowMs);
}

bool HwFolderProbe::isBackupName(const QString& fileName)
{
    return fileName.startsWith(QLatin1String("tavlo-backup")) && fileName.endsWith(QLatin1String(".sqlite"));
}

QStringList HwFolderProbe::systemMounts()
{
    QStringList mounts;
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (table.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : table.readAll().split('\n')) {
            // The second field of a line is the mount point; entries without an absolute path
            // there are skipped.
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 2 && fields[1].startsWith('/'))
                mounts.append(QDir::cleanPath(folderUnescapeMount(fields[1])));
        }
    }
    if (mounts.isEmpty())
        mounts.append(QStringLiteral("/"));
    return mounts;
}

bool HwFolderProbe::driveExists(const QString& path, const Rules& rules)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifdef Q_OS_WIN
    Q_UNUSED(rules);
    // "C:/..." or "//server/share/...".
    QString root;
    // The leading slashes count as two empty sections, so //server/share/x gives //server/share/,
    // while C:/x gives C:/.
    if (folder.startsWith(QLatin1String("//")))
        root = folder.section(u'/', 0, 3) + u'/';
    else
        root = folder.section(u'/', 0, 0) + u'/';
    return QFileInfo(root).isDir();
#else
    const QStringList mounts = rules.mounts ? rules.mounts() : systemMounts();
    QString holder;
    for (const QString& mount : mounts) {
        const QString m = QDir::cleanPath(mount);
        // The longest match wins: with / and /media/usb mounted, /media/usb/backup is held by
        // /media/usb.
        if (folderUnder(folder, m) && m.size() > holder.size())
            holder = m;
    }
    if (holder.isEmpty())
        holder = QStringLiteral("/");
    // Once that stick is unmounted, the holder of /media/usb/backup is /, which is not below
    // /media, so the answer is false.
    for (const QString& root : rules.removableRoots) {
        const QString r = QDir::cleanPath(root);
        // Below a removable root, but no mount there holds it: the stick or disk is gone.
        if (folderStrictlyUnder(folder, r) && !folderStrictlyUnder(holder, r))
            return false;
    }
    return QFileInfo(holder).isDir();
#endif
}

HwFolder HwFolderProbe::probe(const QString& path, bool write, qint64 nowMs, const Rules& rules)
{
    HwFolder found;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        found.driveExists = driveExists(path, rules);
        return found;
    }
    found.exists = true;
    found.driveExists = true;
    const QDir dir(path);
    if (write)
        found.writable = folderWriteTest(dir.filePath(checkFileName(nowMs)));
    QDirIterator entries(path, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!isBackupName(entry.fileName()))
            continue;
        const QDateTime modified = entry.lastModified();
        // Age goes by modification time, not by the file name; newest stays unset when no backup
        // has a valid time.
        if (modified.isValid() && (!found.newest || modified > *found.newest))
            found.newest = modified;
    }
    return found;
}

} // namespace tavlo
