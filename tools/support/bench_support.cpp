#include "tools/support/bench_support.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tools/support/wait_future.h"

#include <QApplication>

#include <cstdio>

namespace tavlo::tools {

void prepareBenchProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

int intArg(const QStringList& args, int index, int fallback)
{
    return args.size() > index ? args[index].toInt() : fallback;
}

BenchSupport::BenchSupport()
{
    db::AppDirs::setSupportDir(_dir.path());
    SafePrefsStore::install();
    _settings = wait(Settings::load());
}

void BenchSupport::dressScreens(QApplication& app) const
{
    _settings->setLocale(QStringLiteral("ar"));
    quv::tavloTheme().applyTo(app);
}

} // namespace tavlo::tools
