/*
 * Prepares the surroundings a timing program runs in: environment variables for the platform
 * plugin, and temporary folders with preferences and loaded settings. The environment has to be
 * set before the application object is constructed, because Qt picks its platform plugin then.
 */
#include "tools/support/bench_support.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace tavlo::tools {

void prepareBenchProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

bool useTwoOffscreenMonitors(const QTemporaryDir& folder, QSize first)
{
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // `%1` fills both the first width and the second x, so a 1280 wide first monitor puts the
    // second at x = 1280, without gap or overlap.
    file.write(QStringLiteral(R"({"screens":[{"name":"DISPLAY1","x":0,"y":0,"width":%1,"height":%2},)"
                              R"({"name":"DISPLAY2","x":%1,"y":0,"width":1920,"height":1080}]})")
                   .arg(first.width())
                   .arg(first.height())
                   .toUtf8());
    // Replaces any platform named earlier, including the plain offscreen default.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    return true;
}

BenchSupport::BenchSupport()
{
    // The folder is redirected first, so the store is installed and the settings load with the
    // temporary folder already in place.
    db::AppDirs::setSupportDir(_dir.path());
    SafePrefsStore::install();
    _settings = wait(Settings::load());
}

BenchPrefs::BenchPrefs()
{
    SafePrefsStore::Options options;
    options.directory = [path = _dir.path()] { return path; };
    _store = std::make_unique<SafePrefsStore>(std::move(options));
    // The load takes a bare pointer while `_store` keeps ownership; declared before `_settings`,
    // the store is destroyed after this object's hold on the settings ends.
    _settings = wait(Settings::load(_store.get()));
}

// Defined here because the header only forward-declares SafePrefsStore, and the unique_ptr needs
// the complete type to delete it.
BenchPrefs::~BenchPrefs() = default;

void BenchSupport::dressScreens(QApplication& app) const
{
    _settings->setLocale(QStringLiteral("ar"));
    quv::tavloTheme().applyTo(app);
}

bool writeBenchPrefs(const QString& folder, const QJsonObject& values)
{
    QJsonObject stored;
    for (auto it = values.begin(); it != values.end(); ++it)
        stored.insert(SafePrefsStore::keyPrefix() + it.key(), it.value());
    QFile prefs(QDir(folder).filePath(SafePrefsStore::defaultFileName()));
    return prefs.open(QIODevice::WriteOnly) && prefs.write(QJsonDocument(stored).toJson()) >= 0;
}

} // namespace tavlo::tools
