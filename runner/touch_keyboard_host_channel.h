#pragma once

#include "tavlo/devices/keyboard_channel.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace tavlo::runner {

// The runner's end of "com.olvane.tavlo/keyboard", in process. It outlives the host that serves
// it: the application keeps it until it stops, and once the host has gone its calls fail. Both
// ways a call arrives on a later turn of the event loop, never inside the sender's call. UI
// thread only.
class TouchKeyboardHostChannel : public KeyboardChannel {
public:
    // Answers the application's calls: the reply, or none for a method it does not know.
    using Serve = std::function<std::optional<QVariantMap>(const QString& method)>;

    TouchKeyboardHostChannel();
    ~TouchKeyboardHostChannel() override;

    QFuture<QVariantMap> call(const QString& method) override;
    void setHandler(Handler handler) override;

    // The host's side: its answers, and its calls to the application (nobody waits for them; a
    // failure of the application's handler is dropped).
    void serve(Serve serve);
    void stopServing();
    bool serving() const;
    void send(const QString& method, const QVariantMap& arguments);

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace tavlo::runner
