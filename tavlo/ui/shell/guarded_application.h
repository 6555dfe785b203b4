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
    // there is none) and the event counts as not handled. A template: every event of the program
    // passes here, and a type-erased function would allocate for each.
    template <typename Deliver>
    static bool deliverGuarded(QObject* receiver, QEvent* event, Deliver&& deliver)
    {
        try {
            return deliver();
        } catch (...) {
            reportEscaped(receiver, event, std::current_exception());
            return false;
        }
    }

    static void setHandler(Handler handler);

private:
    static void reportEscaped(QObject* receiver, QEvent* event, std::exception_ptr error);
};

} // namespace tavlo
