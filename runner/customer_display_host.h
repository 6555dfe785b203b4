#pragma once

namespace tavlo::runner {

// The runner's side of the customer display: the display's own window on the second monitor and
// its channel to the application. The main window owns it. Releasing it closes the display
// window and, when the display was open, tells the application that it closed; the main window
// releases it while the application's content still exists to hear that.
class CustomerDisplayHost {
public:
    virtual ~CustomerDisplayHost() = default;
};

} // namespace tavlo::runner
