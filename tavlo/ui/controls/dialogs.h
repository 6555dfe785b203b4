#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QRect>
#include <QString>

#include <functional>

class QDialog;

namespace tavlo {

// A yes/no question: true only when "OK" closed it; "Cancel", a tap outside or the back key give
// false. `shortKey` names the catalogue row of a text that is looked up by key; `title` is the
// window's title (the action asked about), the program's name when empty.
QFuture<bool> confirm(
    const ControlContext& ctx, const QString& text, const QString& shortKey = {}, const QString& title = {});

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

// Keeps `dialog` inside `room` (a screen's free area): never larger than the room, its long texts
// wrapped to the width it gets, and, once shown, placed inside it. The dialogs above keep to the
// free area of the screen they open on.
void keepDialogInside(QDialog* dialog, const QRect& room);

// The text with a break chance (a zero-width space) inside every run of more than 30 characters
// without one, so that a wrapping label can fold a long path or code instead of cutting it.
QString withBreaks(const QString& text);

} // namespace tavlo
