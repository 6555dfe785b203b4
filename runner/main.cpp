#include "runner/app_module.h"
#include "runner/main_window.h"
#include "runner/process_console.h"
#include "runner/program_arguments.h"
#include "runner/shutdown_signals.h"
#include "runner/single_instance.h"
#include "runner/touch_keyboard_host.h"

#include <QApplication>

#include <cstdio>
#include <memory>

#ifndef TAVLO_VERSION_TEXT
#define TAVLO_VERSION_TEXT "0"
#endif

int main(int argc, char** argv)
{
    using namespace tavlo;
    // Decided first of all: a later copy loads neither the module nor the settings, the log or the
    // database, shows nothing and ends with 0.
    runner::SingleInstance instance;
    if (!instance.isFirst()) {
        instance.askToRaise();
        return 0;
    }
    runner::attachConsole();
    // Read before the application object takes the toolkit's own options out of argv.
    const QStringList arguments = runner::programArguments(argc, argv);
    QString why;
    const AppEntries* module = runner::appModule(&why);
    if (!module) {
        std::fprintf(stderr, "tavlo: cannot load the application module: %s\n", qPrintable(why));
        return 1;
    }

    // The module's application object keeps uncaught errors of event handlers from ending the program.
    std::unique_ptr<QApplication> application(module->createApplication(argc, argv));
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("Tavlo"));
    QApplication::setApplicationVersion(QStringLiteral(TAVLO_VERSION_TEXT));
    // The desktop entry "tavlo.desktop" the build installs.
    QGuiApplication::setDesktopFileName(QStringLiteral("tavlo"));
    QApplication::setWindowIcon(module->programIcon());
    // Arabic is the default language, so the whole program starts right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The main window ends the loop once its hosts and content are released; a display window
    // left open must not keep the program running, nor the main window's close end it early.
    QApplication::setQuitOnLastWindowClosed(false);

    auto window = std::make_unique<runner::MainWindow>();
    QObject::connect(
        window.get(), &runner::MainWindow::closed, application.get(), [] { QCoreApplication::exit(0); });
    // The customer display: the application's end of its channel goes in with the host, the
    // runner's end to the display host, which starts the display screen through the same entry.
    auto [appEnd, runnerEnd] = MessageChannel::pair(runner::CustomerDisplayHost::channelName());
    window->setCustomerDisplayHost(std::make_unique<runner::CustomerDisplayHost>(
        runnerEnd, [module](const AppHost& display) { return module->appMain(display) == 0; }));
    // The touch keyboard: the channel outlives the host, which the main window releases first.
    auto keyboardChannel = std::make_shared<runner::TouchKeyboardHostChannel>();
    window->setTouchKeyboardHost(std::make_unique<runner::TouchKeyboardHost>(
        window.get(), keyboardChannel, runner::makeTouchKeyboardBackend(window.get())));
    AppHost host;
    host.window = window.get();
    host.keyboardChannel = keyboardChannel;
    host.arguments = arguments;
    host.displayChannel = appEnd;
    if (module->appMain(host) != 0)
        return 1;
    if (!instance.problem().isEmpty())
        runner::runnerLog(QStringLiteral("single instance undecided: ") + instance.problem());
    runner::MainWindow* shown = window.get();
    if (!instance.serve(shown, [shown] { shown->bringForward(); }))
        runner::runnerLog(QStringLiteral("later starts cannot reach this copy: ") + instance.problem());
    runner::closeOnShutdown(window.get());
    window->show();
    runner::runnerLog(QStringLiteral("main window shown (pid %1, %2 arguments handed on)")
                          .arg(QCoreApplication::applicationPid())
                          .arg(arguments.size()));
    const int code = application->exec();
    window.reset();
    return code;
}
