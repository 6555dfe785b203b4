#include "runner/single_instance.h"

#include "runner/single_instance_claim.h"

#include <QWidget>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwctype>
#include <iterator>
#include <string>

namespace tavlo::runner {

namespace {

// The mark of the running copy's main window. The toolkit names the window classes itself, so the
// window carries this property in place of a class name of its own.
constexpr wchar_t mainWindowMark[] = L"TAVLO_MAIN_WINDOW";
constexpr wchar_t imageName[] = L"tavlo.exe";

// The lower-cased file name of a process's image; empty when it cannot be read.
std::wstring processImageName(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[520];
    DWORD length = DWORD(std::size(path));
    std::wstring name;
    if (QueryFullProcessImageNameW(process, 0, path, &length)) {
        std::wstring full(path, length);
        const size_t slash = full.find_last_of(L"\\/");
        name = slash == std::wstring::npos ? full : full.substr(slash + 1);
        for (wchar_t& c : name)
            c = wchar_t(std::towlower(c));
    }
    CloseHandle(process);
    return name;
}

// The window enumeration's callback: keeps the first marked window of another "tavlo.exe".
BOOL CALLBACK findOtherCopy(HWND window, LPARAM result)
{
    if (!GetPropW(window, mainWindowMark))
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId())
        return TRUE;
    if (processImageName(processId) != imageName)
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

} // namespace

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
    HWND found = nullptr;
    EnumWindows(findOtherCopy, reinterpret_cast<LPARAM>(&found));
    if (!found)
        return;
    ShowWindow(found, IsIconic(found) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(found);
}

bool SingleInstance::serve(QWidget* window, std::function<void()>)
{
    if (!window)
        return false;
    return SetPropW(reinterpret_cast<HWND>(window->winId()), mainWindowMark, reinterpret_cast<HANDLE>(1))
        != 0;
}

} // namespace tavlo::runner
