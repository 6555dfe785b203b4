#pragma once

#include <QFuture>
#include <QUrl>

namespace tavlo {

// Opens a web or chat address in the system's default handler and answers whether it did. Tests
// put in their own.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual QFuture<bool> open(const QUrl& address) = 0;

    // The desktop's handler.
    static UrlLauncher& system();
};

} // namespace tavlo
