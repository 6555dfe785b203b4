#pragma once

#include "tavlo/services/settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QApplication;

namespace tavlo::tools {

// Before the application is made: the offscreen platform unless one is named, and stdout
// flushed at each line, so a figure shows as soon as it is measured.
void prepareBenchProcess();

// The number argument `index` of `args`, or `fallback` when it is missing.
int intArg(const QStringList& args, int index, int fallback);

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

} // namespace tavlo::tools
