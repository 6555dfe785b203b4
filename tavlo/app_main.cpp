#include "tavlo/app_main.h"

#include "quv_ui/src/fonts.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/program_icon.h"
#include "tavlo/core/local_zone.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/toolkit_translation.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/ui/controls/short_lookup.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/guarded_application.h"

#include <QMainWindow>
#include <QtDebug>

namespace tavlo {

namespace {

// The customer display: its screen only. Started by the runner's display host, it takes the
// application's messages from the host's view channel and says "ready" once; the program's error
// route stays the shop application's. Started as the whole program, its uncaught errors go to
// the debug output.
int custDisplayMain(const AppHost& host)
{
    if (!host.viewChannel) {
        GuardedApplication::setHandler([](std::exception_ptr error, const QString& where) {
            QString text;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                text = QString::fromUtf8(e.what());
            } catch (...) {
                text = QStringLiteral("unknown error");
            }
            qDebug().noquote() << QStringLiteral("QUV Tavlo display uncaught: ") + text + u'\n' + where;
        });
    }
    quv::QuvFonts::ensureLoaded();
    // Listening, it says "ready" on a later turn: by then the window holds it.
    host.window->setCentralWidget(new CustomerDisplayApp(host.viewChannel));
    host.window->setWindowTitle(CustomerDisplayApp::frameTitle());
    return 0;
}

} // namespace

QApplication* createApplication(int& argc, char** argv)
{
    pinLocalZone();
    return new GuardedApplication(argc, argv);
}

void appLog(const QString& tag, const QString& text)
{
    try {
        Diag::log(tag, text);
    } catch (...) {
    }
}

QIcon programIcon()
{
    return quv::ProgramIcon::icon();
}

int appMain(const AppHost& host)
{
    if (!host.window)
        return 1;
    if (host.arguments.contains(QStringLiteral("custdisplay")))
        return custDisplayMain(host);
    // Before the first scope: its display service listens to the runner from the start.
    CustDisplay::setRunnerChannel(host.displayChannel);
    TouchKeyboard::setRunnerChannel(host.keyboardChannel);
    int result = 1;
    ErrorReport::guard([&] {
        // The settings file is read on a pool thread while the fonts and the first page are made.
        if (SafePrefsStore* store = SafePrefsStore::install())
            store->firstRead();
        quv::QuvFonts::ensureLoaded();
        // The defaults and the default palette: the start-up page is dressed in the theme a shop
        // that chose none keeps, and is not dressed again once the settings are in.
        quv::TavloThemes::ensure();
        ErrorReport::install();
        // The toolkit's own dialogs and menus speak the program's language.
        ToolkitTranslation::followApplicationDirection();
        setShortLookup([](const L* l, const QString& text, const QString& key) -> std::optional<ShortHint> {
            if (!l)
                return std::nullopt;
            const auto entry = ShortTexts::of(*l, text, key);
            if (!entry)
                return std::nullopt;
            return ShortHint { entry->kind == ShortKind::hint, entry->longText, entry->points };
        });
        host.window->setCentralWidget(new Bootstrap(host.window));
        result = 0;
    });
    return result;
}

} // namespace tavlo

const tavlo::AppEntries* tavloAppEntries()
{
    static const tavlo::AppEntries entries {
        &tavlo::createApplication,
        &tavlo::appMain,
        &tavlo::appLog,
        &tavlo::programIcon,
    };
    return &entries;
}
