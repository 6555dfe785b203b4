#pragma once

#include "tavlo/devices/keyboard_channel.h"
#include "tavlo/devices/message_channel.h"

#include <QIcon>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QApplication;
class QMainWindow;

#if defined(TAVLO_APP_BUILD)
#define TAVLO_APP_EXPORT Q_DECL_EXPORT
#else
#define TAVLO_APP_EXPORT Q_DECL_IMPORT
#endif

namespace tavlo {

// What the runner hands the application module: the window it draws in, the program's
// arguments and the ends of the runner's channels.
struct AppHost {
    QMainWindow* window = nullptr;
    QStringList arguments;
    // The shop application's end of "com.olvane.tavlo/custdisp"; null without a display host.
    std::shared_ptr<MessageChannel> displayChannel;
    // The customer display's end of "com.olvane.tavlo/custdisp.view", when the display host
    // started it in its window; null when the display is the whole program.
    std::shared_ptr<MessageChannel> viewChannel;
    // The shop application's end of "com.olvane.tavlo/keyboard"; null without a keyboard host.
    std::shared_ptr<KeyboardChannel> keyboardChannel;
};

// The module's entry: shows the shop application in the host's window, or the customer display
// screen when any argument is "custdisplay". Returns 0 when the window has its content.
TAVLO_APP_EXPORT int appMain(const AppHost& host);

// The program's application object: uncaught errors of event handlers go to the error bar
// instead of ending the program. The runner owns it.
TAVLO_APP_EXPORT QApplication* createApplication(int& argc, char** argv);

// A line of the runner's for the program's diagnostics log, under `tag`. Logged only once the
// entry has opened the log; never fails.
TAVLO_APP_EXPORT void appLog(const QString& tag, const QString& text);

// The program's icon in every size of its icon set, for its windows.
TAVLO_APP_EXPORT QIcon programIcon();

// The entries above, for a runner that loads the module only once it has decided to run (a later
// copy of the program ends before the module's size costs it anything).
struct AppEntries {
    QApplication* (*createApplication)(int& argc, char** argv);
    int (*appMain)(const AppHost& host);
    void (*log)(const QString& tag, const QString& text);
    QIcon (*programIcon)();
};

} // namespace tavlo

// Looked up by this name in the loaded module.
extern "C" TAVLO_APP_EXPORT const tavlo::AppEntries* tavloAppEntries();
