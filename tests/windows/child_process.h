#pragma once

#include "harness.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <utility>

namespace tavlo::wintest {

// A child process whose standard output is read through a pipe. Every wait is bounded: a child
// that does not answer within thirty seconds is a failed check and is ended, never a hung test.
class ChildProcess {
public:
    static constexpr DWORD answerMs = 30000;

    // `program` empty: this program itself. `arguments` follow the quoted program name.
    ChildProcess(std::wstring program, const std::wstring& arguments)
    {
        SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE write = nullptr;
        if (!CreatePipe(&_output, &write, &inherit, 0))
            return;
        SetHandleInformation(_output, HANDLE_FLAG_INHERIT, 0);
        if (program.empty())
            program = selfPath();
        std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        _started = CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &_process);
        CloseHandle(write);
    }
    ~ChildProcess()
    {
        if (_started) {
            if (WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(_process.hProcess, 99);
            CloseHandle(_process.hProcess);
            CloseHandle(_process.hThread);
        }
        if (_output)
            CloseHandle(_output);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    static std::wstring selfPath()
    {
        wchar_t self[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        return std::wstring(self, length);
    }

    bool started() const { return _started; }
    HANDLE handle() const { return _process.hProcess; }

    // One line the child printed, without its end; empty once it closed its output.
    std::string line()
    {
        while (_buffered.find('\n') == std::string::npos && fill()) { }
        const std::size_t end = _buffered.find('\n');
        std::string text = _buffered.substr(0, end);
        _buffered.erase(0, end == std::string::npos ? std::string::npos : end + 1);
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        return text;
    }

    // Everything the child prints until it closes its output.
    std::string all()
    {
        while (fill()) { }
        return std::exchange(_buffered, {});
    }

    // The child's exit code, once it ended; 259 (still active) after a failed wait.
    DWORD exitCode()
    {
        if (!check(WaitForSingleObject(_process.hProcess, answerMs) == WAIT_OBJECT_0,
                "the child ended in time", __FILE__, __LINE__))
            TerminateProcess(_process.hProcess, STILL_ACTIVE);
        DWORD code = 0;
        GetExitCodeProcess(_process.hProcess, &code);
        return code;
    }

private:
    // Reads what is there, waiting for it within the bound; false once the output is closed or
    // the wait ran out.
    bool fill()
    {
        const ULONGLONG end = GetTickCount64() + answerMs;
        for (;;) {
            DWORD ready = 0;
            if (!PeekNamedPipe(_output, nullptr, 0, nullptr, &ready, nullptr))
                return false;
            if (ready > 0) {
                char chunk[4096];
                DWORD got = 0;
                if (!ReadFile(
                        _output, chunk, ready < sizeof chunk ? ready : DWORD(sizeof chunk), &got, nullptr))
                    return false;
                _buffered.append(chunk, got);
                return true;
            }
            if (GetTickCount64() >= end) {
                check(false, "the child answered in time", __FILE__, __LINE__);
                return false;
            }
            // The pipe has no event to wait on; the child's end is one.
            WaitForSingleObject(_process.hProcess, 5);
        }
    }

    PROCESS_INFORMATION _process {};
    HANDLE _output = nullptr;
    bool _started = false;
    std::string _buffered;
};

} // namespace tavlo::wintest
