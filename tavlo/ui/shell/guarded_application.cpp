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
    // Two pointers fit in the function's own storage: no allocation for every event of the program.
    return deliverGuarded(receiver, event, [receiver, event] {
        return static_cast<QApplication*>(QCoreApplication::instance())
            ->QApplication::notify(receiver, event);
    });
}

bool GuardedApplication::deliverGuarded(
    QObject* receiver, QEvent* event, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!handler())
            return false;
        // The receiver's class names the screen that failed, as a stack frame would.
        QString where;
        if (receiver) {
            where = QStringLiteral("event %1 to %2 \"%3\"")
                        .arg(event ? int(event->type()) : 0)
                        .arg(QString::fromUtf8(receiver->metaObject()->className()), receiver->objectName());
        }
        try {
            handler()(error, where);
        } catch (...) {
        }
        return false;
    }
}

void GuardedApplication::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ErrorReport::install()
{
    GuardedApplication::setHandler([](std::exception_ptr error, const QString& where) {
        onToolkitError(
            { error, where.isEmpty() ? std::nullopt : std::optional<QString>(where), QString(), false });
    });
}

} // namespace tavlo
