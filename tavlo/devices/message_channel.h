#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace tavlo {

// The answer to one call on a message channel: a value (null for none), an error with its text,
// or "not implemented".
struct ChannelReply {
    enum class Kind { value, error, notImplemented };
    Kind kind = Kind::value;
    QVariant value;
    QString error;

    static ChannelReply of(QVariant value = {}) { return { Kind::value, std::move(value), {} }; }
    static ChannelReply failed(QString why) { return { Kind::error, {}, std::move(why) }; }
    static ChannelReply unknownMethod()
    {
        return { Kind::notImplemented, {}, QStringLiteral("not implemented") };
    }
    bool ok() const { return kind == Kind::value; }
};

// One end of a named message channel between the application and the runner, in one process:
// a call is a method name with an optional argument (null, bool, int, double, text, list or map)
// and gets one reply. A call reaches the other end's handler on a later turn of the event loop,
// never inside `invoke`, so a caller never waits on the receiver's work; calls arrive in the
// order they were made. Header-only: the runner and the application module both hold ends
// without linking each other. UI thread only.
class MessageChannel {
public:
    using Handler = std::function<ChannelReply(const QString& method, const QVariant& arguments)>;
    using OnReply = std::function<void(const ChannelReply& reply)>;

    // The two ends of a new channel.
    static std::pair<std::shared_ptr<MessageChannel>, std::shared_ptr<MessageChannel>> pair(
        const QString& name)
    {
        auto link = std::make_shared<Link>();
        link->name = name;
        return { std::shared_ptr<MessageChannel>(new MessageChannel(link, 0)),
            std::shared_ptr<MessageChannel>(new MessageChannel(link, 1)) };
    }

    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;
    // The other end's calls from now on get the error reply of a missing handler.
    ~MessageChannel() { clearHandler(); }

    const QString& name() const { return _link->name; }

    // Receives the other end's calls. `owner` marks whose handler it is, for `clearHandler`.
    void setHandler(Handler handler, const void* owner = nullptr)
    {
        _link->ends[_side] = { std::move(handler), owner };
    }
    // Removes the handler when `owner` set it (any handler when `owner` is null).
    void clearHandler(const void* owner = nullptr)
    {
        Receiver& mine = _link->ends[_side];
        if (!owner || mine.owner == owner)
            mine = {};
    }
    bool hasHandler() const { return bool(_link->ends[_side].handler); }

    // Sends a call to the other end. `onReply`, when given, gets the reply on the same later
    // turn: an error when the other end has no handler or its handler threw.
    void invoke(const QString& method, const QVariant& arguments = {}, OnReply onReply = {})
    {
        std::weak_ptr<Link> weak = _link;
        const int other = 1 - _side;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, other, method, arguments, onReply = std::move(onReply)] {
                const ChannelReply reply = deliver(weak.lock(), other, method, arguments);
                if (onReply)
                    onReply(reply);
            },
            Qt::QueuedConnection);
    }

    // Delivers a call at once and returns the reply: only for a sender that is ending and has no
    // later turn to wait for (the runner's last notice as its main window goes).
    ChannelReply invokeNow(const QString& method, const QVariant& arguments = {})
    {
        return deliver(_link, 1 - _side, method, arguments);
    }

private:
    struct Link;

    static ChannelReply deliver(
        const std::shared_ptr<Link>& link, int side, const QString& method, const QVariant& arguments)
    {
        if (!link)
            return ChannelReply::failed(QStringLiteral("no handler on the channel"));
        // A copy: the handler may replace itself while it runs.
        const Handler handler = link->ends[side].handler;
        if (!handler)
            return ChannelReply::failed(QStringLiteral("no handler on %1").arg(link->name));
        try {
            return handler(method, arguments);
        } catch (const std::exception& e) {
            return ChannelReply::failed(QString::fromUtf8(e.what()));
        } catch (...) {
            return ChannelReply::failed(QStringLiteral("unknown error"));
        }
    }

    struct Receiver {
        Handler handler;
        const void* owner = nullptr;
    };
    struct Link {
        QString name;
        std::array<Receiver, 2> ends;
    };

    MessageChannel(std::shared_ptr<Link> link, int side)
        : _link(std::move(link))
        , _side(side)
    {
    }

    std::shared_ptr<Link> _link;
    int _side;
};

} // namespace tavlo
