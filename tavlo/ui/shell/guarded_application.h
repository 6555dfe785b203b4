#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace tavlo {

// The program's application object: an exception that escapes a slot, a timer or any other
// event handler goes to the installed handler instead of ending the program.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    using Handler = std::function<void(std::exception_ptr error, const QString& where)>;

    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers through `deliver`; an escaping exception goes to the handler (or is dropped when
    // there is none) and the event counts as not handled.
    static bool deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

    static void setHandler(Handler handler);
};

} // namespace tavlo
