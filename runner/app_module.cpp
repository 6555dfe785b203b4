/*
 * Loads the application module on first use and keeps either its entries or the reason there are
 * none. A failed load is kept as well and not tried again.
 */
#include "runner/app_module.h"

namespace tavlo::runner {

namespace {

struct LoadedModule {
    const AppEntries* entries = nullptr;
    QString why;
};

LoadedModule& loaded()
{
    // Loaded once and never unloaded: the program runs inside it until its end.
    static LoadedModule module = [] {
        LoadedModule m;
        using Lookup = const AppEntries* (*)();
        const auto lookup = reinterpret_cast<Lookup>(loadModuleEntry("tavloAppEntries", &m.why));
        if (!lookup)
            return m;
        m.entries = lookup();
        if (!m.entries)
            m.why = QStringLiteral("the module gave no entries");
        return m;
    }();
    return module;
}

} // namespace

const AppEntries* appModule(QString* why)
{
    LoadedModule& m = loaded();
    // The stored reason is handed out on each failing call, not just the first; on success `why`
    // stays untouched.
    if (!m.entries && why)
        *why = m.why;
    return m.entries;
}

void runnerLog(const QString& text)
{
    if (const AppEntries* entries = appModule())
        entries->log(QStringLiteral("runner"), text);
}

} // namespace tavlo::runner
