#pragma once

namespace tavlo::runner {

// The runner's side of the system's touch keyboard: it shows and hides the keyboard for the
// application and measures the part of the view it covers. The main window owns it. Releasing it
// stops its timers and closes a keyboard it opened; the main window releases it first of all.
class TouchKeyboardHost {
public:
    virtual ~TouchKeyboardHost() = default;
};

} // namespace tavlo::runner
