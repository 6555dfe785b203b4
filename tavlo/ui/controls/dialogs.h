#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace tavlo {

// A yes/no question: true only when "OK" closed it; "Cancel", a tap outside or the back key give
// false. `shortKey` names the catalogue row of a text that is looked up by key.
QFuture<bool> confirm(const ControlContext& ctx, const QString& text, const QString& shortKey = {});

// The two password checks the prompt tries, in this order.
struct PasswordChecks {
    std::function<bool(const QString&)> login;
    std::function<bool(const QString&)> admin;
};

// Asks for a password and yields true when the login or the admin password accepts it. A wrong
// password shows "Wrong password" while the screen is still there; a cancelled prompt checks
// nothing.
QFuture<bool> askPassword(const ControlContext& ctx, const PasswordChecks& checks);

// Shows a long text with one "OK" button; completes when it closes.
QFuture<void> showLongText(const ControlContext& ctx, const QString& text);

} // namespace tavlo
