#pragma once

#include <QByteArray>

#include <poll.h>
#include <stop_token>
#include <unistd.h>

namespace tavlo::tools {

// A scale on the device's side of `master` that answers every "W" CR with a stable weight, until
// stopped; run it on its own thread.
inline void answerScale(std::stop_token stop, int master)
{
    QByteArray pending;
    const QByteArray reply("ST,GS,+001.250kg\r\n");
    char buffer[256];
    while (!stop.stop_requested()) {
        pollfd in { master, POLLIN, 0 };
        if (::poll(&in, 1, 5) <= 0)
            continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, n);
        for (qsizetype at = pending.indexOf("W\r"); at >= 0; at = pending.indexOf("W\r")) {
            pending.remove(0, at + 2);
            if (::write(master, reply.constData(), size_t(reply.size())) != reply.size())
                return;
        }
    }
}

} // namespace tavlo::tools
