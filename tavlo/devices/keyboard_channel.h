#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace tavlo {

// The message channel "com.olvane.tavlo/keyboard" between the program and the runner's keyboard
// host, in process. The app calls "show", "hide" and "state"; the host answers each call with a
// future (an empty map for "show" and "hide"), resolved on any thread, and calls the app back
// through the handler on the UI thread: "inset" {"bottom": physical pixels} and "log" {"text"}.
class KeyboardChannel {
public:
    // Throws when a call fails; the host then answers the failure to the runner.
    using Handler = std::function<void(const QString& method, const QVariant& arguments)>;

    static inline const QString name = QStringLiteral("com.olvane.tavlo/keyboard");

    virtual ~KeyboardChannel() = default;
    virtual QFuture<QVariantMap> call(const QString& method) = 0;
    // The one handler of the runner's calls; an empty one drops them.
    virtual void setHandler(Handler handler) = 0;
};

} // namespace tavlo
