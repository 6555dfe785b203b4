#pragma once

#include "tavlo/core/app_error.h"
#include "tavlo/devices/keyboard_channel.h"

#include <QHash>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <vector>

namespace tavlo::test {

// The runner's keyboard host as a recorder: every call the app makes is kept in order; "state"
// answers `stateReply`; a method in `failing` fails with its text; while `holding`, replies wait
// until `release`.
class FakeKeyboardHost : public KeyboardChannel {
public:
    QFuture<QVariantMap> call(const QString& method) override
    {
        calls << method;
        if (failing.contains(method))
            return QtFuture::makeExceptionalFuture<QVariantMap>(
                std::make_exception_ptr(AppError(failing[method])));
        if (holding) {
            _held.push_back(std::make_unique<QPromise<QVariantMap>>());
            _held.back()->start();
            return _held.back()->future();
        }
        return QtFuture::makeReadyFuture(method == QLatin1String("state") ? stateReply : QVariantMap());
    }
    void setHandler(Handler next) override { handler = std::move(next); }

    // The runner calls the app.
    void send(const QString& method, const QVariant& arguments) { handler(method, arguments); }

    void release()
    {
        for (auto& promise : _held) {
            promise->addResult(QVariantMap());
            promise->finish();
        }
        _held.clear();
    }

    QStringList calls;
    QVariantMap stateReply;
    QHash<QString, QString> failing;
    bool holding = false;
    Handler handler;

private:
    std::vector<std::unique_ptr<QPromise<QVariantMap>>> _held;
};

} // namespace tavlo::test
