#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tavlo {

// The one base of every failure the program raises on purpose. Screens catch it at the action and
// show a plain sentence for it; `message` holds the technical text for the diagnostics log.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString& message() const noexcept { return _message; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    std::string _utf8;
};

// The technical text of any failure, for a log line: an AppError's message, another exception's
// what(), or "unknown error".
QString errorMessage(const std::exception_ptr& error);

} // namespace tavlo
