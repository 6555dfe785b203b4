#pragma once

#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace tavlo {

class L;
class Settings;
class SettingsFrame;
namespace db {
class AppDatabase;
}

// The base of one section of the settings: it reads its settings, shows them, stores each change
// the moment the user makes it (there is no save button) and shows them again when one of the
// settings it reads changes, from this section, another one or anywhere else.
//
// What the section reads is the value `read` returns; after each notice of the settings the base
// reads again and calls `render` only when that value differs from the one last shown, so a
// change of an unrelated setting leaves the section (and the caret in its fields) alone. A section
// storing a change sees it come back through `render` like any other: a field whose text is
// already the stored one must be left as it is. The settings come from the access scope, looked
// up when the section is first shown.
//
// A section of the settings page reaches the page through its frame: the lock, the busy runner of
// the long actions and the page's failure route. Its actions run as flows: `flow()` for the
// user's own steps, `busyFlow()` for a long action under the frame's busy runner. UI thread only.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    // `key` names the section for the fold state and the lock rules.
    explicit SettingsSection(QString key, QWidget* parent = nullptr);
    // As above, inside `frame`, which outlives the section.
    SettingsSection(QString key, SettingsFrame* frame, QWidget* parent = nullptr);

    const QString& key() const { return _key; }
    // How often the section has been shown from the settings (0 before the first show).
    int renders() const { return _renders; }
    // Reads again as after a notice of the settings: for a section whose `read` also takes state
    // of its page (an access level, a list that arrived). Nothing before the first show.
    void reread();

protected:
    // What the section shows of `settings`: any value that compares equal exactly when nothing
    // shown would change (typically a QVariantList of the getters it uses).
    virtual QVariant read(const Settings& settings) const = 0;
    // Shows `settings` in the section's controls.
    virtual void render(const Settings& settings) = 0;

    // Stores one change at once through the settings' setters, e.g.
    // `store([&](Settings& s) { s.setShopName(text); })`. Does nothing before the first show.
    void store(const std::function<void(Settings&)>& change);

    // Looked up through the access scope; throws when there is none above.
    Settings& settings() const;
    const L& l() const;
    db::AppDatabase& db() const;

    // The frame around the section; none for a section on its own.
    SettingsFrame* frame() const { return _frame; }
    // Whether the frame's busy runner runs a long action now.
    bool frameBusy() const;
    // Whether the frame (else the section) is on screen: an answer that comes after the page was
    // left is dropped.
    bool frameShown() const;
    // The context the shared dialogs take: the frame's page, else the section.
    ControlContext control();

    // A flow of the user's steps, guarded by the section: it stops when the section goes, and
    // its failure takes the frame's route (the snack bar for a section on its own).
    Flow flow();
    // A flow for the frame's busy runner: `runBusy([=] { return busyFlow()...start(); })`.
    // Its failure reaches the runner through start()'s future, which routes it once.
    Flow busyFlow();
    // Runs `action` under the frame's busy runner, which routes its failure; nothing without a
    // frame.
    void runBusy(const std::function<QFuture<void>()>& action);
    // As `runBusy`, for a flow to await: the answer finishes once the action has ended without a
    // failure; it is cancelled after a failure (already shown) and without a frame.
    QFuture<void> awaitBusy(const std::function<QFuture<void>()>& action);
    // Finishes on a later turn of the event loop than the one that asked, once the frame's busy
    // runner is idle: what the run's end redraws and the dialog that follows are two short
    // pauses of the UI thread, not one long one.
    QFuture<void> frameIdle();

    // `future` for a flow step, with a failure that `refused` answers true for (a refusal the
    // user has been told of: no fault) ending the flow quietly instead.
    template <typename T>
    QFuture<T> refusedQuietly(QFuture<T> future, std::function<bool(const std::exception_ptr&)> refused)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        whenFinished(std::move(future), this, [promise, refused = std::move(refused)](QFuture<T> done) {
            try {
                done.waitForFinished(); // rethrows the failure
                if constexpr (!std::is_void_v<T>) {
                    if (done.resultCount() > 0)
                        promise->addResult(done.result());
                }
                if (done.isCanceled())
                    promise->future().cancel();
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (refused(error))
                    promise->future().cancel();
                else
                    promise->setException(error);
            }
            promise->finish();
        });
        return promise->future();
    }

    void showEvent(QShowEvent* event) override;

private:
    void _follow();

    QString _key;
    SettingsFrame* _frame = nullptr;
    Settings* _settings = nullptr;
    QVariant _shown;
    int _renders = 0;
};

} // namespace tavlo
