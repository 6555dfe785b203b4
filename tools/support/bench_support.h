#pragma once

#include "tavlo/services/settings.h"

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QApplication;

namespace tavlo {
class SafePrefsStore;
}

namespace tavlo::tools {

// Before the application is made: the offscreen platform unless one is named, and stdout
// flushed at each line, so a figure shows as soon as it is measured.
void prepareBenchProcess();

// Two offscreen monitors side by side for the application made next: the first `first` (1280 x
// 720 unless told), and the customer display's 1920 x 1080 to its right. Their description is
// written into `folder`; false when it could not be.
bool useTwoOffscreenMonitors(const QTemporaryDir& folder, QSize first = QSize(1280, 720));

// The preferences file of `folder` holding `values` (keys without the store's prefix), for a
// program started over that folder; false when it could not be written.
bool writeBenchPrefs(const QString& folder, const QJsonObject& values);

// A fresh support folder in the temporary folder, as the program's own would be: the preferences
// store installed and the settings loaded from it. Files made in it go with it.
class BenchSupport {
public:
    BenchSupport();

    bool isValid() const { return _dir.isValid(); }
    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }
    Settings& settings() const { return *_settings; }
    const std::shared_ptr<Settings>& sharedSettings() const { return _settings; }

    // The screens as a shop sees them by default: Arabic, in the program's own theme.
    void dressScreens(QApplication& app) const;

private:
    QTemporaryDir _dir;
    std::shared_ptr<Settings> _settings;
};

// A temporary folder with a preferences store of its own, which is not installed (the support
// folder stays the platform's), and the settings loaded from it: for the programs that need
// settings but no database.
class BenchPrefs {
public:
    BenchPrefs();
    ~BenchPrefs();

    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }
    const std::shared_ptr<Settings>& sharedSettings() const { return _settings; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> _settings;
};

} // namespace tavlo::tools
