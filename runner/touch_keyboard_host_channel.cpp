/*
 * Carries calls between the application and the keyboard host by queuing lambdas on the
 * application object. Both callbacks sit in one shared State that the queued lambdas hold only
 * weakly, so a call still waiting when the channel is destroyed finds no callback. Requests go
 * through call and come back as a future; messages the other way go through send and return
 * nothing.
 */
#include "runner/touch_keyboard_host_channel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>

#include <stdexcept>

namespace tavlo::runner {

struct TouchKeyboardHostChannel::State {
    Serve serve;
    Handler handler;
};

namespace {

QFuture<QVariantMap> failure(const QString& why)
{
    return QtFuture::makeExceptionalFuture<QVariantMap>(
        std::make_exception_ptr(std::runtime_error(why.toStdString())));
}

} // namespace

TouchKeyboardHostChannel::TouchKeyboardHostChannel()
    : _state(std::make_shared<State>())
{
}

TouchKeyboardHostChannel::~TouchKeyboardHostChannel() = default;

QFuture<QVariantMap> TouchKeyboardHostChannel::call(const QString& method)
{
    // The application object receives the queued lambda; without one the caller gets an already
    // failed future instead of one that never ends.
    if (!QCoreApplication::instance())
        return failure(QStringLiteral("no event loop for ") + KeyboardChannel::name);
    // QPromise can be moved but not copied, so the lambda shares it through a pointer.
    auto promise = std::make_shared<QPromise<QVariantMap>>();
    promise->start();
    QFuture<QVariantMap> future = promise->future();
    std::weak_ptr<State> weak = _state;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, method, promise] {
            const std::shared_ptr<State> state = weak.lock();
            // A copy: the host may stop serving while it answers.
            const Serve serve = state ? state->serve : Serve();
            std::optional<QVariantMap> reply;
            QString why;
            // Holds when the channel is gone, when nothing was ever served, and when serving
            // stopped after the call was queued.
            if (!serve) {
                why = QStringLiteral("No implementation found for method ") + method
                    + QStringLiteral(" on channel ") + KeyboardChannel::name;
            } else {
                try {
                    reply = serve(method);
                    if (!reply)
                        why = QStringLiteral("not implemented: ") + method;
                } catch (const std::exception& e) {
                    why = QString::fromUtf8(e.what());
                }
            }
            // An empty map is still a reply; only nullopt or an exception fails the future.
            if (reply) {
                promise->addResult(*reply);
            } else {
                promise->setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
            }
            // Needed on both paths: a promise destroyed unfinished would cancel the future.
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

void TouchKeyboardHostChannel::setHandler(Handler handler)
{
    _state->handler = std::move(handler);
}

void TouchKeyboardHostChannel::serve(Serve serve)
{
    _state->serve = std::move(serve);
}

void TouchKeyboardHostChannel::stopServing()
{
    _state->serve = {};
}

bool TouchKeyboardHostChannel::serving() const
{
    return bool(_state->serve);
}

void TouchKeyboardHostChannel::send(const QString& method, const QVariantMap& arguments)
{
    if (!QCoreApplication::instance())
        return;
    std::weak_ptr<State> weak = _state;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, method, arguments] {
            const std::shared_ptr<State> state = weak.lock();
            // Looked up on arrival, so a handler set after the sending still gets the message.
            const Handler handler = state ? state->handler : Handler();
            if (!handler)
                return;
            try {
                handler(method, arguments);
            } catch (...) {
                // Sent without waiting for a reply: the application's refusal has nobody to reach.
            }
        },
        Qt::QueuedConnection);
}

} // namespace tavlo::runner
