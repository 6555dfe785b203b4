#include "runner/shutdown_signals.h"

#include "runner/app_module.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QWidget>

#include <windows.h>

namespace tavlo::runner {

namespace {

QPointer<QWidget> shutdownTarget;

// Called on a thread of the console's own: the close is handed to the UI thread.
BOOL WINAPI onConsoleEvent(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            runnerLog(QStringLiteral("ended from the console: closing as the window's close does"));
            if (shutdownTarget)
                shutdownTarget->close();
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void closeOnShutdown(QWidget* window)
{
    shutdownTarget = window;
    // A logoff or shutdown reaches the window as the session's end (WM_QUERYENDSESSION).
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, window, [](QSessionManager&) {
        runnerLog(QStringLiteral("the desktop session ends: closing as the window's close does"));
        if (shutdownTarget)
            shutdownTarget->close();
    });
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace tavlo::runner
