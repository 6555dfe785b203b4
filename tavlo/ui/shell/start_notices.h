#pragma once

#include <QDateTime>
#include <QString>

namespace tavlo {

class Settings;

// Cards on the error bar for what went wrong out of sight: an automatic backup that failed (it
// runs as the window closes, when nobody looks) and the copies an open kept of the data file and
// a stray log beside it. Each is shown once a run. UI thread only.
class StartNotices {
public:
    StartNotices() = delete;

    // The last automatic backup failed and no backup has succeeded since.
    static void lastBackupFailed(const Settings& settings);
    static void backupFailed(const QDateTime& at, const QString& why);
    // The open found a log beside the data file and kept both as the set `base` first: the last
    // work may be in it, which the repair dialog brings back.
    static void keptAside(const QString& base);
    // The open found the data file at `path` one this user may not write. Its card has no action
    // (the fix lies outside the program), only the close control.
    static void readOnlyFile(const QString& path);

    // Forgets which cards this run has shown (tests).
    static void forgetShown();

    // The texts of the cards.
    static QString backupFailedSignature(const QDateTime& at);
    static QString keptAsideSignature(const QString& base);
    static QString readOnlySignature(const QString& path);
};

} // namespace tavlo
