/*
 * Sends exceptions that escape event handlers to one process-wide handler, which install()
 * connects to the error bar, so that a throwing slot ends up in ErrorReport::report().
 */
#include "tavlo/ui/shell/guarded_application.h"

#include "tavlo/ui/shell/error_report.h"

#include <QEvent>
#include <QMetaEnum>

namespace tavlo {

namespace {
GuardedApplication::Handler& handler()
{
    static GuardedApplication::Handler h;
    return h;
}
} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

void GuardedApplication::reportEscaped(QObject* receiver, QEvent* event, std::exception_ptr error)
{
    if (!handler())
        return;
    // The receiver's class names the screen that failed, as a stack frame would.
    QString where;
    if (receiver) {
        where = QStringLiteral("event %1 to %2 \"%3\"")
                    .arg(event ? int(event->type()) : 0)
                    .arg(QString::fromUtf8(receiver->metaObject()->className()), receiver->objectName());
    }
    // This runs inside the catch block of deliverGuarded, so a throw from the handler would leave
    // notify() after all.
    try {
        handler()(error, where);
    } catch (...) {
    }
}

void GuardedApplication::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ErrorReport::install()
{
    // An empty place, as with no receiver, becomes no stack at all; not silent and with no library
    // named, the error goes straight on to report().
    GuardedApplication::setHandler([](std::exception_ptr error, const QString& where) {
        onToolkitError(
            { error, where.isEmpty() ? std::nullopt : std::optional<QString>(where), QString(), false });
    });
}

} // namespace tavlo
