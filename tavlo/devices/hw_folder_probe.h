#pragma once

#include "tavlo/devices/hw_probe.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavlo {

// Where drives are mounted: what `HwFolderProbe` takes a folder's drive to be.
struct HwDriveRules {
    QStringList removableRoots { QStringLiteral("/media"), QStringLiteral("/run/media"),
        QStringLiteral("/mnt") };
    // The mount points now mounted; empty: the system's.
    std::function<QStringList()> mounts;
};

// The backup folder as the device check sees it: whether it and its drive exist, whether a file
// can be written into it, and when the newest automatic backup in it was made. Blocking (file
// system calls only): run it off the UI thread.
//
// The drive of a path here is the mount point that holds it. A USB stick's mount directory lies
// under one of the removable-media roots and goes away with the stick; a folder under such a root
// that no mount below that root covers is taken as on a drive that is not there.
struct HwFolderProbe {
    using Rules = HwDriveRules;

    // `write`: also the write test. `nowMs` names the test file.
    static HwFolder probe(const QString& path, bool write, qint64 nowMs, const Rules& rules = {});
    static bool driveExists(const QString& path, const Rules& rules = {});
    // ".quv-tavlo-check-" followed by the milliseconds and ".tmp".
    static QString checkFileName(qint64 nowMs);
    // "tavlo-backup...sqlite".
    static bool isBackupName(const QString& fileName);
    // The system's mount points, from the kernel's table; "/" when it cannot be read.
    static QStringList systemMounts();
};

} // namespace tavlo
