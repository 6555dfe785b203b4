#pragma once

#include "tavlo/core/when_finished.h"
#include "tavlo/ui/controls/after_pending.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tavlo {

class L;

// How the shared controls reach the window around them: showing a modal dialog and the snack bar.
// The program shows dialogs window-modal without a nested event loop; tests put in a host that
// keeps the dialog so that they can answer it.
class UiHost {
public:
    virtual ~UiHost() = default;
    // Puts `dialog` on screen and returns at once; the dialog reports its end through `finished`.
    virtual void showDialog(QDialog* dialog) = 0;
    virtual void snack(const QString& text) = 0;
};

// The host of the running program: dialogs open window-modal; the snack goes to the given sink.
class WidgetUiHost : public UiHost {
public:
    explicit WidgetUiHost(std::function<void(const QString&)> snackSink = {});
    void showDialog(QDialog* dialog) override;
    void snack(const QString& text) override;

private:
    std::function<void(const QString&)> _snackSink;
};

// What a shared dialog needs of the screen that calls it. Once `screen` is gone the operation
// stops quietly: no dialog, no message.
struct ControlContext {
    QPointer<QWidget> screen;
    const L* l = nullptr;
    UiHost* host = nullptr;

    bool shown() const { return !screen.isNull(); }
};

// Room a window manager's title bar takes beside the title: icon, buttons and padding.
inline constexpr int dialogTitleChrome = 170;

// Sizes `dialog` to its content, never narrower than its window title needs in a title bar (a
// dialog whose width its content fixes keeps it), and at most as large as the screen's free
// area.
void fitDialog(QDialog* dialog);
// The width a title bar needs to show `title` whole.
int dialogTitleWidth(const QString& title);

// Marks `dialog` as one whose maker deletes it some time after it closed, not at once.
void keepClosedDialog(QDialog* dialog);
// Lets go of a dialog that has closed: deleted soon, unless `keepClosedDialog` marked it.
void releaseClosedDialog(QDialog* dialog);

namespace detail {

// Yields `read(resultCode)` once `dialog` closes, `cancelled` if it is destroyed without closing;
// `done` turns true with either.
template <typename T>
QFuture<T> dialogAnswer(QDialog* dialog, std::function<T(int)> read, T cancelled, std::shared_ptr<bool> done)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int code) {
        if (*done)
            return;
        *done = true;
        promise->addResult(read(code));
        promise->finish();
        releaseClosedDialog(dialog);
    });
    QObject::connect(dialog, &QObject::destroyed, [=] {
        if (*done)
            return;
        *done = true;
        promise->addResult(cancelled);
        promise->finish();
    });
    return promise->future();
}

} // namespace detail

// Shows `dialog` through the host and yields `read(resultCode)` once it closes; `read` runs while
// the dialog still exists, so it can take the dialog's state. A dialog destroyed without closing
// (its screen went away) yields `cancelled`. The dialog is let go of after it closed.
template <typename T>
QFuture<T> runDialog(UiHost& host, QDialog* dialog, std::function<T(int)> read, T cancelled)
{
    QFuture<T> future
        = detail::dialogAnswer(dialog, std::move(read), std::move(cancelled), std::make_shared<bool>(false));
    fitDialog(dialog);
    host.showDialog(dialog);
    return future;
}

// As runDialog, but in two turns: the dialog is sized now and shown once the events waiting now
// are handled, so that a large dialog's building and its showing do not hold the screen in one
// turn. A dialog that closed or went away before its turn is never shown.
template <typename T>
QFuture<T> runDialogInTurns(UiHost& host, QDialog* dialog, std::function<T(int)> read, T cancelled)
{
    auto done = std::make_shared<bool>(false);
    QFuture<T> future = detail::dialogAnswer(dialog, std::move(read), std::move(cancelled), done);
    fitDialog(dialog);
    runAfterPending(dialog, [&host, dialog, done] {
        if (!*done)
            host.showDialog(dialog);
    });
    return future;
}

} // namespace tavlo
