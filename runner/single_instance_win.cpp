/*
 * Keeps the outcome of the claim and leaves the system calls to two toolkit-free helpers. The
 * constructor claims at once; `serve` later marks the main window, and a later copy's `askToRaise`
 * searches for that mark, so the callback given to `serve` is not used.
 */
#include "runner/single_instance.h"

#include "runner/running_copy_window.h"
#include "runner/single_instance_claim.h"

#include <QWidget>

namespace tavlo::runner {

struct SingleInstance::State {
    bool first = true;
    QString problem;
};

SingleInstance::SingleInstance()
    : _state(std::make_unique<State>())
{
    const RunningClaim claim = claimRunning(L"QUVTavloRunning");
    if (!claim.created)
        _state->problem = QStringLiteral("cannot create the mutex: error %1").arg(claim.error);
    _state->first = claim.first;
}

// Defaulted here, where `State` is complete, as its `unique_ptr` needs.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::isFirst() const
{
    return _state->first;
}

QString SingleInstance::problem() const
{
    return _state->problem;
}

void SingleInstance::askToRaise() const
{
    raiseOtherCopy();
}

bool SingleInstance::serve(QWidget* window, std::function<void()>)
{
    if (!window)
        return false;
    // winId() creates the native window if there is none yet.
    return markMainWindow(static_cast<std::intptr_t>(window->winId()));
}

} // namespace tavlo::runner
