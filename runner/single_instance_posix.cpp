#include "runner/single_instance.h"

#include "runner/user_runtime_dir.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavlo::runner {

namespace {

constexpr char lockName[] = "QUVTavloRunning.lock";
constexpr char socketName[] = "QUVTavloRunning.sock";
constexpr char raiseLine[] = "raise\n";
// A request is one short line; anything longer is not ours.
constexpr qint64 requestLimit = 64;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

struct SingleInstance::State {
    QString dir;
    QString problem;
    // Held until the program's last step: the kernel also drops the lock of a killed copy.
    int lockFd = -1;
    bool first = true;
    std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance()
    : _state(std::make_unique<State>())
{
    State& s = *_state;
    s.dir = userRuntimeDir(&s.problem);
    if (s.dir.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(QDir(s.dir).filePath(QString::fromLatin1(lockName)));
    // Close-on-exec, so that a program this one starts cannot keep the claim after it ends.
    s.lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (s.lockFd < 0) {
        s.problem = QStringLiteral("cannot open the lock %1: %2").arg(QFile::decodeName(path), systemError());
        return;
    }
    if (::flock(s.lockFd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno == EWOULDBLOCK) {
        s.first = false;
        return;
    }
    s.problem = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(path), systemError());
}

SingleInstance::~SingleInstance()
{
    _state->server.reset();
    if (_state->lockFd >= 0)
        ::close(_state->lockFd);
}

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
    // Plain system calls: this runs before the application object exists.
    const QByteArray path = QFile::encodeName(QDir(_state->dir).filePath(QString::fromLatin1(socketName)));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // A copy that is still starting has no socket yet (or a killed copy's file is left): the
    // connect fails at once and there is nothing to bring forward.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        const ssize_t written = ::send(fd, raiseLine, sizeof(raiseLine) - 1, MSG_NOSIGNAL);
        Q_UNUSED(written);
    }
    ::close(fd);
}

bool SingleInstance::serve(QWidget*, std::function<void()> raise)
{
    State& s = *_state;
    if (s.dir.isEmpty() || s.lockFd < 0 || !s.first)
        return false;
    const QString path = QDir(s.dir).filePath(QString::fromLatin1(socketName));
    // Only the holder of the lock listens, so a socket file found here is a killed copy's.
    QLocalServer::removeServer(path);
    s.server = std::make_unique<QLocalServer>();
    s.server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!s.server->listen(path)) {
        s.problem = QStringLiteral("cannot listen on %1: %2").arg(path, s.server->errorString());
        s.server.reset();
        return false;
    }
    QLocalServer* server = s.server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raise = std::move(raise)] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto read = [socket, raise] {
                while (socket->canReadLine()) {
                    if (socket->readLine(requestLimit) == QByteArrayView(raiseLine))
                        raise();
                }
                if (socket->bytesAvailable() > requestLimit)
                    socket->abort();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
            // A request that came with the connection is already buffered.
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
    return true;
}

} // namespace tavlo::runner
