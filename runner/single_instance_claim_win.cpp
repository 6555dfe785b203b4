/*
 * Creates both mutexes and reports on the local one alone.
 */
#include "runner/single_instance_claim.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tavlo::runner {

RunningClaim claimRunning(const std::wstring& name)
{
    const HANDLE local = CreateMutexW(nullptr, FALSE, name.c_str());
    // Read before the next call can overwrite it.
    const DWORD error = GetLastError();
    const std::wstring global = L"Global\\" + name;
    CreateMutexW(nullptr, FALSE, global.c_str());
    RunningClaim claim;
    claim.created = local != nullptr;
    claim.error = local ? (error == ERROR_ALREADY_EXISTS ? error : 0) : error;
    // For a name already taken the system still returns a handle, with error 183: `created` is
    // true and `first` false. Without a handle `first` stays true.
    claim.first = !(local && error == ERROR_ALREADY_EXISTS);
    return claim;
}

} // namespace tavlo::runner
