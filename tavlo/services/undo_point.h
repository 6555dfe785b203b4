#pragma once

#include "tavlo/core/when_finished.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
}

// The common part of the undo points: a full copy of the database in the support directory made
// before an action, kept only when the action succeeded.
namespace undo_point {

struct Taken {
    QString path;
    QDateTime at;
};

// The time now, the copy at `dir`/`fileName` (the folder made when missing) and, with a backup
// folder set, that copy as an automatic backup. Fails when the copy fails.
QFuture<Taken> take(
    db::AppDatabase& database, Settings& settings, const QString& dir, const QString& fileName);

// Whether a point recorded at `at` (none or unreadable counts as newest) is newer than `than`.
bool newerThan(const std::optional<QDateTime>& at, const std::optional<QDateTime>& than);

// Runs `action` inside a point: `record(taken)` after its success; after its failure `clear()`
// and the point's file deleted, and the action's error goes on.
template <typename T>
QFuture<T> guard(QFuture<Taken> taking, std::function<QFuture<T>()> action,
    std::function<void(const Taken&)> record, std::function<void()> clear)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> out = promise->future();
    auto* app = QCoreApplication::instance();
    thenOn(taking, app, [=](QFuture<Taken> took) {
        Taken taken;
        QFuture<T> running;
        try {
            taken = took.result();
            running = action();
        } catch (...) {
            if (!taken.path.isEmpty()) {
                clear();
                QFile::remove(taken.path);
            }
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        thenOn(running, app, [=](QFuture<T> done) {
            try {
                if constexpr (std::is_void_v<T>) {
                    done.waitForFinished();
                    record(taken);
                } else {
                    T result = done.result();
                    record(taken);
                    promise->addResult(std::move(result));
                }
            } catch (...) {
                clear();
                QFile::remove(taken.path);
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    });
    return out;
}

} // namespace undo_point

} // namespace tavlo
