// The running copy's claim with real processes: a copy holding the mutexes, later copies that find
// them, and the claim ending with a killed copy; and a later copy bringing the running copy's
// marked window forward.

#include "child_process.h"
#include "harness.h"

#include "runner/running_copy_window.h"
#include "runner/single_instance_claim.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

using namespace tavlo::runner;

// The program's own name: this test runs in a prefix of its own, where nothing else holds it.
const std::wstring claimName = L"QUVTavloRunning";

// A copy of this program (or of `program`) in the role `role`.
struct Copy : tavlo::wintest::ChildProcess {
    explicit Copy(const std::wstring& role, const std::wstring& program = {})
        : ChildProcess(program, role)
    {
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
    if (!WT_CHECK(copy.started()))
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
    if (!WT_CHECK(holder.started()))
        return;
    WT_CHECK_EQ(holder.line(), "first 0");
    WT_CHECK_EQ(probe(), "later 183");
    WT_CHECK_EQ(probe(), "later 183");

    // A killed copy's claim ends with its process.
    WT_CHECK(TerminateProcess(holder.handle(), 9));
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

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

// A running copy's main window: marked, minimised, its handle printed; it runs until closed.
int windowRole()
{
    WNDCLASSW type {};
    type.lpfnWndProc = windowProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"TavloTestMain";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"QUV Tavlo", WS_OVERLAPPEDWINDOW, 10, 10, 640, 480,
        nullptr, nullptr, type.hInstance, nullptr);
    if (!window || !markMainWindow(reinterpret_cast<std::intptr_t>(window)))
        return 4;
    ShowWindow(window, SW_MINIMIZE);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// This program copied under another file name, in a folder of its own.
struct ProgramCopy {
    std::wstring folder;
    std::wstring path;

    explicit ProgramCopy(const std::wstring& fileName)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder
            = std::wstring(temp) + L"tavlo-copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" + fileName;
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\" + fileName;
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (!CopyFileW(self, path.c_str(), FALSE))
            path.clear();
    }
    ~ProgramCopy()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
    }
};

// A copy whose window is up: brought forward by a later copy only when its image is "tavlo.exe".
void aLaterCopyBringsTheRunningWindowForward()
{
    struct Case {
        const wchar_t* image;
        bool raised;
    };
    // The image name's letter case does not matter; another file name is another program.
    const Case cases[] = { { L"tavlo.exe", true }, { L"TAVLO.EXE", true }, { L"tavlo-old.exe", false } };
    for (const Case& c : cases) {
        ProgramCopy program(c.image);
        if (!WT_CHECK(!program.path.empty()))
            continue;
        Copy running(L"window", program.path);
        if (!WT_CHECK(running.started()))
            continue;
        const HWND window = reinterpret_cast<HWND>(std::uintptr_t(std::stoull("0" + running.line())));
        if (!WT_CHECK(IsWindow(window)))
            continue;
        WT_CHECK(IsIconic(window));
        WT_CHECK_NUM(raiseOtherCopy(), c.raised);
        WT_CHECK_NUM(bool(IsIconic(window)), !c.raised);
        PostMessageW(window, WM_CLOSE, 0, 0);
        WT_CHECK_NUM(running.exitCode(), 0ul);
    }
    // With none running, nothing is brought forward.
    WT_CHECK(!raiseOtherCopy());
}

// A copy started as "tavlo.exe" whose own window is the only marked one: nothing to bring forward.
int ownWindowRole()
{
    WNDCLASSW type {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"TavloTestOwn";
    RegisterClassW(&type);
    HWND own = CreateWindowExW(0, type.lpszClassName, L"own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
        nullptr, type.hInstance, nullptr);
    const bool marked = markMainWindow(reinterpret_cast<std::intptr_t>(own));
    std::printf("%s %s\n", marked ? "marked" : "unmarked", raiseOtherCopy() ? "raised" : "alone");
    std::fflush(stdout);
    DestroyWindow(own);
    return 0;
}

void aCopyNeverRaisesItsOwnWindow()
{
    WT_CHECK(!markMainWindow(0));
    ProgramCopy program(L"tavlo.exe");
    if (!WT_CHECK(!program.path.empty()))
        return;
    Copy copy(L"own", program.path);
    if (!WT_CHECK(copy.started()))
        return;
    WT_CHECK_EQ(copy.line(), "marked alone");
    WT_CHECK_NUM(copy.exitCode(), 0ul);
}

void theImageNameIsTheLowerCasedFileName()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name(self, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (wchar_t& c : name)
        c = wchar_t(towlower(c));
    WT_CHECK(processImageName(GetCurrentProcessId()) == name);
    WT_CHECK(processImageName(0xFFFFFFF0ul).empty());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"hold")
        return holdRole();
    if (role == L"probe")
        return probeRole();
    if (role == L"window")
        return windowRole();
    if (role == L"own")
        return ownWindowRole();
    aLaterCopyFindsTheClaimUntilTheFirstEnds();
    theGlobalMutexDecidesNothing();
    aLaterCopyBringsTheRunningWindowForward();
    aCopyNeverRaisesItsOwnWindow();
    theImageNameIsTheLowerCasedFileName();
    return tavlo::wintest::finish("single_instance");
}
