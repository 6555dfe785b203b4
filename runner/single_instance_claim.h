#pragma once

#include <string>

namespace tavlo::runner {

// The Windows claim of the running copy in plain types, built and tested without the toolkit.
struct RunningClaim {
    // False only when the local mutex already existed.
    bool first = true;
    // The system's error of the local mutex's creation (183 when it existed), 0 when it had none.
    unsigned long error = 0;
    bool created = false;
};

// Creates, unowned, the mutex `name` in the namespace of the user's logon and "Global\<name>".
// Neither handle is closed: the claim lasts as long as the process. Only the local mutex decides;
// the global one is there for other programs.
RunningClaim claimRunning(const std::wstring& name);

} // namespace tavlo::runner
