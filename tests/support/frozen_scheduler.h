#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tavlo::test {

// A print scheduler that has stopped answering, as a frozen or hung CUPS looks from outside: a
// local socket that takes every connection (the kernel queues it) and then never reads or
// answers. Give its path as the scheduler's address.
class FrozenScheduler {
public:
    FrozenScheduler();
    ~FrozenScheduler();
    FrozenScheduler(const FrozenScheduler&) = delete;
    FrozenScheduler& operator=(const FrozenScheduler&) = delete;

    // The socket's path; empty (and a failed test) when it could not be made.
    const QString& path() const { return _path; }

private:
    QTemporaryDir _dir;
    QString _path;
    int _socket = -1;
};

} // namespace tavlo::test
