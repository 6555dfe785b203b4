// The running copy's claim with real processes: a copy holding the mutexes, later copies that find
// them, and the claim ending with a killed copy.

#include "harness.h"

#include "runner/single_instance_claim.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using tavlo::runner::claimRunning;
using tavlo::runner::RunningClaim;

// The program's own name: this test runs in a prefix of its own, where nothing else holds it.
const std::wstring claimName = L"QUVTavloRunning";

// A copy of this program in the role `role`, its standard output read through a pipe.
struct Copy {
    PROCESS_INFORMATION process {};
    HANDLE output = nullptr;
    bool started = false;

    explicit Copy(const std::wstring& role)
    {
        SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE write = nullptr;
        if (!CreatePipe(&output, &write, &inherit, 0))
            return;
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" " + role;
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        started = CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        CloseHandle(write);
    }
    ~Copy()
    {
        if (started) {
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        if (output)
            CloseHandle(output);
    }
    // One line the copy printed, without its end; empty once it closed its output.
    std::string line()
    {
        std::string text;
        char c;
        DWORD got = 0;
        while (ReadFile(output, &c, 1, &got, nullptr) && got == 1 && c != '\n')
            text += c;
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        return text;
    }
    DWORD exitCode()
    {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
};

std::string claimText(const RunningClaim& claim)
{
    return std::string(claim.first ? "first" : "later") + " " + std::to_string(claim.error);
}

// A copy that claims, says how it went and holds the claim until it is ended.
int holdRole()
{
    std::printf("%s\n", claimText(claimRunning(claimName)).c_str());
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

int probeRole()
{
    const RunningClaim claim = claimRunning(claimName);
    std::printf("%s\n", claimText(claim).c_str());
    std::fflush(stdout);
    return claim.created ? 0 : 3;
}

std::string probe()
{
    Copy copy(L"probe");
    if (!WT_CHECK(copy.started))
        return {};
    const std::string said = copy.line();
    WT_CHECK_NUM(copy.exitCode(), 0ul);
    return said;
}

void aLaterCopyFindsTheClaimUntilTheFirstEnds()
{
    // A copy that ended gave up its claim.
    WT_CHECK_EQ(probe(), "first 0");
    WT_CHECK_EQ(probe(), "first 0");

    Copy holder(L"hold");
    if (!WT_CHECK(holder.started))
        return;
    WT_CHECK_EQ(holder.line(), "first 0");
    WT_CHECK_EQ(probe(), "later 183");
    WT_CHECK_EQ(probe(), "later 183");

    // A killed copy's claim ends with its process.
    WT_CHECK(TerminateProcess(holder.process.hProcess, 9));
    WT_CHECK_NUM(holder.exitCode(), 9ul);
    WT_CHECK_EQ(probe(), "first 0");
}

void theGlobalMutexDecidesNothing()
{
    // Another program holding only the global name does not make this copy a later one.
    const HANDLE global = CreateMutexW(nullptr, FALSE, (L"Global\\" + claimName).c_str());
    WT_CHECK(global != nullptr);
    WT_CHECK_EQ(probe(), "first 0");
    CloseHandle(global);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"hold")
        return holdRole();
    if (role == L"probe")
        return probeRole();
    aLaterCopyFindsTheClaimUntilTheFirstEnds();
    theGlobalMutexDecidesNothing();
    return tavlo::wintest::finish("single_instance");
}
