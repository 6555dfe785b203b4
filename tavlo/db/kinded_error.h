#pragma once

#include "tavlo/db/app_error.h"

#include <optional>

namespace tavlo {

// The kinds of failure that ErrorText tells apart beyond the database's own errors. An error
// class of a subsystem derives from KindedError (for example a serial port error passes
// ErrorKind::serialPort) and ErrorText gives it that kind's sentence.
enum class ErrorKind {
    file, // a file or directory operation; may carry the system's error code
    serialPort,
    timeout,
    network,
    outOfMemory,
    failedCast, // a value was not of the type the code expected
    range, // a number or index outside its allowed range
    format, // badly formed input: number or date text, JSON, XML, a spreadsheet or archive
};

class KindedError : public AppError {
public:
    KindedError(ErrorKind kind, QString message, std::optional<int> systemCode = std::nullopt)
        : AppError(std::move(message))
        , _kind(kind)
        , _systemCode(systemCode)
    {
    }
    ErrorKind kind() const noexcept { return _kind; }
    // The operating system's error code (errno, or GetLastError on Windows), when it gave one.
    std::optional<int> systemCode() const noexcept { return _systemCode; }

private:
    ErrorKind _kind;
    std::optional<int> _systemCode;
};

} // namespace tavlo
