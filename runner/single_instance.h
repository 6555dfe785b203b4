#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tavlo::runner {

// One running copy of the program per user. The constructor decides, before the program has an
// application object and before it opens the settings, the log or the database: the first copy
// holds its claim until its process ends (a killed copy's claim ends with it), and a later copy
// asks the running one to bring its main window forward and ends.
//
// Here the claim is an exclusive lock on a file in the user's runtime directory (owner-only) and
// the request travels on a local socket beside it. On Windows it is the named mutexes of the
// user's logon, and the later copy brings the running copy's marked window forward itself.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the claim, and also when the claim could not be decided (see
    // `problem`): a shop is better served by a second window than by no program.
    bool isFirst() const;
    // Why the claim could not be decided; empty when it was.
    QString problem() const;

    // A later copy: asks the running copy to bring its main window forward. Never waits for an
    // answer; a running copy that is still starting has no window to bring and is not asked.
    void askToRaise() const;

    // The running copy, once it has its application object and its main window: `raise` runs on
    // the UI thread for each request of a later copy. False (and the program runs on) when the
    // requests cannot be received.
    bool serve(QWidget* window, std::function<void()> raise);

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace tavlo::runner
