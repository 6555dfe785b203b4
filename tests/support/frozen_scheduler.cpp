/*
 * Listens on a local socket in a temporary directory and never accepts, so clients connect and
 * then wait. The path is stored only after every step has succeeded; an earlier failure leaves it
 * empty.
 */
#include "support/frozen_scheduler.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavlo::test {

FrozenScheduler::FrozenScheduler()
{
    const QString path = QDir(_dir.path()).filePath(QStringLiteral("cups.sock"));
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // With `>=` one byte stays free for the closing zero that `address {}` supplied: a 108-byte
    // sun_path takes at most 107 bytes of name.
    if (!_dir.isValid() || size_t(name.size()) >= sizeof(address.sun_path)) {
        ADD_FAILURE() << "no room for the frozen scheduler's socket";
        return;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    _socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Enough waiting connections for every job a test sends; none is ever accepted.
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(_socket, 64) != 0) {
        ADD_FAILURE() << "the frozen scheduler's socket could not be made: " << std::strerror(errno);
        return;
    }
    _path = path;
}

FrozenScheduler::~FrozenScheduler()
{
    // Runs before _dir removes the directory and the socket file in it.
    if (_socket >= 0)
        ::close(_socket);
}

} // namespace tavlo::test
