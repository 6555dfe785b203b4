#pragma once

#include "tavlo/ui/page.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace tavlo {

// Asks for the user name and the login password (the admin password passes too) before home is
// shown; also offers the data repair. Needs the access scope above it; reads nothing from the
// database.
class LoginPage : public Page {
    Q_OBJECT
public:
    explicit LoginPage(std::function<void()> onPassed, QWidget* parent);

    QLineEdit* userField() const { return _user; }
    QLineEdit* passwordField() const { return _password; }
    bool failed() const { return _failed; }
    QString failureText() const;

    // The login button or Enter in the password field. A failure empties the password field and
    // puts the cursor there.
    void login();
    void repair();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> _onPassed;
    QLineEdit* _user;
    QLineEdit* _password;
    QLabel* _failure;
    bool _failed = false;
    bool _focusedOnce = false;
};

} // namespace tavlo
